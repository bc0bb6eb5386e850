#pragma once
// The continuous check form: the stub head, one stub line per voucher (spilling
// into the overflow file once the stub is full), the stub totals and the check with
// its amount in figures and in words; and the alignment form. The form is L + 2 + 21
// lines long, L being the stub line limit (19, or 40 with the payroll stub).
//
// The form writes through a FormPrinter whose `at` moves to a print column as the
// report channel does (to the next line when the position is already past it).

#include <functional>
#include <string>
#include <string_view>

#include "payrun/payment.h"
#include "records/money.h"

namespace payrun {

class FormPrinter {
 public:
  virtual ~FormPrinter() = default;
  virtual void at(int column, std::string_view text) = 0;
  virtual void endLine() = 0;
};

// What every check of a run carries.
struct FormSetup {
  std::string company_code;  // 6 characters
  std::string check_date;    // MM/DD/YY
  bool company_name_on_checks = false;
  bool payroll_stub = false;
  std::string name, street, city_line;  // the company heading lines, not centred
  bool city_blank = false;              // the company's city (the city line's first 25 characters) is blank
  std::string phone;                    // 10 digits, or blanks

  int stubLimit() const { return payroll_stub ? 40 : 19; }
  // The lines of one form: the stub, its totals and the check.
  int formLines() const { return stubLimit() + 2 + 21; }
};

struct Payee {
  std::string vendor_key;
  std::string print_name, address1, address2;  // 25 characters each
  std::string city, state, zip;               // zip as the check address shows it
};
// The payee of a vendor missing from the vendor file.
Payee missingVendor(const std::string& vendor_key);

struct StubLine {
  std::string invoice_no;    // 10 characters
  std::string invoice_date;  // YYMMDD
  std::string voucher_no;    // 6 characters
  std::string description;   // 25 characters
  Payment amounts;
};

// A stub line that did not fit, as OVERFLOW.TMP keeps it.
struct OverflowLine {
  long check_number = 0;
  std::string vendor_key, invoice_no, invoice_date;
  records::Cents pay, discount, net;
  std::string voucher_text;  // " VOUCHER  " + the voucher's five digits
  std::string print_name, description;
};

struct FinishedCheck {
  long check_number = 0;
  records::Cents net;
  std::string print_name;
};

inline constexpr const char* kStubHeading =
    "  Invoice#    Inv.Date     Amount     Discount       Voucher No.     Net Amount";

// The check number as the form prints it, six digits with leading zeros.
std::string checkNumberText(long check_number);
// The number that follows: after 999999 comes 1.
long nextCheckNumber(long check_number);

class CheckForm {
 public:
  using OverflowSink = std::function<void(const OverflowLine&)>;
  CheckForm(const FormSetup& setup, FormPrinter& printer, OverflowSink overflow, long first_check_number);

  bool checkOpen() const { return open_; }
  const std::string& vendorKey() const { return payee_.vendor_key; }
  long checkNumber() const { return check_number_; }

  void start(const Payee& payee);
  void detail(const StubLine& line);
  // Prints the totals and the check and advances the check number.
  FinishedCheck finish();
  // A specimen form for lining up the paper; changes nothing of the run.
  void alignment();

 private:
  void blankLine() { printer_.endLine(); }
  void oneBlank();
  void stubHeadTail();
  void totalsLine();
  void companyBlock();
  void payeeBlock();

  const FormSetup& setup_;
  FormPrinter& printer_;
  OverflowSink overflow_;
  long check_number_;
  bool open_ = false;
  Payee payee_;
  int counter_ = 0;
  bool continued_ = false;
  records::Cents pay_, discount_, net_;
};

}  // namespace payrun
