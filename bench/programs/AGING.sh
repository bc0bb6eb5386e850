# AGING in the performance suite: the multi-fund trial balance as of the working
# date (12/15/89) in vendor key order without voucher detail to a disk file, beside
# one sqlite3 query that ages every voucher the same way (day numbers without leap
# days, the company's limits 30, 60 and 90) and sums the four columns per vendor.

keys='<Enter>N<Enter>N<Enter>K<Enter>D<Enter>BENCH<Enter>'

# The 8-byte real whose hexadecimal digits are in column $1, as SQL arithmetic.
aging_mbf() {
  local h=$1 b=()
  for i in 1 2 3 4 5 6 7 8; do
    b[i]="((instr('0123456789ABCDEF', substr($h, $((2 * i - 1)), 1)) - 1) * 16 + instr('0123456789ABCDEF', substr($h, $((2 * i)), 1)) - 1)"
  done
  echo "(CASE WHEN ${b[8]} = 0 THEN 0.0 ELSE (CASE WHEN ${b[7]} >= 128 THEN -1.0 ELSE 1.0 END) *
    ((${b[7]} % 128 + 128) * 281474976710656 + ${b[6]} * 1099511627776 + ${b[5]} * 4294967296 +
     ${b[4]} * 16777216 + ${b[3]} * 65536 + ${b[2]} * 256 + ${b[1]}) * power(2, ${b[8]} - 184) END)"
}

as_of_day=$((334 + 15 + 89 * 365))
query="WITH v AS (
  SELECT CAST(substr(rec, 1, 5) AS TEXT) AS vendor, CAST(substr(rec, 36, 6) AS TEXT) AS idate,
         CAST(substr(rec, 71, 6) AS TEXT) AS cdate,
         round($(aging_mbf "hex(substr(rec, 28, 8))"), 2) AS amount, round($(aging_mbf "hex(substr(rec, 103, 8))"), 2) AS paid
  FROM f_INVOICE WHERE CAST(substr(rec, 6, 6) AS TEXT) <> 'HEADR '
), a AS (
  SELECT vendor, amount - CASE WHEN cdate > '891215' THEN 0 ELSE paid END AS open,
         $as_of_day - (CAST(substr(idate, 1, 2) AS INTEGER) * 365 + CAST(substr(idate, 5, 2) AS INTEGER) +
           CASE CAST(substr(idate, 3, 2) AS INTEGER) WHEN 2 THEN 31 WHEN 3 THEN 59 WHEN 4 THEN 90 WHEN 5 THEN 120
             WHEN 6 THEN 151 WHEN 7 THEN 181 WHEN 8 THEN 212 WHEN 9 THEN 243 WHEN 10 THEN 273 WHEN 11 THEN 304
             WHEN 12 THEN 334 ELSE 0 END) AS age
  FROM v WHERE idate <= '891215'
)
SELECT vendor, printf('%.2f', sum(CASE WHEN age <= 30 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 30 AND age <= 60 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 60 AND age <= 90 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 90 THEN open ELSE 0 END))
FROM a GROUP BY vendor ORDER BY vendor;"
