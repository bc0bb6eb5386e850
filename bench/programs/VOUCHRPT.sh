# VOUCHRPT in the performance suite: every voucher in vendor order with its
# distributions checked (not listed) to a disk file, beside the SQL that computes
# the same vendor totals (invoice amount less paid to date of each whole voucher,
# per vendor) and the recap's invoice amounts and distributions on file from the
# plain tables. The report's voucher range is "000000" to "999999" compared as
# text, which leaves out any voucher number beginning with a letter; the query does
# the same. The check compares every vendor's open amount and the recap's two
# totals with the query's.

# The suite's company has no distributions yet: they are added once (the ledger
# posting's entry uses the same marker).
if [ ! -e "$dir/apdistr.loaded" ]; then
  "$bin/apdata" load APDISTR < "$dir/records/APDISTR.jsonl"
  touch "$dir/apdistr.loaded"
fi

keys='<Enter><Enter>Y<Enter>N<Enter>N<Enter>D<Enter>BENCH<Enter>'
bound=2

plain="
SELECT vendor_key, printf('%.2f', sum(invoice_amount - paid_to_date)) FROM voucher
WHERE substr(voucher_no, 6, 1) = '0' AND voucher_no BETWEEN '000000' AND '999999'
GROUP BY vendor_key ORDER BY vendor_key;
SELECT 'on file', printf('%.2f', sum(invoice_amount)),
       (SELECT printf('%.2f', sum(d.amount)) FROM voucher v JOIN distribution d USING (voucher_no)
        WHERE substr(v.voucher_no, 6, 1) = '0' AND v.voucher_no BETWEEN '000000' AND '999999')
FROM voucher WHERE substr(voucher_no, 6, 1) = '0' AND voucher_no BETWEEN '000000' AND '999999';"

# Each vendor's open amount under the key of its heading line (digits and capitals: a
# larger generated company has keys such as A258A), in key order, then the recap's
# totals on file (past 99,999,999.99 the recap's mask prints them whole after a "%").
check=vouchrpt_vendor_totals
vouchrpt_vendor_totals() {
  tr -d '\r\f,' < "$dir/c/AP/DEMO/BENCH.OUT" | awk '
    / - [0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z] *$/ { vendor = $NF }
    /^Total Open Amount For Vendor/ { print vendor "|" $NF }' | LC_ALL=C sort > "$dir/report.out"
  tr -d '\r\f,' < "$dir/c/AP/DEMO/BENCH.OUT" | awk -F- '
    /^Total Invoice Amounts On File/ { gsub(/[ %]/, "", $NF); i = $NF }
    /^Total Distributions On File/ { gsub(/[ %]/, "", $NF); d = $NF }
    END { print "on file|" i "|" d }' >> "$dir/report.out"
  [ -s "$dir/plain.out" ] && cmp -s "$dir/report.out" "$dir/plain.out" ||
    { diff "$dir/report.out" "$dir/plain.out" | head -5 >&2; return 1; }
}
