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

query="SELECT vendor, count(*), printf('%.2f', sum(round($(real_of_hex h), 2))) FROM (
  SELECT CAST(substr(rec, 1, 5) AS TEXT) AS vendor, hex(substr(rec, 28, 8)) AS h FROM f_INVOICE
  WHERE k0 IN ($(sed "s/.*/CAST('&' AS BLOB)/" <<< "$batch" | paste -sd,)))
  GROUP BY vendor ORDER BY vendor;"
