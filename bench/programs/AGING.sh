# AGING in the performance suite: the multi-fund trial balance as of the working
# date (12/15/89) in vendor key order without voucher detail to a disk file, beside
# the SQL that ages every voucher the same way over the plain tables (day numbers
# without leap days, the company's limits 30, 60 and 90; what was paid by a check
# dated after the balance date still open) and sums the columns per vendor. The
# check compares every vendor's total line with the query's.

keys='<Enter>N<Enter>N<Enter>K<Enter>D<Enter>BENCH<Enter>'
bound=2

# shellcheck source=/dev/null
source "$root/bench/aged_vouchers.sh"
plain="
WITH aged AS ($aged_vouchers)
SELECT vendor_key, printf('%.2f', sum(open)), $aged_columns
FROM aged GROUP BY vendor_key ORDER BY vendor_key;"

# Each vendor's total line: the key of its heading line (the five digits before the
# telephone number) and the balance and its four columns.
check=aging_vendor_totals
aging_vendor_totals() {
  tr -d '\r\f,' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    / [0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z]  \(/ { for (i = 1; i < NF; i++) if ($(i + 1) ~ /^\(/) vendor = $i }
    /^Total-/ { print vendor "|" $2 "|" $3 "|" $4 "|" $5 "|" $6 }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { diff "$dir/report.out" "$dir/plain.out" | head -5 >&2; return 1; }
}
