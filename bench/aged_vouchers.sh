# The plain-table SQL that ages the vouchers as of the working date (12/15/89) as the
# aging reports do: day numbers without leap days, what was paid by a check dated
# after the balance date still open. Sourced by the entries of AGING and PROFILE,
# which sum its `open` by `age` with the company's limits 30, 60 and 90.

as_of_day=$((334 + 15 + 89 * 365))
aged_vouchers="
  SELECT vendor_key, invoice_amount - CASE WHEN check_date > '891215' THEN 0 ELSE paid_to_date END AS open,
         $as_of_day - (CAST(substr(invoice_date, 1, 2) AS INTEGER) * 365 + CAST(substr(invoice_date, 5, 2) AS INTEGER) +
           CASE CAST(substr(invoice_date, 3, 2) AS INTEGER) WHEN 2 THEN 31 WHEN 3 THEN 59 WHEN 4 THEN 90 WHEN 5 THEN 120
             WHEN 6 THEN 151 WHEN 7 THEN 181 WHEN 8 THEN 212 WHEN 9 THEN 243 WHEN 10 THEN 273 WHEN 11 THEN 304
             WHEN 12 THEN 334 ELSE 0 END) AS age
  FROM voucher WHERE invoice_date <= '891215'"
aged_columns="printf('%.2f', sum(CASE WHEN age <= 30 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 30 AND age <= 60 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 60 AND age <= 90 THEN open ELSE 0 END)),
       printf('%.2f', sum(CASE WHEN age > 90 THEN open ELSE 0 END))"
