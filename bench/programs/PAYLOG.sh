# PAYLOG in the performance suite: the register of every cash account over the whole
# period to a disk file, beside the SQL that computes the same check totals
# (invoice amount, discount, paid amount per check of each cash account, a discount
# taken when the check is dated by the discount date) from the plain tables. The
# check compares every check's totals in the report with the query's.

keys='<Enter>010189<Enter>123199<Enter>D<Enter>BENCH<Enter>'
bound=2

plain="
SELECT check_no, vendor_key, printf('%.2f', sum(invoice_amount)), printf('%.2f', sum(discount)),
       printf('%.2f', sum(invoice_amount - discount))
FROM (SELECT cash_account, check_no, vendor_key, invoice_amount,
             CASE WHEN check_date <= discount_date THEN discount_amount ELSE 0 END AS discount
      FROM voucher
      WHERE check_no <> '' AND cash_account IN ('1', '2', '3', '4') AND check_date BETWEEN '890101' AND '991231')
GROUP BY cash_account, check_no, vendor_key ORDER BY cash_account, check_no, vendor_key;"

# Each check of the report as the query gives it: the number and vendor key of its
# heading line, the three amounts of its total line.
check=paylog_check_totals
paylog_check_totals() {
  tr -d '\r\f,' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    /^[0-9][0-9][0-9][0-9][0-9][0-9]  [0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]  / { check = $1; vendor = $NF }
    /Check Total===>/ { print check "|" vendor "|" $3 "|" $4 "|" $5 }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { diff "$dir/report.out" "$dir/plain.out" | head -5 >&2; return 1; }
}
