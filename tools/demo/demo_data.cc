// Writes the records of a demo company as JSON lines for `apdata load`, one file
// per record file: a small wholesale business with a few dozen vendors and a few
// hundred vouchers over two months of 1989, paid in weekly check runs from three
// cash accounts, some on shared checks, some on checks of their own, some in parts.
// With --vouchers N the same kind of data is made at any size (for benchmarks).

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// 32 companies and the 8 people below make 40 names, which is the default vendor count, so a
// default run uses each name once.
const char* kCompanies[] = {"ALLIED PAPER PRODUCTS", "BAYSIDE ELECTRIC SUPPLY", "CENTRAL TRUCK LINES",
                            "DELTA OFFICE MACHINES", "EASTERN PACKAGING CORP", "FIRST CITY TELEPHONE",
                            "GREENLEAF JANITORIAL", "HARBOR FREIGHT SERVICE", "INDUSTRIAL FASTENERS",
                            "JOHNSON FUEL OIL CO", "KEYSTONE INSURANCE", "LAKESHORE PRINTING",
                            "METRO WATER AUTHORITY", "NORTHERN STEEL WORKS", "OFFICE WAREHOUSE INC",
                            "PIONEER LUMBER CO", "QUALITY FORMS INC", "RIVERSIDE GAS & POWER",
                            "SUMMIT COMPUTER SVCS", "TRI-STATE LEASING", "UNITED PARCEL EXPRESS",
                            "VALLEY RUBBER GOODS", "WESTERN CHEMICAL CO", "YORK TOOL & DIE",
                            "ZENITH CLEANING SVCS", "ACE HARDWARE SUPPLY", "BROOKS & SONS PLUMBING",
                            "CAPITAL BANK CARD SVCS", "DIAMOND GLASS CO", "EMPIRE SIGN COMPANY",
                            "FAIRVIEW ELEVATOR CO", "GLOBAL AIR COURIER"};
const char* kPeople[] = {"MORRISON/ALAN", "NAKAMURA/KEIKO", "O'BRIEN/PATRICK", "SCHULTZ/HELGA",
                         "WASHINGTON/DENISE", "GARCIA/LUIS", "PETERSEN/ERIK", "KOWALSKI/ANNA"};
const char* kStreets[] = {"120 INDUSTRIAL PKWY", "45 MAIN STREET", "9800 COMMERCE DR", "1 HARBOR PLAZA",
                          "333 WEST 4TH AVE", "77 MILL ROAD", "2400 LAKE SHORE BLVD", "18 CHURCH ST"};
struct City {
  const char* city;
  const char* state;
  const char* zip;
};
// Zip codes have five or nine digits, the longer ones without a hyphen.
const City kCities[] = {{"CLEVELAND", "OH", "44114"}, {"AKRON", "OH", "443081234"}, {"PITTSBURGH", "PA", "15222"},
                        {"BUFFALO", "NY", "142023311"}, {"ERIE", "PA", "16501"},     {"TOLEDO", "OH", "43604"},
                        {"DETROIT", "MI", "482260442"}, {"COLUMBUS", "OH", "43215"}};
struct Account {
  const char* no;
  const char* sub;
  const char* title;
};
const Account kExpenseAccounts[] = {
    {"5010", "0000", "PURCHASES"},        {"5020", "0000", "FREIGHT IN"},         {"6010", "0000", "OFFICE SUPPLIES"},
    {"6020", "0000", "TELEPHONE"},        {"6030", "0000", "UTILITIES"},          {"6040", "0000", "RENT"},
    {"6050", "0100", "REPAIRS - PLANT"},  {"6050", "0200", "REPAIRS - OFFICE"},   {"6060", "0000", "INSURANCE"},
    {"6070", "0000", "POSTAGE & COURIER"}, {"6080", "0000", "JANITORIAL"},        {"6090", "0000", "PRINTING"},
    {"6100", "0000", "EQUIPMENT LEASES"}, {"6110", "0000", "PROFESSIONAL FEES"}};
// writeVouchers draws from these with a literal 12, so that number must change with the length of
// this list.
const char* kDescriptions[] = {"MONTHLY SERVICE",   "STOCK PURCHASE",    "REPAIR PARTS",    "OFFICE SUPPLIES",
                               "FREIGHT CHARGES",   "UTILITY BILL",      "LEASE PAYMENT",   "INSURANCE PREMIUM",
                               "CLEANING CONTRACT", "PRINTED FORMS",     "CONSULTING FEES", "COURIER SERVICE"};

// Deterministic draws that do not depend on the library's distributions.
struct Dice {
  // The C++ standard fixes the sequence mt19937 gives for a seed. Each draw uses up one number, so
  // adding, removing or moving a draw changes all the data that follows it for the same seed.
  std::mt19937 rng;
  explicit Dice(unsigned seed) : rng(seed) {}
  // Gives 0 to n - 1; n must be above zero because it divides.
  int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return below(100) < percent; }
};

// Days of the year gone before each month, counted from January at index 0. Entry m is therefore
// also the last day of month m, and the closing 365 stops the month search in storedDate.
constexpr int kMonthStart[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Day d of 1989 (1 = January 1) as YYMMDD.
std::string storedDate(int day) {
  // Days past 365 run on into the next year, as due dates near the year's end do: day 378 becomes
  // day 13 of 90 and is written 900113. Day must be at least 1.
  int year = 89;
  while (day > 365) {
    day -= 365;
    ++year;
  }
  // Day 59 stops at month 2 and gives 59 - 31 = 28; day 60 goes on to month 3 and gives 1.
  int month = 1;
  while (day > kMonthStart[month]) ++month;
  char buf[40];  // room for any int, so the compiler sees no truncation
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", year % 100, month, day - kMonthStart[month - 1]);
  return buf;
}

// The width is a minimum: 42 at width 6 gives 000042, but a longer number is written whole, so
// callers keep their values within the width.
std::string zeroFill(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// A five-character number: zero-filled digits below 100000, beyond that a letter
// and four base-36 digits, so large generated files keep unique keys.
std::string key5(long n) {
  if (n < 100000) return zeroFill(n, 5);
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // 100000 gives A255S: the letter counts steps of 36^4 = 1679616, here 0, and the digits are 2,
  // 5, 5 and 28. The letters wrap after 26 steps, so keys stay unique below 43670016.
  std::string s(1, static_cast<char>('A' + (n / (36L * 36 * 36 * 36)) % 26));
  for (long div = 36L * 36 * 36; div >= 1; div /= 36) s += kDigits[(n / div) % 36];
  return s;
}

// Keeps one stream open per record file for the whole run, so records land in the order of the put
// calls. The streams are flushed and closed when the Output is destroyed.
struct Output {
  std::filesystem::path dir;
  std::map<std::string, std::ofstream> files;
  void put(const std::string& file, const Json& record) {
    auto it = files.find(file);
    // The first record for a file opens it and empties what an earlier run left there; a file that
    // gets no record is not touched.
    if (it == files.end()) it = files.emplace(file, std::ofstream(dir / (file + ".jsonl"))).first;
    it->second << record.dump() << "\n";
  }
};

// Takes cents and returns whole currency units. Amounts stay in integer cents until they are
// written, so splits and remainders add up exactly.
double cents(long c) { return static_cast<double>(c) / 100.0; }

void writeSetup(Output& out, const std::string& code, const std::string& name) {
  out.put("APNAME", {{"RecordKey", "ONEREC"}, {"CompanyName", name},
                     {"CompanyStreet", "2150 EAST 55TH STREET"}, {"CompanyCity", "CLEVELAND"},
                     {"CompanyState", "OH"}, {"CompanyZip", "44103"}, {"CompanyPhoneArea", "216"},
                     {"CompanyPhoneExchange", "555"}, {"CompanyPhoneNumber", "0142"}, {"AgingPeriod1Thru", "30"},
                     {"AgingPeriod2Thru", "60"}, {"AgingPeriod3Thru", "90"}, {"JobCostInterface", "N"},
                     {"GenerateHistory", "Y"}, {"AccountingMethod", "A"}, {"PayrollStubAttached", "N"},
                     {"CompanyTaxId", "34-1234567"}});
  // Order matters: the position gives the number in the APACCTS field names, and the first three
  // are paired by index with the check books below.
  const Account entries[] = {{"1010", "0000", "OPERATING CASH"}, {"1020", "0000", "PAYROLL CASH"},
                             {"1030", "0000", "SAVINGS"},        {"1040", "0000", "PETTY CASH"},
                             {"2010", "0000", "ACCTS PAYABLE"},  {"4900", "0000", "DISCOUNTS TAKEN"},
                             {"1300", "0000", "PREPAID EXPENSE"}, {"1400", "0000", "WORK IN PROCESS"}};
  Json accts = {{"RecordKey", "ONEREC"}};
  // APACCTS holds all eight accounts in one record, with fields numbered from 1, so entries[0]
  // becomes AccountNo1, AccountSub1 and AccountTitle1.
  for (int k = 1; k <= 8; ++k) {
    accts["AccountNo" + std::to_string(k)] = entries[k - 1].no;
    accts["AccountSub" + std::to_string(k)] = entries[k - 1].sub;
    accts["AccountTitle" + std::to_string(k)] = entries[k - 1].title;
  }
  out.put("APACCTS", accts);
  // The same eight accounts and the expense accounts also go to CHART one by one, so each account
  // a distribution line uses has its chart record.
  for (const auto& e : entries) out.put("CHART", {{"ChartAccount", e.no}, {"ChartSub", e.sub}, {"ChartTitle", e.title}});
  for (const auto& e : kExpenseAccounts)
    out.put("CHART", {{"ChartAccount", e.no}, {"ChartSub", e.sub}, {"ChartTitle", e.title}});
  // PeriodEndDate is month, day, year here, unlike the year-first dates that storedDate makes.
  out.put("NAMEGL", {{"RecordKey", "ONEREC"}, {"PeriodEndDate", "123189"}, {"JournalSource", "AP"},
                     {"PayablesPosted", " "}});
  const char* fund_codes[][2] = {{"F100", "ELM STREET APARTMENTS"}, {"F200", "HARBOR VIEW OFFICES"},
                                 {"F300", "MAPLE RIDGE PLAZA"}};
  for (const auto& f : fund_codes) out.put("LORNFILE", {{"CompanyCode", f[0]}, {"CompanyTitle", f[1]}});
  // The title is cut to 30 characters, which the default name just fills, while CompanyName above
  // takes the name uncut.
  out.put("LORNFILE", {{"CompanyCode", code}, {"CompanyTitle", name.substr(0, 30)}});
  const char* books[][2] = {{"OPERATING", "FIRST NATIONAL BANK - OPERATING"}, {"PAYROLL", "FIRST NATIONAL BANK - PAYROLL"},
                            {"SAVINGS", "OHIO SAVINGS - MONEY MARKET"}};
  // Each check book gets its balance, 250000, 190000 and 130000 in turn, and a CHKXREF record that
  // ties it to this company's cash account at the same index.
  for (int i = 0; i < 3; ++i) {
    out.put("CHKACCT", {{"CheckBookId", books[i][0]}, {"CheckBookName", books[i][1]},
                        {"CheckBookBalance", 250000.00 - 60000.0 * i}});
    out.put("CHKXREF", {{"CompanyCode", code}, {"XrefCashAccount", entries[i].no},
                        {"XrefCashSub", entries[i].sub}, {"CheckBookId", books[i][0]}});
  }
}

struct Vendor {
  std::string key;
  char cash_account;
  // Points into kExpenseAccounts, which lives as long as the program, so a Vendor can be copied
  // freely.
  const Account* account;
};

std::vector<Vendor> writeVendors(Output& out, Dice& dice, int count) {
  std::vector<Vendor> vendors;
  const int companies = static_cast<int>(std::size(kCompanies)), people = static_cast<int>(std::size(kPeople));
  for (int i = 0; i < count; ++i) {
    Vendor v;
    // Keys are ten apart: 00100, 00110 and so on, until the 9991st vendor reaches 100000 and key5
    // turns to letters.
    v.key = key5(100 + static_cast<long>(i) * 10);
    std::string name;
    if (i < companies + people) {
      // Each fifth vendor is a person, the rest are companies. The company index skips the people
      // already placed: vendor 4 is kPeople[0], and vendor 5 takes kCompanies[5 - 1].
      name = i % 5 == 4 && i / 5 < people ? kPeople[i / 5] : kCompanies[(i - (i + 1) / 5) % companies];
    } else {
      // Once the names are used up they repeat with a number. Cutting them to 18 characters leaves
      // room for it: vendor 40 is INDUSTRIAL FASTENE #1.
      name = std::string(kCompanies[i % companies]).substr(0, 18) + " #" + std::to_string(i / companies);
    }
    // Works out at 75 percent for account 1, 15 percent for 2 (60 of the remaining 25) and 10
    // percent for 3.
    v.cash_account = dice.chance(75) ? '1' : (dice.chance(60) ? '2' : '3');
    v.account = &kExpenseAccounts[dice.below(static_cast<int>(std::size(kExpenseAccounts)))];
    const City& c = kCities[dice.below(static_cast<int>(std::size(kCities)))];
    // A braced list is evaluated from top to bottom, so the order of these fields is also the
    // order of their draws.
    Json rec = {{"VendorKey", v.key},
                {"VendorName", name},
                {"VendorAddress1", kStreets[dice.below(static_cast<int>(std::size(kStreets)))]},
                {"VendorAddress2", dice.chance(20) ? "SUITE " + std::to_string(100 + dice.below(400)) : ""},
                {"VendorCity", c.city},
                {"VendorState", c.state},
                {"VendorZip", c.zip},
                {"VendorPhoneArea", "216"},
                {"VendorPhoneExchange", std::to_string(200 + dice.below(700))},
                {"VendorPhoneNumber", zeroFill(dice.below(10000), 4)},
                {"VendorYtdPaid", cents(100000L + dice.below(2000000))},
                {"VendorExpenseAccount", v.account->no},
                {"VendorExpenseSub", v.account->sub},
                {"VendorCashAccount", std::string(1, v.cash_account)},
                {"VendorType", dice.chance(50) ? "SUP" : (dice.chance(50) ? "SVC" : "UTL")},
                {"VendorTaxId", dice.chance(30) ? "34-" + zeroFill(dice.below(10000000), 7) : ""}};
    out.put("VENDOR", rec);
    vendors.push_back(v);
  }
  return vendors;
}

// A voucher held between the two passes of writeVouchers: the first fills it, the second settles
// its payment fields and writes rec.
struct Voucher {
  Json rec;
  long amount;    // cents
  long discount;  // cents
  // discount_day is 0 when the voucher has no discount.
  int invoice_day, discount_day;
  // Points into the caller's vendor list, which must not grow or go away while vouchers are held.
  const Vendor* vendor;
  bool own_check;
};

// Works in two passes. The first draws each voucher and writes its description and distribution
// lines at once; the second decides on payment and writes the INVOICE record, which is complete
// only then. The vendor list must not be empty when count is above zero.
void writeVouchers(Output& out, Dice& dice, const std::vector<Vendor>& vendors, long count, int first_day,
                   int last_day) {
  // The header record goes out before any voucher.
  out.put("INVOICE", {{"VoucherNo", "HEADR "}, {"VendorKey", ""}, {"InvoiceNo", "VOUCHER"}});
  // Check runs every Friday; each run pays the vouchers due by then, one check per
  // vendor and cash account, and one per own-check voucher.
  std::map<char, long> next_check = {{'1', 1001}, {'2', 5001}, {'3', 7001}};
  const int span = last_day - first_day;
  std::vector<Voucher> open;
  for (long n = 1; n <= count; ++n) {
    Voucher v;
    v.vendor = &vendors[static_cast<size_t>(dice.below(static_cast<int>(vendors.size())))];
    // Spreads the invoices evenly, so voucher numbers rise with their dates. With 320 vouchers
    // over days 288 to 349, number 161 falls on 288 + 61 * 160 / 320 = 318, and the last day
    // itself is not reached.
    v.invoice_day = first_day + static_cast<int>(static_cast<long>(span) * (n - 1) / count);
    // Most amounts lie between 25.00 and 1224.99; about 15 percent are drawn from a range reaching
    // 9524.99.
    v.amount = 2500 + dice.below(dice.chance(15) ? 950000 : 120000);
    const bool takes_discount = dice.chance(30);
    // Two percent, rounded to the nearest cent: 12345 gives (24690 + 50) / 100 = 247.
    v.discount = takes_discount ? (v.amount * 2 + 50) / 100 : 0;
    v.discount_day = takes_discount ? v.invoice_day + 10 : 0;
    v.own_check = dice.chance(8);
    const int due_day = v.invoice_day + (dice.chance(50) ? 30 : 15);
    // The last character is kept for part payments: voucher 123 is 001230, and its paid part
    // becomes 001231 in the second pass.
    const std::string voucher_no = key5(n) + "0";
    // Each voucher starts unpaid, with 000000 for dates it lacks. About one in ten draws no vendor
    // account but goes to cash account 2, so later steps must read CashAccount from the record.
    v.rec = {{"VendorKey", v.vendor->key},
             {"VoucherNo", voucher_no},
             {"DueDate", storedDate(due_day)},
             {"InvoiceNo", std::string(1, static_cast<char>('A' + dice.below(26))) + zeroFill(dice.below(1000000), 6)},
             {"InvoiceAmount", cents(v.amount)},
             {"InvoiceDate", storedDate(v.invoice_day)},
             {"DiscountDate", takes_discount ? storedDate(v.discount_day) : "000000"},
             {"DiscountAmount", cents(v.discount)},
             {"PartialPayAmount", 0.0},
             {"CashAccount", std::string(1, dice.chance(90) ? v.vendor->cash_account : '2')},
             {"CheckNo", ""},
             {"CheckDate", "000000"},
             {"PoNumber", dice.chance(40) ? "PO-" + zeroFill(dice.below(100000), 5) : ""},
             {"InvoicePosted", v.invoice_day < last_day - 20 ? "D" : ""},
             {"PayStatus", "U"},
             {"SplitAmount", 0.0},
             {"PaymentPosted", ""},
             {"PaidToDate", 0.0},
             {"Recurring", v.own_check ? "S" : (dice.chance(10) ? "Y" : "")},
             {"PostingStamp", ""}};
    out.put("INVDESC", {{"VoucherNo", voucher_no}, {"VoucherDescription", kDescriptions[dice.below(12)]}});
    // One to three distribution lines that add up to the invoice amount.
    const int lines = 1 + dice.below(3);
    long left = v.amount;
    for (int l = 0; l < lines; ++l) {
      const Account& a = l == 0 ? *v.vendor->account : kExpenseAccounts[dice.below(static_cast<int>(std::size(kExpenseAccounts)))];
      // Earlier lines take an even share cut to whole units, and the last takes the rest, so no
      // cent is lost: 12345 over three lines gives 4100, 4100 and 4145.
      const long part = l + 1 == lines ? left : left / (lines - l) / 100 * 100;
      left -= part;
      out.put("APDISTR", {{"VoucherNo", voucher_no}, {"DistAccount", a.no}, {"DistSub", a.sub},
                          {"DistAmount", cents(part)}});
    }
    open.push_back(std::move(v));
  }

  // Pay in weekly runs: a voucher is paid on the first Friday at least 12 days after
  // its invoice, unless it is among the newest (still open) or held.
  const int first_friday = first_day + ((6 - (first_day % 7)) + 7) % 7;  // Jan 6, 1989 was a Friday
  std::map<std::tuple<int, char, std::string>, std::string> checks;       // (run, cash, vendor) -> number
  for (auto& v : open) {
    // An invoice of day 288 needs day 300 or later and gets 300; one of day 289 needs 301 and
    // waits until 307.
    int run = first_friday;
    while (run < v.invoice_day + 12) run += 7;
    Json& r = v.rec;
    // The chance is drawn only when the run falls within the period, since the first test ends the
    // condition for later ones.
    if (run > last_day || dice.chance(12)) {
      r["PayStatus"] = dice.chance(15) ? "H" : (dice.chance(30) ? "S" : "U");
      // Some vouchers with status S ask for half their amount, rounded down to a cent.
      if (r["PayStatus"] == "S" && dice.chance(40)) r["PartialPayAmount"] = cents(v.amount / 2);
      out.put("INVOICE", r);
      continue;
    }
    const char cash = r["CashAccount"].get<std::string>()[0];
    std::string check;
    if (v.own_check) {
      check = zeroFill(next_check[cash]++, 6);
    } else {
      auto key = std::make_tuple(run, cash, v.vendor->key);
      auto it = checks.find(key);
      // A check number is taken only when this run, cash account and vendor have none yet, so
      // sharing a check leaves no gap in the numbers.
      if (it == checks.end()) it = checks.emplace(key, zeroFill(next_check[cash]++, 6)).first;
      check = it->second;
    }
    const long discount = (v.discount && run <= v.discount_day) ? v.discount : 0;
    if (dice.chance(6)) {
      // Part paid: the part carries the check; the whole voucher keeps the balance.
      const long part_amount = v.amount / 2;
      // Copied before r changes, so the part keeps the vendor, dates and cash account of the whole
      // and replaces only what differs.
      Json part = r;
      std::string no = r["VoucherNo"].get<std::string>();
      no[5] = '1';
      part["VoucherNo"] = no;
      part["InvoiceAmount"] = cents(part_amount);
      part["DiscountDate"] = "000000";
      part["DiscountAmount"] = 0.0;
      part["CheckNo"] = check;
      part["CheckDate"] = storedDate(run);
      part["SplitAmount"] = cents(part_amount);
      part["PaidToDate"] = cents(part_amount);
      part["Recurring"] = "N";
      part["PayStatus"] = "U";
      // For 123.45 the part is 61.72: the whole keeps its InvoiceAmount and blank CheckNo, and
      // shows 61.72 as paid to date.
      r["SplitAmount"] = cents(v.amount);
      r["PaidToDate"] = cents(part_amount);
      out.put("INVOICE", r);
      out.put("INVOICE", part);
      out.put("INVDESC", {{"VoucherNo", no}, {"VoucherDescription", "PARTIAL PAYMENT"}});
      continue;
    }
    r["CheckNo"] = check;
    r["CheckDate"] = storedDate(run);
    r["PaidToDate"] = cents(v.amount - discount);
    // Only runs more than 20 days before the last day count as posted: with last day 349 the run
    // of day 328 does, that of 335 does not.
    r["PaymentPosted"] = run < last_day - 20 ? "P" : "";
    out.put("INVOICE", r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"demo_data: records of a demo company as JSON lines, one file per record file"};
  std::string dir;
  long vouchers = 320;
  int vendors = 40;
  unsigned seed = 1989;
  std::string code = "DEMO";
  std::string name = "LAKE ERIE WHOLESALE SUPPLY CO.";
  app.add_option("DIR", dir, "folder for the .jsonl files")->required();
  app.add_option("--vouchers", vouchers, "number of vouchers (default 320)");
  app.add_option("--vendors", vendors, "number of vendors (default 40, or one per 10 vouchers when more)");
  app.add_option("--seed", seed, "seed of the random draws");
  app.add_option("--company", code, "company code in the company list and the check-book links (default DEMO)");
  app.add_option("--name", name, "company name (default LAKE ERIE WHOLESALE SUPPLY CO.)");
  CLI11_PARSE(app, argc, argv);
  // A large run gets one vendor per ten vouchers, 500 for 5000, capped at 99999. app.count tells a
  // --vendors given by the user, which is kept, from the default.
  if (vouchers > 320 && !app.count("--vendors")) vendors = static_cast<int>(std::min<long>(vouchers / 10, 99999));
  // Must come before the first put, because opening a stream does not create its folder.
  std::filesystem::create_directories(dir);
  Output out{dir, {}};
  // One Dice serves vendors first and vouchers after, so another vendor count also changes the
  // vouchers for the same seed.
  Dice dice(seed);
  writeSetup(out, code, name);
  const auto vendor_list = writeVendors(out, dice, vendors);
  // Two months up to the working date of the demo, December 15, 1989.
  writeVouchers(out, dice, vendor_list, vouchers, 288, 349);
  return 0;
}
