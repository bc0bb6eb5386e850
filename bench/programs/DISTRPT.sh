# DISTRPT in the performance suite: the expense distribution report of December
# (the company's method, all cash accounts) to a disk file, beside one sqlite3
# query that sums the same distributions by G/L account. It stamps every voucher
# it reaches, so it runs after the read-only programs and before GLPOST.

# The suite's company has no ledger record and no distributions yet: they are
# added once (the marker is shared with the other programs that need them).
if [ ! -e "$dir/apdistr.loaded" ]; then
  "$bin/apdata" load APDISTR < "$dir/records/APDISTR.jsonl"
  touch "$dir/apdistr.loaded"
fi
echo '{"RecordKey": "ONEREC", "PeriodEndDate": "123189", "JournalSource": "AP"}' |
  "$bin/apdata" load NAMEGL --replace

keys='Y<Enter>123189<Enter>Y<Enter><Enter>D<Enter>BENCH<Enter>'

query="SELECT account, printf('%.2f', sum(amount)) FROM (
  SELECT substr(rec, 7, 8) AS account, round($(real_of_hex h), 2) AS amount FROM (
    SELECT rec, hex(substr(rec, 15, 8)) AS h FROM f_APDISTR))
  GROUP BY account;"
