# PAYRUN in the performance suite: the check run of cash account 1 over the batch
# that PRESELCT's mode 1 selects (the first 800 vouchers due by 12/31/89), printed to
# a disk file, recorded in the vouchers and posted to the check book; beside one
# sqlite3 query that adds up the same vouchers per vendor. Its time is counted per
# voucher paid, and its fsync and fdatasync calls are counted.

if ! grep -q '^checkbook_link' "$AP_SYSTEM"; then
  sed -i '1i checkbook_link = true' "$AP_SYSTEM"
  for f in CHKXREF CHKACCT; do "$bin/apdata" load "$f" < "$dir/records/$f.jsonl"; done
fi
printf '1<Enter>1<Enter>123189<Enter><Enter>D<Enter>BATCH<Enter>3<Enter>' > "$dir/keys.batch"
(cd "$dir" && AP_KEYS="$dir/keys.batch" "$bin/PRESELCT" > /dev/null)

batch=$("$bin/apdata" dump CHKFILE.1 | sed -n 's/.*"BatchVoucherNo":"\([^"]*\)".*/\1/p')
items=$(wc -l <<< "$batch")
per='voucher paid'
count_syncs=1
keys='1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>'

# The 8-byte real whose hexadecimal digits are in column $1, as SQL arithmetic.
payrun_mbf() {
  local h=$1 b=()
  for i in 1 2 3 4 5 6 7 8; do
    b[i]="((instr('0123456789ABCDEF', substr($h, $((2 * i - 1)), 1)) - 1) * 16 + instr('0123456789ABCDEF', substr($h, $((2 * i)), 1)) - 1)"
  done
  echo "(CASE WHEN ${b[8]} = 0 THEN 0.0 ELSE (CASE WHEN ${b[7]} >= 128 THEN -1.0 ELSE 1.0 END) *
    ((${b[7]} % 128 + 128) * 281474976710656 + ${b[6]} * 1099511627776 + ${b[5]} * 4294967296 +
     ${b[4]} * 16777216 + ${b[3]} * 65536 + ${b[2]} * 256 + ${b[1]}) * power(2, ${b[8]} - 184) END)"
}

query="SELECT vendor, count(*), printf('%.2f', sum(round($(payrun_mbf h), 2))) FROM (
  SELECT CAST(substr(rec, 1, 5) AS TEXT) AS vendor, hex(substr(rec, 28, 8)) AS h FROM f_INVOICE
  WHERE k0 IN ($(sed "s/.*/CAST('&' AS BLOB)/" <<< "$batch" | paste -sd,)))
  GROUP BY vendor ORDER BY vendor;"
