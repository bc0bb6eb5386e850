# VOUCHRPT in the performance suite: every voucher in vendor order with its
# distributions checked (not listed) to a disk file, beside one sqlite3 query that
# computes the same vendor totals (invoice amount less paid to date of each whole
# voucher, per vendor) from the stored records. The report's voucher range is
# "000000" to "999999" compared as text, which leaves out the entry's header record
# and any voucher number beginning with a letter; the query does the same.

# The suite's company has no distributions yet: they are added once (the ledger
# posting's entry uses the same marker).
if [ ! -e "$dir/apdistr.loaded" ]; then
  "$bin/apdata" load APDISTR < "$dir/records/APDISTR.jsonl"
  touch "$dir/apdistr.loaded"
fi

keys='<Enter><Enter>Y<Enter>N<Enter>N<Enter>D<Enter>BENCH<Enter>'

# The byte value of position P of blob B: its place in a blob of all 256 byte values.
bytes_blob="X'$(for i in $(seq 0 255); do printf '%02X' "$i"; done)'"
byte() { echo "(instr($bytes_blob, substr($1, $2, 1)) - 1)"; }
# An 8-byte real as a number rounded to cents (as in PAYLOG.sh).
real() {
  local m=$1
  echo "(CASE WHEN $(byte "$m" 8) = 0 THEN 0.0 ELSE round(
    (CASE WHEN $(byte "$m" 7) >= 128 THEN -1 ELSE 1 END) *
    (($(byte "$m" 7) % 128 + 128) * 281474976710656.0 + $(byte "$m" 6) * 1099511627776.0
     + $(byte "$m" 5) * 4294967296.0 + $(byte "$m" 4) * 16777216.0 + $(byte "$m" 3) * 65536.0
     + $(byte "$m" 2) * 256.0 + $(byte "$m" 1)) * pow(2, $(byte "$m" 8) - 184), 2) END)"
}

query="
SELECT CAST(substr(rec, 1, 5) AS TEXT) AS vendor,
       round(sum($(real "substr(rec, 28, 8)") - $(real "substr(rec, 103, 8)")), 2)
FROM f_INVOICE
WHERE CAST(substr(rec, 11, 1) AS TEXT) = '0'
  AND CAST(substr(rec, 6, 6) AS TEXT) BETWEEN '000000' AND '999999'
GROUP BY vendor ORDER BY vendor;"
