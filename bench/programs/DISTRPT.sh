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

# The 8-byte real whose hexadecimal digits are in column $1, as SQL arithmetic.
distrpt_mbf() {
  local h=$1 b=()
  for i in 1 2 3 4 5 6 7 8; do
    b[i]="((instr('0123456789ABCDEF', substr($h, $((2 * i - 1)), 1)) - 1) * 16 + instr('0123456789ABCDEF', substr($h, $((2 * i)), 1)) - 1)"
  done
  echo "(CASE WHEN ${b[8]} = 0 THEN 0.0 ELSE (CASE WHEN ${b[7]} >= 128 THEN -1.0 ELSE 1.0 END) *
    ((${b[7]} % 128 + 128) * 281474976710656 + ${b[6]} * 1099511627776 + ${b[5]} * 4294967296 +
     ${b[4]} * 16777216 + ${b[3]} * 65536 + ${b[2]} * 256 + ${b[1]}) * power(2, ${b[8]} - 184) END)"
}

query="SELECT account, printf('%.2f', sum(amount)) FROM (
  SELECT substr(rec, 7, 8) AS account, round($(distrpt_mbf h), 2) AS amount FROM (
    SELECT rec, hex(substr(rec, 15, 8)) AS h FROM f_APDISTR))
  GROUP BY account;"
