#!/usr/bin/env bash
# Times the pre-check selection over generated companies of growing size, and one
# sqlite3 query that sums the same qualifying amounts straight from the store.
#  - mode 2 (the vouchers marked "S", all dates) to a disk file, leaving without a
#    batch: a pure read of every voucher;
#  - mode 1 due thru 12/31/89 to a disk file, saving the batch: the same read plus
#    the marks of the (at most 800) vouchers the batch takes and the batch itself;
#  - one sqlite3 query: the mode-2 amounts to pay of the first 800 qualifying
#    vouchers in vendor order (what the batch takes), the 8-byte reals decoded in
#    SQL; its total is checked against the report's. It walks the vendor index and
#    stops at the 800th, so a second query sums every qualifying voucher and the
#    open payables, reading the whole file as the selection does.
# Prints per size the seconds and microseconds per voucher of each, and the peak
# memory of each PRESELCT run.
# Usage: bench/preselect_bench.sh [SIZE ...]   (default 10000 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${AP_BIN:-$PWD/build/bin}"  # AP_BIN: a copy of the programs, to build on meanwhile
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)
work=$(mktemp -d /tmp/ap-preselect-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The 8-byte real whose hex digits are in column $1, as SQL arithmetic.
mbf() {
  local h=$1 b=()
  for i in 1 2 3 4 5 6 7 8; do
    b[i]="((instr('0123456789ABCDEF', substr($h, $((2 * i - 1)), 1)) - 1) * 16 + instr('0123456789ABCDEF', substr($h, $((2 * i)), 1)) - 1)"
  done
  echo "(CASE WHEN ${b[8]} = 0 THEN 0.0 ELSE (CASE WHEN ${b[7]} >= 128 THEN -1.0 ELSE 1.0 END) *
    ((${b[7]} % 128 + 128) * 281474976710656 + ${b[6]} * 1099511627776 + ${b[5]} * 4294967296 +
     ${b[4]} * 16777216 + ${b[3]} * 65536 + ${b[2]} * 256 + ${b[1]}) * power(2, ${b[8]} - 184) END)"
}
query="SELECT printf('%.2f', sum(CASE WHEN abs(pp) > 0.01 THEN pp ELSE ia - pd END)) FROM (
  SELECT round($(mbf hia), 2) AS ia, round($(mbf hpp), 2) AS pp, round($(mbf hpd), 2) AS pd, ca, ps, vn, k1, s1 FROM (
    SELECT hex(substr(rec, 28, 8)) AS hia, hex(substr(rec, 56, 8)) AS hpp, hex(substr(rec, 103, 8)) AS hpd,
           CAST(substr(rec, 64, 1) AS TEXT) AS ca, CAST(substr(rec, 93, 1) AS TEXT) AS ps,
           CAST(substr(rec, 6, 6) AS TEXT) AS vn, k1, s1 FROM f_INVOICE)
  WHERE vn <> 'HEADR ' AND ia <> pd AND ca IN ('1', ' ', '0', '5', '6', '7', '8', '9') AND ps IN ('S', 's')
  ORDER BY k1, s1 LIMIT 800);"
full="SELECT count(*), printf('%.2f', sum(CASE WHEN ca IN ('1', ' ', '0', '5', '6', '7', '8', '9') AND ps IN ('S', 's')
    THEN CASE WHEN abs(pp) > 0.01 THEN pp ELSE ia - pd END ELSE 0 END)), printf('%.2f', sum(ia - pd)) FROM (
  SELECT round($(mbf hia), 2) AS ia, round($(mbf hpp), 2) AS pp, round($(mbf hpd), 2) AS pd, ca, ps, vn FROM (
    SELECT hex(substr(rec, 28, 8)) AS hia, hex(substr(rec, 56, 8)) AS hpp, hex(substr(rec, 103, 8)) AS hpd,
           CAST(substr(rec, 64, 1) AS TEXT) AS ca, CAST(substr(rec, 93, 1) AS TEXT) AS ps,
           CAST(substr(rec, 6, 6) AS TEXT) AS vn FROM f_INVOICE)
  WHERE vn <> 'HEADR ' AND ia <> pd);"

now() { date +%s.%N; }
printf '%9s %8s %9s %9s %9s %9s %9s %9s %9s %9s\n' vouchers load_s mode2_s us_per_v mode2_kb mode1_s us_per_v mode1_kb sql800_s sqlall_s
for n in "${sizes[@]}"; do
  dir="$work/$n"
  mkdir -p "$dir"
  cat > "$dir/apsystem.toml" <<TOML
date = "12/15/89"
company = "DEMO"
system_drive = "C"
start_directory = "\\\\AP"
[drives]
C = "c"
TOML
  export AP_SYSTEM="$dir/apsystem.toml"
  "$bin/apdata" init >/dev/null
  "$bin/demo_data" "$dir/records" --vouchers "$n"
  start=$(now)
  for f in APNAME APACCTS; do "$bin/apdata" load "$f" --replace < "$dir/records/$f.jsonl"; done
  for f in VENDOR INVOICE; do "$bin/apdata" load "$f" < "$dir/records/$f.jsonl"; done
  loaded=$(now)
  printf '2<Enter>1<Enter><Enter><Enter>D<Enter>MODE2<Enter><Esc>' > "$dir/keys2"
  printf '1<Enter>1<Enter>123189<Enter><Enter>D<Enter>MODE1<Enter>3<Enter>' > "$dir/keys1"
  # The query runs before mode 1, whose marks would add to the vouchers it sums.
  a=$(now)
  (cd "$dir" && AP_KEYS="$dir/keys2" /usr/bin/time -f %M -o "$dir/mem2" "$bin/PRESELCT")
  b=$(now)
  sql=$(sqlite3 "$dir/c/AP/DEMO/RECORDS.DB" "$query")
  c=$(now)
  sqlite3 "$dir/c/AP/DEMO/RECORDS.DB" "$full" > /dev/null
  e=$(now)
  (cd "$dir" && AP_KEYS="$dir/keys1" /usr/bin/time -f %M -o "$dir/mem1" "$bin/PRESELCT")
  d=$(now)
  report=$(grep -a 'Paid Invoice' "$dir/c/AP/DEMO/MODE2.OUT" | tr -d ' ,\r' | sed 's/.*Amt//')
  [ "$sql" = "$report" ] || { echo "n=$n: the query sums $sql, the report $report" >&2; exit 1; }
  awk -v n="$n" -v s="$start" -v l="$loaded" -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v e="$e" \
      -v m2="$(cat "$dir/mem2")" -v m1="$(cat "$dir/mem1")" \
    'BEGIN { printf "%9d %8.2f %9.2f %9.2f %9d %9.2f %9.2f %9d %9.2f %9.2f\n", n, l - s, b - a, (b - a) * 1e6 / n, m2, d - e, (d - e) * 1e6 / n, m1, c - b, e - c }'
  rm -rf "$dir"
done
