# PAYLOG in the performance suite: the register of every cash account over the whole
# period to a disk file, beside one sqlite3 query that computes the same check totals
# (invoice amount, discount, paid amount per check of each cash account) from the
# stored records.

keys='<Enter>010189<Enter>123199<Enter>D<Enter>BENCH<Enter>'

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
