# PRESELCT in the performance suite: mode 2 (the vouchers marked "S", all dates) of
# cash account 1 to a disk file, left without writing a batch, so it reads every
# voucher and writes nothing; beside one sqlite3 query that reads every voucher too
# and sums the same amounts to pay and the open payables. (The selection's batch
# takes the first 800; PAYRUN's entry writes one with mode 1 and pays it.)

keys='2<Enter>1<Enter><Enter><Enter>D<Enter>BENCH<Enter><Esc>'

query="SELECT count(*), printf('%.2f', sum(CASE WHEN ca IN ('1', ' ', '0', '5', '6', '7', '8', '9') AND ps IN ('S', 's')
    THEN CASE WHEN abs(pp) > 0.01 THEN pp ELSE ia - pd END ELSE 0 END)), printf('%.2f', sum(ia - pd)) FROM (
  SELECT round($(real_of_hex hia), 2) AS ia, round($(real_of_hex hpp), 2) AS pp, round($(real_of_hex hpd), 2) AS pd, ca, ps, vn FROM (
    SELECT hex(substr(rec, 28, 8)) AS hia, hex(substr(rec, 56, 8)) AS hpp, hex(substr(rec, 103, 8)) AS hpd,
           CAST(substr(rec, 64, 1) AS TEXT) AS ca, CAST(substr(rec, 93, 1) AS TEXT) AS ps,
           CAST(substr(rec, 6, 6) AS TEXT) AS vn FROM f_INVOICE)
  WHERE vn <> 'HEADR ' AND ia <> pd);"
