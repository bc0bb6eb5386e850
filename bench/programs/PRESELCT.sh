# PRESELCT in the performance suite: mode 2 (the vouchers marked "S", all dates) of
# cash account 1 to a disk file, left without writing a batch, so it reads every
# voucher and writes nothing; beside the SQL over the plain tables that reads every
# open voucher too: the amount to pay of the first 800 that qualify in vendor order
# (the selection's batch takes 800; PAYRUN's entry writes one with mode 1 and pays
# it) and the payables that remain open. The check compares the report's total of
# paid invoices and its remaining payables with the query's.

keys='2<Enter>1<Enter><Enter><Enter>D<Enter>BENCH<Enter><Esc>'
bound=3

plain="
WITH open AS (
  SELECT vendor_key, voucher_no, invoice_amount - paid_to_date AS open,
         CASE WHEN abs(partial_pay) > 0.01 THEN partial_pay ELSE invoice_amount - paid_to_date END AS to_pay,
         cash_account IN ('1', '', '0', '5', '6', '7', '8', '9') AND pay_status IN ('S', 's') AS selected
  FROM voucher WHERE invoice_amount <> paid_to_date
), paid AS (
  SELECT sum(to_pay) AS paid FROM (SELECT to_pay FROM open WHERE selected ORDER BY vendor_key, voucher_no LIMIT 800)
)
SELECT printf('%.2f', paid), printf('%.2f', (SELECT sum(open) FROM open) - paid) FROM paid;"

check=preselect_paid_total
preselect_paid_total() {
  tr -d ' ,\r%' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    /^\*\*\*PaidInvoice/ { sub(/.*Amt/, ""); paid = $0 }
    /^\*\*\*RemainingA\/P/ { sub(/.*A\/P/, ""); left = $0 }
    END { print paid "|" left }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { echo "PRESELCT: the query gives $(cat "$dir/plain.out"), the report $(cat "$dir/report.out")" >&2; return 1; }
}
