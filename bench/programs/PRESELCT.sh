# PRESELCT in the performance suite: mode 2 (the vouchers marked "S", all dates) of
# cash account 1 to a disk file, left without writing a batch, so it reads every
# voucher and writes nothing; beside one sqlite3 query that reads every voucher too
# and sums the same amounts to pay and the open payables. (The selection's batch
# takes the first 800; PAYRUN's entry writes one with mode 1 and pays it.) The
# report's total of paid invoices, which covers what the batch would take, is
# checked against a second query that sums the first 800 in vendor order.

keys='2<Enter>1<Enter><Enter><Enter>D<Enter>BENCH<Enter><Esc>'

query="SELECT count(*), printf('%.2f', sum(CASE WHEN ca IN ('1', ' ', '0', '5', '6', '7', '8', '9') AND ps IN ('S', 's')
    THEN CASE WHEN abs(pp) > 0.01 THEN pp ELSE ia - pd END ELSE 0 END)), printf('%.2f', sum(ia - pd)) FROM (
  SELECT round($(real_of_hex hia), 2) AS ia, round($(real_of_hex hpp), 2) AS pp, round($(real_of_hex hpd), 2) AS pd, ca, ps, vn FROM (
    SELECT hex(substr(rec, 28, 8)) AS hia, hex(substr(rec, 56, 8)) AS hpp, hex(substr(rec, 103, 8)) AS hpd,
           CAST(substr(rec, 64, 1) AS TEXT) AS ca, CAST(substr(rec, 93, 1) AS TEXT) AS ps,
           CAST(substr(rec, 6, 6) AS TEXT) AS vn FROM f_INVOICE)
  WHERE vn <> 'HEADR ' AND ia <> pd);"

first_800="SELECT printf('%.2f', sum(CASE WHEN abs(pp) > 0.01 THEN pp ELSE ia - pd END)) FROM (
  SELECT round($(real_of_hex hia), 2) AS ia, round($(real_of_hex hpp), 2) AS pp, round($(real_of_hex hpd), 2) AS pd, ca, ps, vn, k1, s1 FROM (
    SELECT hex(substr(rec, 28, 8)) AS hia, hex(substr(rec, 56, 8)) AS hpp, hex(substr(rec, 103, 8)) AS hpd,
           CAST(substr(rec, 64, 1) AS TEXT) AS ca, CAST(substr(rec, 93, 1) AS TEXT) AS ps,
           CAST(substr(rec, 6, 6) AS TEXT) AS vn, k1, s1 FROM f_INVOICE)
  WHERE vn <> 'HEADR ' AND ia <> pd AND ca IN ('1', ' ', '0', '5', '6', '7', '8', '9') AND ps IN ('S', 's')
  ORDER BY k1, s1 LIMIT 800);"

check=preselect_paid_total
preselect_paid_total() {
  local sql report
  sql=$(sqlite3 "$dir/c/AP/DEMO/RECORDS.DB" "$first_800")
  report=$(grep -a 'Paid Invoice' "$dir/c/AP/DEMO/BENCH.OUT" | tr -d ' ,\r' | sed 's/.*Amt//')
  [ -n "$sql" ] && [ "$sql" = "$report" ] || { echo "PRESELCT: the query sums $sql, the report $report" >&2; return 1; }
}
