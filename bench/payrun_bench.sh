#!/usr/bin/env bash
# Times PAYRUN over generated batches of growing size, one check per vendor, with the
# check-book link on: printing to a disk file, recording in the vouchers and posting
# each check to the check book. Prints, per size, the run's time, its time per check,
# and the fsync and fdatasync calls it made (counted with strace when it is there).
# Usage: bench/payrun_bench.sh [CHECKS ...]   (default 100 400 800)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bin"
sizes=("$@")
((${#sizes[@]})) || sizes=(100 400 800)
work=$(mktemp -d /tmp/ap-payrun-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
keys='1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>'

setup() {
  local dir=$1 n=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  cat > "$dir/apsystem.toml" <<TOML
date = "07/15/89"
company = "DEMO"
system_drive = "C"
start_directory = "\\\\AP"
checkbook_link = true
[drives]
C = "c"
TOML
  export AP_SYSTEM="$dir/apsystem.toml"
  "$bin/apdata" init >/dev/null
  echo '{"RecordKey": "ONEREC", "CompanyName": "DEMO COMPANY"}' | "$bin/apdata" load APNAME --replace
  echo '{"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH"}' | "$bin/apdata" load APACCTS --replace
  echo '{"CompanyCode": "DEMO", "XrefCashAccount": "1010", "XrefCashSub": "0000", "CheckBookId": "BANK1"}' | "$bin/apdata" load CHKXREF
  echo '{"CheckBookId": "BANK1", "CheckBookBalance": 9999999.0}' | "$bin/apdata" load CHKACCT
  awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "{\"VendorKey\": \"%05d\", \"VendorName\": \"VENDOR %d\"}\n", i, i }' \
    | "$bin/apdata" load VENDOR
  awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "{\"VendorKey\": \"%05d\", \"VoucherNo\": \"%05d0\", \"InvoiceNo\": \"I%d\", \"InvoiceAmount\": %d.25, \"InvoiceDate\": \"890601\", \"DiscountDate\": \"000000\", \"CashAccount\": \"1\", \"CheckDate\": \"000000\"}\n", i, i, i, i }' \
    | "$bin/apdata" load INVOICE
  awk -v n="$n" 'BEGIN { printf "{\"BatchCount\": %d}\n", n + 1; for (i = 1; i <= n; i++) printf "{\"BatchVoucherNo\": \"%05d0\"}\n", i }' \
    | "$bin/apdata" load CHKFILE.1
  printf '%s' "$keys" > "$dir/keys"
}

printf '%8s %10s %12s %8s\n' checks payrun_s ms_per_check fsyncs
for n in "${sizes[@]}"; do
  dir="$work/$n"
  setup "$dir" "$n"
  start=$(date +%s.%N)
  (cd "$dir" && AP_KEYS="$dir/keys" "$bin/PAYRUN")
  end=$(date +%s.%N)
  syncs="-"
  if command -v strace >/dev/null; then
    setup "$dir" "$n"
    (cd "$dir" && AP_KEYS="$dir/keys" strace -f -c -e trace=fsync,fdatasync -o "$dir/strace" "$bin/PAYRUN")
    syncs=$(awk '$NF == "fsync" || $NF == "fdatasync" { s += $4 } END { print s + 0 }' "$dir/strace")
  fi
  awk -v n="$n" -v a="$start" -v b="$end" -v f="$syncs" \
    'BEGIN { r = b - a; printf "%8d %10.2f %12.2f %8s\n", n, r, r * 1000 / n, f }'
done
