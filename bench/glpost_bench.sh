#!/usr/bin/env bash
# Times the ledger posting over generated companies of growing size: each voucher
# has two distributions on two of 80 expense accounts; two in three are paid (one
# in three of those with its discount), the rest are open. Accrual, one summary
# entry per account and summary payment entries (the journal's four-digit entry
# numbers hold at most 10,000 entries, so a run over a million vouchers posts in
# summary). Prints, per size, the time and
# cost per distribution of GLPOST, its peak memory, the entries it wrote, and the
# time of one sqlite3 query that sums the same distributions by account.
# Usage: bench/glpost_bench.sh [VOUCHERS ...]   (default 10000 100000 1000000)
# GLPOST_WRAP="perf record -g" runs GLPOST under a profiler; KEEP=1 keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bin"
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)
work=$(mktemp -d /tmp/ap-glpost-bench-XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# The distributions' amounts by account, decoded from the stored 8-byte reals.
read -r -d '' query <<'SQL' || true
WITH b AS (
  SELECT substr(rec, 7, 8) AS account, hex(substr(rec, 15, 8)) AS h FROM f_APDISTR
), v AS (
  SELECT account, h,
    (instr('0123456789ABCDEF', substr(h, 15, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 16, 1)) - 1 AS e,
    (instr('0123456789ABCDEF', substr(h, 13, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 14, 1)) - 1 AS b7
  FROM b
), d AS (
  SELECT account, CASE WHEN e = 0 THEN 0.0 ELSE
    (CASE WHEN b7 >= 128 THEN -1 ELSE 1 END) *
    ((b7 % 128 + 128) * 281474976710656.0
     + ((instr('0123456789ABCDEF', substr(h, 11, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 12, 1)) - 1) * 1099511627776.0
     + ((instr('0123456789ABCDEF', substr(h, 9, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 10, 1)) - 1) * 4294967296.0
     + ((instr('0123456789ABCDEF', substr(h, 7, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 8, 1)) - 1) * 16777216.0
     + ((instr('0123456789ABCDEF', substr(h, 5, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 6, 1)) - 1) * 65536.0
     + ((instr('0123456789ABCDEF', substr(h, 3, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 4, 1)) - 1) * 256.0
     + ((instr('0123456789ABCDEF', substr(h, 1, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(h, 2, 1)) - 1))
    * pow(2, e - 129 - 55) END AS amount
  FROM v
)
SELECT account, round(sum(amount), 2) FROM d GROUP BY account;
SQL

printf '%9s %9s %8s %9s %10s %8s %8s %9s\n' vouchers dists load_s glpost_s us_per_dist rss_mb entries query_s
for n in "${sizes[@]}"; do
  dir="$work/$n"
  mkdir -p "$dir"
  cat > "$dir/apsystem.toml" <<TOML
date = "07/31/89"
company = "BENCH"
system_drive = "C"
start_directory = "\\\\AP"
time = "10:15:30"
[glpost]
posting_date = "890731"
expense_mode = 0
payment_mode = 0
[drives]
C = "c"
TOML
  export AP_SYSTEM="$dir/apsystem.toml"
  "$bin/apdata" init >/dev/null
  echo '{"RecordKey": "ONEREC", "PeriodEndDate": "073189", "JournalSource": "AP"}' | "$bin/apdata" load NAMEGL --replace
  echo '{"RecordKey": "ONEREC", "AccountingMethod": "A"}' | "$bin/apdata" load APNAME --replace
  echo '{"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH", "AccountNo5": "2000", "AccountTitle5": "ACCOUNTS PAYABL", "AccountNo6": "4900", "AccountTitle6": "PURCH DISCOUNTS", "AccountNo7": "1300", "AccountTitle7": "PREPAID EXPENSE"}' \
    | "$bin/apdata" load APACCTS --replace
  awk 'BEGIN { for (v = 1; v <= 100; v++) printf "{\"VendorKey\": \"%05d\", \"VendorName\": \"VENDOR %d\"}\n", v * 10, v }' \
    | "$bin/apdata" load VENDOR
  # Voucher numbers: five digits below 100000, a letter and four base-36 digits above.
  awk -v n="$n" -v inv="$dir/INVOICE.jsonl" -v dist="$dir/APDISTR.jsonl" '
    function key5(k,   s, d, digits) {
      if (k < 100000) return sprintf("%05d", k)
      digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
      s = substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", int(k / 1679616) % 26 + 1, 1)
      for (d = 46656; d >= 1; d = int(d / 36)) { s = s substr(digits, int(k / d) % 36 + 1, 1); if (d == 1) break }
      return s
    }
    BEGIN {
      for (k = 1; k <= n; k++) {
        no = key5(k) "0"; cents = 10000 + (k * 7919) % 90000; amount = cents / 100
        paid = k % 3 != 0; disc = paid && k % 9 == 1
        printf "{\"VendorKey\": \"%05d\", \"VoucherNo\": \"%s\", \"InvoiceAmount\": %.2f, \"InvoiceDate\": \"8907%02d\", \"DiscountDate\": \"%s\", \"DiscountAmount\": %.2f, \"CashAccount\": \"1\", \"CheckNo\": \"%s\", \"CheckDate\": \"%s\", \"PaidToDate\": %.2f}\n", \
          (k % 100 + 1) * 10, no, amount, k % 28 + 1, disc ? "890730" : "000000", disc ? 2 : 0, \
          paid ? sprintf("%06d", 1000 + k % 5000) : "", paid ? "890728" : "000000", paid ? amount : 0 > inv
        first = int(cents * 6 / 10)
        printf "{\"VoucherNo\": \"%s\", \"DistAccount\": \"%d\", \"DistSub\": \"0000\", \"DistAmount\": %.2f}\n", no, 6000 + k % 50, first / 100 > dist
        printf "{\"VoucherNo\": \"%s\", \"DistAccount\": \"%d\", \"DistSub\": \"0000\", \"DistAmount\": %.2f}\n", no, 7000 + k % 30, (cents - first) / 100 > dist
      }
    }'
  start=$(date +%s.%N)
  "$bin/apdata" load INVOICE < "$dir/INVOICE.jsonl"
  "$bin/apdata" load APDISTR < "$dir/APDISTR.jsonl"
  loaded=$(date +%s.%N)
  printf 'x' > "$dir/keys"
  start_run=$(date +%s.%N)
  # Peak memory through GNU time when the machine has it (Debian package "time").
  timer=(); echo 0 > "$dir/rss"
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -f '%M' -o "$dir/rss")
  (cd "$dir" && AP_KEYS="$dir/keys" AP_SCREEN="$dir/screens" "${timer[@]}" ${GLPOST_WRAP:-} "$bin/GLPOST")
  end_run=$(date +%s.%N)
  entries=$("$bin/apdata" dump JOURTRAN | wc -l)
  start_q=$(date +%s.%N)
  sqlite3 "$dir/c/AP/BENCH/RECORDS.DB" "$query" > "$dir/sums"
  end_q=$(date +%s.%N)
  awk -v n="$n" -v s="$start" -v l="$loaded" -v a="$start_run" -v b="$end_run" -v rss="$(cat "$dir/rss")" \
      -v e="$entries" -v qa="$start_q" -v qb="$end_q" \
    'BEGIN { r = b - a; printf "%9d %9d %8.2f %9.2f %10.2f %8.1f %8d %9.2f\n", n, 2 * n, l - s, r, r * 1e6 / (2 * n), rss / 1024, e, qb - qa }'
  rm -rf "$dir"
done
