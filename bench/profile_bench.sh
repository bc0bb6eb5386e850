#!/usr/bin/env bash
# Times PROFILE's answer for one vendor with many vouchers (default 10 thousand):
# the start-up to the first question, the profile block with the vendor's balance
# aged over all its vouchers, and the first page of the current listing on the
# screen. Each point is a run whose key script ends where the program waits there
# (so it exits with status 3), timed from the program's start; the block's aging is
# the difference to the start-up. The listing's first page reads 19 more vouchers,
# so on a busy machine its time can come out below the block's.
# Usage: bench/profile_bench.sh [VOUCHERS ...]   (default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bin"
sizes=("$@")
((${#sizes[@]})) || sizes=(10000)
work=$(mktemp -d /tmp/ap-profile-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

# Seconds the program takes on key script $2 in folder $1 (best of nine runs, since other work on the machine only adds),
# after a check that the script's end finds the program showing text $3.
timed() {
  local dir=$1 best='' a b t
  printf '%s' "$2" > "$dir/keys"
  (cd "$dir" && AP_KEYS="$dir/keys" AP_SCREEN="$dir/screens" "$bin/PROFILE" > /dev/null) || [ $? -eq 3 ]
  awk '/^--- screen/ { last = "" } { last = last $0 "\n" } END { printf "%s", last }' "$dir/screens" | grep -qF "$3" ||
    { echo "PROFILE did not reach \"$3\" on keys $2" >&2; exit 1; }
  rm -f "$dir/screens"
  for _ in 1 2 3 4 5 6 7 8 9; do
    a=$(now)
    (cd "$dir" && AP_KEYS="$dir/keys" "$bin/PROFILE" > /dev/null) || [ $? -eq 3 ]
    b=$(now)
    t=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v m="$best" 'BEGIN { exit !(t < m) }'; then best=$t; fi
  done
  echo "$best"
}

printf '%10s %10s %10s %10s %13s %12s\n' vouchers records startup_s block_s first_page_s aging_us_per_vch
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
  # One vendor (00100) holding every voucher, parts included.
  "$bin/demo_data" "$dir/records" --vouchers "$n" --vendors 1
  for f in APNAME APACCTS; do "$bin/apdata" load "$f" --replace < "$dir/records/$f.jsonl"; done
  for f in VENDOR INVOICE; do "$bin/apdata" load "$f" < "$dir/records/$f.jsonl"; done
  records=$(grep -c '"VendorKey":"00100"' "$dir/records/INVOICE.jsonl")
  # Vendor 00100 by key, as of the working date, the current listing but not the
  # history, on the screen.
  ask='K<Enter>100<Enter><Enter>Y<Enter>N<Enter>S<F10>'
  start=$(timed "$dir" '' 'Select profile by Vendor Name or Vendor Key')
  block=$(timed "$dir" "$ask" 'Purchases YTD:')
  page=$(timed "$dir" "$ask<Enter>" 'Current Transactions')
  awk -v n="$n" -v r="$records" -v s="$start" -v k="$block" -v p="$page" \
    'BEGIN { printf "%10d %10d %10.3f %10.3f %13.3f %12.1f\n", n, r, s, k, p, (k - s) * 1e6 / r }'
  rm -rf "$dir"
done
