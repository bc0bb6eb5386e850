# GLPOST in the performance suite: the whole company posted at the end of December
# (accrual, summary expense and payment entries, as a company of this size must
# post: the journal's entry numbers hold 10,000 entries), beside one sqlite3 query
# that sums the same distributions by account. It writes, so it runs last.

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

query="SELECT account, printf('%.2f', sum(amount)) FROM (
  SELECT substr(rec, 7, 8) AS account, round($(real_of_hex h), 2) AS amount FROM (
    SELECT rec, hex(substr(rec, 15, 8)) AS h FROM f_APDISTR))
  GROUP BY account;"
