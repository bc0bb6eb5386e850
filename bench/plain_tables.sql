-- The yardstick's company: the generated records (records/*.jsonl, the files the
-- suite loads into the store) in plain sqlite3 tables, as a user who keeps these
-- books in SQL would hold them: one table a record file, text columns for text and
-- dates (YYMMDD, so they compare in date order), numbers for amounts rounded to
-- cents as the programs round them, and the indexes the programs' questions want.
-- The voucher entry's header record is the entry's own and no voucher: left out.
-- Run by sqlite3 in the company's folder (bench/run), once a size, not timed.

CREATE TABLE json_lines(doc TEXT);
.mode ascii
.separator "\037" "\n"

.import records/VENDOR.jsonl json_lines
CREATE TABLE vendor(
  vendor_key TEXT PRIMARY KEY, name TEXT, address1 TEXT, address2 TEXT, city TEXT, state TEXT, zip TEXT,
  phone TEXT, ytd_paid REAL, expense_account TEXT, expense_sub TEXT, cash_account TEXT, vendor_type TEXT,
  tax_id TEXT);
INSERT INTO vendor SELECT
  doc ->> 'VendorKey', doc ->> 'VendorName', doc ->> 'VendorAddress1', doc ->> 'VendorAddress2',
  doc ->> 'VendorCity', doc ->> 'VendorState', doc ->> 'VendorZip',
  (doc ->> 'VendorPhoneArea') || (doc ->> 'VendorPhoneExchange') || (doc ->> 'VendorPhoneNumber'),
  round(doc ->> 'VendorYtdPaid', 2), doc ->> 'VendorExpenseAccount', doc ->> 'VendorExpenseSub',
  doc ->> 'VendorCashAccount', doc ->> 'VendorType', doc ->> 'VendorTaxId'
FROM json_lines;
CREATE INDEX vendor_by_name ON vendor(name);
DELETE FROM json_lines;

.import records/INVOICE.jsonl json_lines
CREATE TABLE voucher(
  voucher_no TEXT PRIMARY KEY, vendor_key TEXT, due_date TEXT, invoice_no TEXT, invoice_amount REAL,
  invoice_date TEXT, discount_date TEXT, discount_amount REAL, partial_pay REAL, cash_account TEXT,
  check_no TEXT, check_date TEXT, po_number TEXT, invoice_posted TEXT, pay_status TEXT, split_amount REAL,
  payment_posted TEXT, paid_to_date REAL, recurring TEXT, posting_stamp TEXT);
INSERT INTO voucher SELECT
  doc ->> 'VoucherNo', doc ->> 'VendorKey', doc ->> 'DueDate', doc ->> 'InvoiceNo',
  round(doc ->> 'InvoiceAmount', 2), doc ->> 'InvoiceDate', doc ->> 'DiscountDate',
  round(doc ->> 'DiscountAmount', 2), round(doc ->> 'PartialPayAmount', 2), doc ->> 'CashAccount',
  doc ->> 'CheckNo', doc ->> 'CheckDate', doc ->> 'PoNumber', doc ->> 'InvoicePosted', doc ->> 'PayStatus',
  round(doc ->> 'SplitAmount', 2), doc ->> 'PaymentPosted', round(doc ->> 'PaidToDate', 2),
  doc ->> 'Recurring', doc ->> 'PostingStamp'
FROM json_lines WHERE doc ->> 'VoucherNo' <> 'HEADR ';
CREATE INDEX voucher_by_vendor ON voucher(vendor_key, voucher_no);
CREATE INDEX voucher_by_due_date ON voucher(due_date);
CREATE INDEX voucher_by_check ON voucher(cash_account, check_no);
DELETE FROM json_lines;

.import records/APDISTR.jsonl json_lines
CREATE TABLE distribution(
  voucher_no TEXT, account TEXT, sub TEXT, amount REAL, flag TEXT);
INSERT INTO distribution SELECT
  doc ->> 'VoucherNo', doc ->> 'DistAccount', doc ->> 'DistSub', round(doc ->> 'DistAmount', 2),
  coalesce(doc ->> 'DistFlag', '')
FROM json_lines;
CREATE INDEX distribution_by_voucher ON distribution(voucher_no);
CREATE INDEX distribution_by_account ON distribution(account, sub);
DELETE FROM json_lines;

.import records/APACCTS.jsonl json_lines
-- The ledger accounts of the company's set-up: the four cash accounts by their
-- digit, then the payables and discounts accounts.
CREATE TABLE ledger_account(role TEXT PRIMARY KEY, account TEXT, sub TEXT, title TEXT);
INSERT INTO ledger_account
  SELECT '1', doc ->> 'AccountNo1', doc ->> 'AccountSub1', doc ->> 'AccountTitle1' FROM json_lines UNION ALL
  SELECT '2', doc ->> 'AccountNo2', doc ->> 'AccountSub2', doc ->> 'AccountTitle2' FROM json_lines UNION ALL
  SELECT '3', doc ->> 'AccountNo3', doc ->> 'AccountSub3', doc ->> 'AccountTitle3' FROM json_lines UNION ALL
  SELECT '4', doc ->> 'AccountNo4', doc ->> 'AccountSub4', doc ->> 'AccountTitle4' FROM json_lines UNION ALL
  SELECT 'payables', doc ->> 'AccountNo5', doc ->> 'AccountSub5', doc ->> 'AccountTitle5' FROM json_lines UNION ALL
  SELECT 'discounts', doc ->> 'AccountNo6', doc ->> 'AccountSub6', doc ->> 'AccountTitle6' FROM json_lines;
DELETE FROM json_lines;

-- What the writing programs' yardsticks write: the check book's records of the
-- checks a run pays, and the ledger's journal.
CREATE TABLE check_book(
  check_book_id TEXT, check_no TEXT, check_date TEXT, vendor_key TEXT, amount REAL,
  PRIMARY KEY (check_book_id, check_no));
CREATE TABLE journal(
  entry INTEGER PRIMARY KEY, account TEXT, sub TEXT, posting_date TEXT, amount REAL, source TEXT);

DROP TABLE json_lines;
VACUUM;
-- Durable as the store is: a commit syncs its log (the yardstick's scripts ask for
-- synchronous = FULL, which sqlite3 keeps a connection).
PRAGMA journal_mode = WAL;
