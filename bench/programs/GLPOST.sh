# GLPOST in the performance suite: the whole company posted at the end of December
# (accrual, summary expense and payment entries, as a company of this size must
# post: the journal's entry numbers hold 10,000 entries); beside one SQL transaction
# over the plain tables, durable as the store's commits, that writes the same
# journal (each expense account's distributions of the vouchers not yet posted, each
# cash account's payments not yet posted, the payables between them) and marks the
# vouchers posted. The check compares the journal the program wrote, line by line,
# with the yardstick's. It writes, so it runs after DISTRPT.

# The suite's company has no ledger record and no distributions yet: they are
# added once, with the run parameters.
if ! grep -q '^\[glpost\]' "$AP_SYSTEM"; then
  [ -e "$dir/apdistr.loaded" ] || "$bin/apdata" load APDISTR < "$dir/records/APDISTR.jsonl"
  touch "$dir/apdistr.loaded"
  printf '[glpost]\nposting_date = "891231"\nexpense_mode = 0\npayment_mode = 0\n' >> "$AP_SYSTEM"
  echo '{"RecordKey": "ONEREC", "PeriodEndDate": "123189", "JournalSource": "AP"}' |
    "$bin/apdata" load NAMEGL --replace
fi

keys='x'
bound=3

plain="
BEGIN;
INSERT INTO journal (account, sub, posting_date, amount, source)
  SELECT account, sub, '891231', sum(d.amount), 'AP'
  FROM distribution d JOIN voucher v USING (voucher_no) WHERE v.invoice_posted = ''
  GROUP BY account, sub ORDER BY account, sub;
INSERT INTO journal (account, sub, posting_date, amount, source)
  SELECT l.account, l.sub, '891231', -sum(v.paid_to_date), 'AP'
  FROM voucher v JOIN ledger_account l ON l.role = v.cash_account
  WHERE v.payment_posted = '' AND v.check_no <> ''
  GROUP BY v.cash_account ORDER BY v.cash_account;
INSERT INTO journal (account, sub, posting_date, amount, source)
  SELECT account, sub, '891231', -(SELECT sum(amount) FROM journal WHERE posting_date = '891231'), 'AP'
  FROM ledger_account WHERE role = 'payables';
UPDATE voucher SET invoice_posted = 'D', payment_posted = CASE WHEN check_no <> '' THEN 'P' ELSE payment_posted END,
  posting_stamp = time('now');
COMMIT;
SELECT account || '-' || sub, printf('%.2f', amount) FROM journal WHERE posting_date = '891231' ORDER BY entry;"

# The journal's lines as the program wrote them, in entry order.
check=glpost_journal
glpost_journal() {
  "$bin/apdata" dump JOURTRAN | sed 's/.*"JournalAccount":"\([^"]*\)","JournalSub":"\([^"]*\)".*"JournalAmount":\([-0-9.e+]*\).*/\1 \2 \3/' |
    awk '{ printf "%s-%s|%.2f\n", $1, $2, $3 }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { diff "$dir/report.out" "$dir/plain.out" | head -5 >&2; return 1; }
}
