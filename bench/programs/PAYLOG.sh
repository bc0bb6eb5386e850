# PAYLOG in the performance suite: the register of every cash account over the whole
# period to a disk file, beside one sqlite3 query that computes the same check totals
# (invoice amount, discount, paid amount per check of each cash account) from the
# stored records.

keys='<Enter>010189<Enter>123199<Enter>D<Enter>BENCH<Enter>'

# The byte value of position P of blob B: its place in a blob of all 256 byte values.
bytes_blob="X'$(for i in $(seq 0 255); do printf '%02X' "$i"; done)'"
byte() { echo "(instr($bytes_blob, substr($1, $2, 1)) - 1)"; }
# An 8-byte real (mantissa low byte first, sign in the high bit of byte 7, exponent
# in byte 8, 0 for zero) as a number rounded to cents.
real() {
  local m=$1
  echo "(CASE WHEN $(byte "$m" 8) = 0 THEN 0.0 ELSE round(
    (CASE WHEN $(byte "$m" 7) >= 128 THEN -1 ELSE 1 END) *
    (($(byte "$m" 7) % 128 + 128) * 281474976710656.0 + $(byte "$m" 6) * 1099511627776.0
     + $(byte "$m" 5) * 4294967296.0 + $(byte "$m" 4) * 16777216.0 + $(byte "$m" 3) * 65536.0
     + $(byte "$m" 2) * 256.0 + $(byte "$m" 1)) * pow(2, $(byte "$m" 8) - 184), 2) END)"
}
# A stored date with a blank third character read as "0".
date_at() { echo "(CAST(substr(rec, $1, 2) AS TEXT) || replace(CAST(substr(rec, $(($1 + 2)), 1) AS TEXT), ' ', '0') || CAST(substr(rec, $(($1 + 3)), 3) AS TEXT))"; }

query="
WITH v AS (
  SELECT CAST(substr(rec, 64, 1) AS TEXT) AS account, CAST(substr(rec, 65, 6) AS TEXT) AS check_no,
         CAST(substr(rec, 1, 5) AS TEXT) AS vendor, $(date_at 71) AS check_date, $(date_at 42) AS discount_date,
         $(real "substr(rec, 28, 8)") AS invoice, $(real "substr(rec, 48, 8)") AS discount_amount, k3, s3
  FROM f_INVOICE
  WHERE CAST(substr(rec, 65, 6) AS TEXT) <> '      ' AND CAST(substr(rec, 6, 6) AS TEXT) <> 'HEADR '
), d AS (
  SELECT account, check_no, vendor, invoice,
         CASE WHEN check_date <= discount_date THEN discount_amount ELSE 0 END AS discount
  FROM v WHERE account IN ('1', '2', '3', '4') AND check_date BETWEEN '890101' AND '991231'
)
SELECT account, check_no, vendor, round(sum(invoice), 2), round(sum(discount), 2), round(sum(invoice - discount), 2)
FROM d GROUP BY account, check_no, vendor ORDER BY account, check_no, vendor;"
