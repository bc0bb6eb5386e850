#!/usr/bin/env bash
# Times the check register of a generated company (default 100 thousand vouchers)
# sent to a PDF printer against the same register to a disk file: seconds, peak
# memory (maximum resident size, GNU time) and the PDF's pages and bytes. The PDF
# printer keeps no text copy here, so the difference is the drawing of the pages.
# Each is run ROUNDS times in turn (default 3) and the median of each is given.
# Figures are for a quiet machine: on a loaded one, run it small to see it work.
# Usage: [ROUNDS=N] bench/pdf_printer_bench.sh [VOUCHERS ...]   (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/bin"
sizes=("$@")
rounds=${ROUNDS:-3}
((${#sizes[@]})) || sizes=(100000)
work=$(mktemp -d /tmp/ap-pdf-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -x /usr/bin/time ] || { echo "GNU time is needed for the peak memory (Debian package \"time\")" >&2; exit 1; }

# Runs the register in folder $1 with key script $2; appends "seconds peak_kb" to $3.
timed() {
  printf '%s' "$2" > "$1/keys"
  rm -f "$1"/pdf/*.pdf
  (cd "$1" && AP_KEYS="$1/keys" /usr/bin/time -f '%e %M' -o "$1/time" "$bin/PAYLOG" > /dev/null)
  cat "$1/time" >> "$3"
}

# The median of column $2 of file $1.
median() { sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }

printf '%10s %8s %10s %10s %10s %10s %10s %10s\n' vouchers pages disk_s disk_kb pdf_s pdf_kb ratio pdf_bytes
for n in "${sizes[@]}"; do
  dir="$work/$n"
  mkdir -p "$dir/pdf"
  cat > "$dir/apsystem.toml" <<TOML
date = "12/15/89"
company = "DEMO"
system_drive = "C"
start_directory = "\\\\AP"
[drives]
C = "c"
[printer.1]
type = "pdf"
device = "pdf"
TOML
  export AP_SYSTEM="$dir/apsystem.toml"
  "$bin/apdata" init >/dev/null
  "$bin/demo_data" "$dir/records" --vouchers "$n"
  for f in APNAME APACCTS; do "$bin/apdata" load "$f" --replace < "$dir/records/$f.jsonl"; done
  for f in VENDOR INVOICE; do "$bin/apdata" load "$f" < "$dir/records/$f.jsonl"; done
  # Every cash account over the whole period: to a disk file, then to printer 1.
  for ((r = 0; r < rounds; r++)); do
    timed "$dir" '<Enter>010189<Enter>123199<Enter>D<Enter>BENCH<Enter>' "$dir/disk.times"
    timed "$dir" '<Enter>010189<Enter>123199<Enter><F10>' "$dir/pdf.times"
  done
  disk_s=$(median "$dir/disk.times" 1) disk_kb=$(median "$dir/disk.times" 2)
  pdf_s=$(median "$dir/pdf.times" 1) pdf_kb=$(median "$dir/pdf.times" 2)
  pdf=$(ls "$dir"/pdf/PAYLOG-*.pdf)
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  printf '%10d %8d %10s %10s %10s %10s %10s %10d\n' "$n" "$pages" "$disk_s" "$disk_kb" "$pdf_s" "$pdf_kb" \
    "$(awk -v a="$pdf_s" -v b="$disk_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" "$(stat -c %s "$pdf")"
done
