#!/usr/bin/env bash
# Times PAYLOG over generated companies of growing size: the register of every cash
# account over the whole period, to a disk file. Prints, per size, the time to load
# the data and the time and cost per voucher of the register.
# Usage: bench/paylog_bench.sh [SIZE ...]   (default 10000 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bin"
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)
work=$(mktemp -d /tmp/ap-paylog-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

printf '%10s %10s %10s %12s %10s\n' vouchers load_s paylog_s us_per_vch report_kb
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
  start=$(date +%s.%N)
  for f in APNAME APACCTS; do "$bin/apdata" load "$f" --replace < "$dir/records/$f.jsonl"; done
  for f in VENDOR INVOICE; do "$bin/apdata" load "$f" < "$dir/records/$f.jsonl"; done
  loaded=$(date +%s.%N)
  printf '<Enter>010189<Enter>123199<Enter>D<Enter>BENCH<Enter>' > "$dir/keys"
  start_run=$(date +%s.%N)
  (cd "$dir" && AP_KEYS="$dir/keys" "$bin/PAYLOG")
  end_run=$(date +%s.%N)
  size_kb=$(( $(stat -c %s "$dir/c/AP/DEMO/BENCH.OUT") / 1024 ))
  awk -v n="$n" -v s="$start" -v l="$loaded" -v a="$start_run" -v b="$end_run" -v k="$size_kb" \
    'BEGIN { r = b - a; printf "%10d %10.2f %10.2f %12.2f %10d\n", n, l - s, r, r * 1e6 / n, k }'
  rm -rf "$dir"
done
