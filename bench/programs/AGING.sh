# AGING in the performance suite: the multi-fund trial balance as of the working
# date (12/15/89) in vendor key order without voucher detail to a disk file, beside
# the SQL that ages every voucher the same way over the plain tables (day numbers
# without leap days, the company's limits 30, 60 and 90; what was paid by a check
# dated after the balance date still open) and sums the columns per vendor. The
# check compares every vendor's total line with the query's.

keys='<Enter>N<Enter>N<Enter>K<Enter>D<Enter>BENCH<Enter>'
bound=2

as_of_day=$((334 + 15 + 89 * 365))
plain="
WITH aged AS (
  SELECT vendor_key, invoice_amount - CASE WHEN check_date > '891215' THEN 0 ELSE paid_to_date END AS open,
         $as_of_day - (CAST(substr(invoice_date, 1, 2) AS INTEGER) * 365 + CAST(substr(invoice_date, 5, 2) AS INTEGER) +
           CASE CAST(substr(invoice_date, 3, 2) AS INTEGER) WHEN 2 THEN 31 WHEN 3 THEN 59 WHEN 4 THEN 90 WHEN 5 THEN 120
             WHEN 6 THEN 151 WHEN 7 THEN 181 WHEN 8 THEN 212 WHEN 9 THEN 243 WHEN 10 THEN 273 WHEN 11 THEN 304
             WHEN 12 THEN 334 ELSE 0 END) AS age
  FROM voucher WHERE invoice_date <= '891215'
)
SELECT vendor_key, printf('%.2f', sum(open)),
       printf('%.2f', sum(CASE WHEN age <= 30 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 30 AND age <= 60 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 60 AND age <= 90 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 90 THEN open ELSE 0 END))
FROM aged GROUP BY vendor_key ORDER BY vendor_key;"

# Each vendor's total line: the key of its heading line (the five digits before the
# telephone number) and the balance and its four columns.
check=aging_vendor_totals
aging_vendor_totals() {
  tr -d '\r\f,' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    / [0-9][0-9][0-9][0-9][0-9]  \(/ { for (i = 1; i < NF; i++) if ($(i + 1) ~ /^\(/) vendor = $i }
    /^Total-/ { print vendor "|" $2 "|" $3 "|" $4 "|" $5 "|" $6 }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { diff "$dir/report.out" "$dir/plain.out" | head -5 >&2; return 1; }
}
