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


query="
SELECT CAST(substr(rec, 1, 5) AS TEXT) AS vendor,
       round(sum($(real "substr(rec, 28, 8)") - $(real "substr(rec, 103, 8)")), 2)
FROM f_INVOICE
WHERE CAST(substr(rec, 11, 1) AS TEXT) = '0'
  AND CAST(substr(rec, 6, 6) AS TEXT) BETWEEN '000000' AND '999999'
GROUP BY vendor ORDER BY vendor;"
