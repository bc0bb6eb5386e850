# PROFILE in the performance suite: the profile of the vendor with the most vouchers,
# by key, as of the working date, with its current listing, to a disk file; beside
# the SQL that ages the same vendor's vouchers over the plain tables and sums the
# four columns. Its time is counted per voucher of the vendor. The check compares
# the profile block's columns and the listing's total with the query's.

vendor=$(sqlite3 "$dir/plain.db" 'SELECT vendor_key FROM voucher GROUP BY vendor_key ORDER BY count(*) DESC, vendor_key LIMIT 1')
items=$(sqlite3 "$dir/plain.db" "SELECT count(*) FROM voucher WHERE vendor_key = '$vendor'")
per='voucher of the vendor'
keys="K<Enter>$vendor<Enter><Enter>Y<Enter>N<Enter>D<Enter>BENCH<Enter><Esc>"
bound=2

# shellcheck source=/dev/null
source "$root/bench/aged_vouchers.sh"
plain="
WITH aged AS ($aged_vouchers AND vendor_key = '$vendor')
SELECT $aged_columns, printf('%.2f', sum(open)) FROM aged;"

# The line under the block's column headings, then the listing's total.
check=profile_aged_balance
profile_aged_balance() {
  tr -d '\r\f,' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    /^    Current  *31- 60 Days/ { heading = 1; next }
    heading && /^ *-?[0-9.]+  *-?[0-9.]+  *-?[0-9.]+  *-?[0-9.]+ *$/ { columns = $1 "|" $2 "|" $3 "|" $4; heading = 0 }
    /^Total-/ { total = $2 }
    END { print columns "|" total }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { echo "PROFILE: the report gives $(cat "$dir/report.out"), the query $(cat "$dir/plain.out")" >&2; return 1; }
}
