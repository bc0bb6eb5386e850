# AGING in the performance suite: the multi-fund trial balance as of the working
# date (12/15/89) in vendor key order without voucher detail to a disk file, beside
# one sqlite3 query that ages every voucher the same way (day numbers without leap
# days, the company's limits 30, 60 and 90) and sums the four columns per vendor.

keys='<Enter>N<Enter>N<Enter>K<Enter>D<Enter>BENCH<Enter>'

as_of_day=$((334 + 15 + 89 * 365))
query="WITH v AS (
  SELECT CAST(substr(rec, 1, 5) AS TEXT) AS vendor, CAST(substr(rec, 36, 6) AS TEXT) AS idate,
         CAST(substr(rec, 71, 6) AS TEXT) AS cdate,
         round($(real_of_hex "hex(substr(rec, 28, 8))"), 2) AS amount, round($(real_of_hex "hex(substr(rec, 103, 8))"), 2) AS paid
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
