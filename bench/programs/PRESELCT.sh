# PRESELCT in the performance suite: mode 2 (the vouchers marked "S", all dates) of
# cash account 1 to a disk file, left without writing a batch, so it reads every
# voucher and writes nothing; beside one sqlite3 query that reads every voucher too
# and sums the same amounts to pay and the open payables. (The selection's batch
# takes the first 800; PAYRUN's entry writes one with mode 1 and pays it.)

keys='2<Enter>1<Enter><Enter><Enter>D<Enter>BENCH<Enter><Esc>'

# The 8-byte real whose hexadecimal digits are in column $1, as SQL arithmetic.
mbf() {
  local h=$1 b=()
  for i in 1 2 3 4 5 6 7 8; do
    b[i]="((instr('0123456789ABCDEF', substr($h, $((2 * i - 1)), 1)) - 1) * 16 + instr('0123456789ABCDEF', substr($h, $((2 * i)), 1)) - 1)"
  done
  echo "(CASE WHEN ${b[8]} = 0 THEN 0.0 ELSE (CASE WHEN ${b[7]} >= 128 THEN -1.0 ELSE 1.0 END) *
    ((${b[7]} % 128 + 128) * 281474976710656 + ${b[6]} * 1099511627776 + ${b[5]} * 4294967296 +
     ${b[4]} * 16777216 + ${b[3]} * 65536 + ${b[2]} * 256 + ${b[1]}) * power(2, ${b[8]} - 184) END)"
}

query="SELECT count(*), printf('%.2f', sum(CASE WHEN ca IN ('1', ' ', '0', '5', '6', '7', '8', '9') AND ps IN ('S', 's')
    THEN CASE WHEN abs(pp) > 0.01 THEN pp ELSE ia - pd END ELSE 0 END)), printf('%.2f', sum(ia - pd)) FROM (
  SELECT round($(mbf hia), 2) AS ia, round($(mbf hpp), 2) AS pp, round($(mbf hpd), 2) AS pd, ca, ps, vn FROM (
    SELECT hex(substr(rec, 28, 8)) AS hia, hex(substr(rec, 56, 8)) AS hpp, hex(substr(rec, 103, 8)) AS hpd,
           CAST(substr(rec, 64, 1) AS TEXT) AS ca, CAST(substr(rec, 93, 1) AS TEXT) AS ps,
           CAST(substr(rec, 6, 6) AS TEXT) AS vn FROM f_INVOICE)
  WHERE vn <> 'HEADR ' AND ia <> pd);"
