# DISTRPT in the performance suite: the expense distribution report of December
# (the company's method, accrual, all cash accounts) to a disk file, stamping each
# voucher it reaches; beside one SQL transaction over the plain tables that stamps
# the same vouchers, durable as the store's commits, and the query that sums the
# distributions of the vouchers not yet posted by G/L account and sub-account. The
# check compares the report's summary of debits and its distribution total with
# the query's. It writes, so it runs after the read-only programs and before GLPOST.

# The suite's company has no ledger record and no distributions yet: they are
# added once (the marker is shared with the other programs that need them).
if [ ! -e "$dir/apdistr.loaded" ]; then
  "$bin/apdata" load APDISTR < "$dir/records/APDISTR.jsonl"
  touch "$dir/apdistr.loaded"
fi
echo '{"RecordKey": "ONEREC", "PeriodEndDate": "123189", "JournalSource": "AP"}' |
  "$bin/apdata" load NAMEGL --replace

keys='Y<Enter>123189<Enter>Y<Enter><Enter>D<Enter>BENCH<Enter>'
bound=3

plain="
BEGIN;
UPDATE voucher SET posting_stamp = strftime('%S', 'now')
WHERE voucher_no IN (SELECT voucher_no FROM distribution);
COMMIT;
SELECT account || '-' || sub, printf('%.2f', sum(d.amount))
FROM distribution d JOIN voucher v USING (voucher_no) WHERE v.invoice_posted = ''
GROUP BY account, sub ORDER BY account, sub;
SELECT 'total', printf('%.2f', sum(d.amount))
FROM distribution d JOIN voucher v USING (voucher_no) WHERE v.invoice_posted = '';"

# The summary page's debit lines (account, sub-account and amount, no credit) and
# the distribution total (past 99,999,999.99 its mask prints it whole after a "%").
check=distrpt_debits
distrpt_debits() {
  tr -d '\r\f,%' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    /G\/L Acct\.  *Account Name  *Debit  *Credit/ { summary = 1; next }
    summary && /^  *[0-9][0-9][0-9][0-9] - [0-9][0-9][0-9][0-9]  / && $NF ~ /^[0-9.]+$/ {
      if (length($0) < 70) print $1 "-" $3 "|" $NF }
    /Distribution Total ==>/ { total = $NF }
    END { print "total|" total }' > "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { diff "$dir/report.out" "$dir/plain.out" | head -5 >&2; return 1; }
}
