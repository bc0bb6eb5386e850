#!/usr/bin/env bash
# Times the vendor screen over vendor files of growing size: retrieve the first
# vendor, step with F4 through every one to the end of the file, then add, rewrite
# and delete one vendor among them. Prints, per size, the time of the walk and its
# cost per step.
# Usage: bench/masters_bench.sh [SIZE ...]   (default 1000 10000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bin"
sizes=("$@")
((${#sizes[@]})) || sizes=(1000 10000 100000)
work=$(mktemp -d /tmp/ap-masters-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

printf '%10s %10s %10s %12s\n' vendors load_s walk_s us_per_step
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
  start=$(date +%s.%N)
  awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++)
    printf "{\"VendorKey\":\"%05d\",\"VendorName\":\"VENDOR %06d\",\"VendorCity\":\"SPRINGFIELD\",\"VendorYtdPaid\":%d.25,\"VendorType\":\"T%02d\"}\n", i % 100000, i, i, i % 50 }' |
    awk -F'"' '!seen[$4]++' > "$dir/vendors.jsonl"
  "$bin/apdata" load VENDOR < "$dir/vendors.jsonl"
  loaded=$(date +%s.%N)
  steps=$(wc -l < "$dir/vendors.jsonl")
  {
    printf 'R<F10>'
    awk -v n="$steps" 'BEGIN { for (i = 0; i < n; i++) printf "<F4>" }'
    printf '<F2>A99999<Enter>NEW<F10><Enter>NEWER<F10><Shift-F2>y<Esc>'
  } > "$dir/keys"
  start_run=$(date +%s.%N)
  (cd "$dir" && AP_KEYS="$dir/keys" "$bin/MASTERS")
  end_run=$(date +%s.%N)
  awk -v n="$steps" -v s="$start" -v l="$loaded" -v a="$start_run" -v b="$end_run" \
    'BEGIN { r = b - a; printf "%10d %10.2f %10.2f %12.1f\n", n, l - s, r, r * 1e6 / n }'
  rm -rf "$dir"
done
