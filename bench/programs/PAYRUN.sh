# PAYRUN in the performance suite: the check run of cash account 1 over the batch
# that PRESELCT's mode 1 selects (the first 800 vouchers due by 12/31/89), printed to
# a disk file, recorded in the vouchers and posted to the check book; beside the
# same checks as SQL over the plain tables, one committed transaction a check that
# records the payment in its vouchers and inserts its check-book record (a check a
# vendor's run of vouchers in the batch, one of its own for a voucher marked to be
# paid alone; the discount taken by a check dated by the discount date). Its time is
# counted per voucher paid, and its fsync and fdatasync calls are counted. The
# check compares the number of check-book records and their total with the
# yardstick's.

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
bound=2
# Check numbers above every number the generated company has used.
keys='1<Enter>N<Enter><Enter>N<Enter>N<Enter>500001<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>'

# What each voucher pays and the discount it takes, as the check run reckons them.
pay="CASE WHEN abs(partial_pay) > 0.005 THEN partial_pay WHEN paid_to_date = invoice_amount THEN invoice_amount
          ELSE invoice_amount - paid_to_date END"
discount="CASE WHEN abs(partial_pay) <= 0.005 AND paid_to_date = 0 AND discount_date >= '891215' THEN discount_amount
               ELSE 0 END"
# The yardstick's transactions, written out beforehand from the plain tables.
plain=$(sqlite3 "$dir/plain.db" "
WITH paid AS (
  SELECT voucher_no, vendor_key, recurring IN ('S', 'B', 'Z') AS own, $pay - $discount AS net
  FROM voucher WHERE voucher_no IN ($(sed "s/.*/'&'/" <<< "$batch" | paste -sd,))
), checks AS (
  SELECT vendor_key, own, min(voucher_no) AS first, group_concat(quote(voucher_no)) AS vouchers, sum(net) AS net
  FROM paid GROUP BY own, CASE WHEN own THEN voucher_no ELSE vendor_key END
), numbered AS (
  SELECT *, printf('%06d', 500000 + row_number() OVER (ORDER BY own, vendor_key, first)) AS check_no FROM checks
)
SELECT 'BEGIN;' || char(10) ||
  'UPDATE voucher SET check_no = ''' || check_no || ''', check_date = ''891215'', pay_status = ''U'',' ||
  ' paid_to_date = round(paid_to_date + $(tr '\n' ' ' <<< "$pay"), 2) WHERE voucher_no IN (' || vouchers || ');' || char(10) ||
  'INSERT INTO check_book VALUES (''OPERATING'', ''' || check_no || ''', ''891215'', ''' || vendor_key || ''', ' ||
  printf('%.2f', -net) || ');' || char(10) || 'COMMIT;'
FROM numbered ORDER BY check_no;")
plain+="
SELECT count(*), printf('%.2f', sum(amount)) FROM check_book WHERE check_date = '891215';"

check=payrun_check_book
payrun_check_book() {
  "$bin/apdata" dump CHKTRAN | awk -F'"TranAmount":' '/"TranDate":"891215"/ { split($2, a, ","); n++; s += a[1] }
    END { printf "%d|%.2f\n", n, s }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { echo "PAYRUN: the check book holds $(cat "$dir/report.out"), the yardstick $(cat "$dir/plain.out")" >&2; return 1; }
}
