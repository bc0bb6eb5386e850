/*
 * Prints a check form line by line through the printer while adding up its vouchers. A check takes
 * one start(), a detail() for each voucher and one finish(), which prints the sums, writes the net
 * in words and moves on to the next number. counter_ holds how many lines of the form are used and
 * decides whether a voucher prints or goes to the overflow sink. The company and payee blocks keep
 * a fixed height whatever is blank, so the next form starts at the same place on the paper.
 */
#include "payrun/check_form.h"

#include "frame/report/print_using.h"
#include "payrun/amount_words.h"
#include "records/numbers.h"

namespace payrun {

namespace {

constexpr const char* kStubAmounts = " ###,###.##  ###,###.## ";
constexpr const char* kStubNet = "###,###.##";
constexpr const char* kCheckAmount = "**$###,###.##";
// The payroll stub raises both the starting counter (3 to 24) and the limit (19 to 40) by these 21
// lines, so the room for vouchers stays the same.
constexpr int kPayrollStubLines = 21;

bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Turns 890701 into 07/01/89; text under six characters is returned as it is, because the substr
// calls would throw on it.
std::string shownDate(const std::string& yymmdd) {
  if (yymmdd.size() < 6) return yymmdd;
  return yymmdd.substr(2, 2) + "/" + yymmdd.substr(4, 2) + "/" + yymmdd.substr(0, 2);
}

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// City, state and zip stay empty, so payeeBlock() prints the name alone and makes up the other
// three lines as blanks.
Payee missingVendor(const std::string& vendor_key) {
  Payee p;
  p.vendor_key = vendor_key;
  p.print_name = "VENDOR NOT ON FILE       ";
  p.address1 = p.address2 = std::string(25, ' ');
  return p;
}

std::string checkNumberText(long check_number) { return records::ZeroFill(std::to_string(check_number), 6); }

long nextCheckNumber(long check_number) { return check_number >= 999999 ? 1 : check_number + 1; }

// The setup and the printer are held by reference and must outlive the form.
CheckForm::CheckForm(const FormSetup& setup, FormPrinter& printer, OverflowSink overflow, long first_check_number)
    : setup_(setup), printer_(printer), overflow_(std::move(overflow)), check_number_(first_check_number) {}

void CheckForm::oneBlank() {
  printer_.at(1, " ");
  printer_.endLine();
}

void CheckForm::start(const Payee& payee) {
  payee_ = payee;
  open_ = true;
  oneBlank();
  // Three lines are out once the head is printed: the blank, the head line and the line from
  // stubHeadTail().
  counter_ = 3;
  if (setup_.payroll_stub) {
    for (int i = 0; i < kPayrollStubLines; ++i) oneBlank();
    counter_ = 24;
  }
  printer_.at(35, "(" + setup_.company_code + ")");
  printer_.at(48, setup_.check_date);
  printer_.at(60, checkNumberText(check_number_));
  printer_.at(74, payee_.vendor_key);
  printer_.endLine();
  stubHeadTail();
}

void CheckForm::stubHeadTail() {
  if (setup_.payroll_stub) {
    printer_.at(1, kStubHeading);
    printer_.endLine();
  } else {
    oneBlank();
  }
}

void CheckForm::detail(const StubLine& line) {
  const int limit = setup_.stubLimit();
  if (counter_ == limit - 2) {
    blankLine();
    ++counter_;
  }
  if (counter_ == limit - 1) {
    // No endLine() here: the notice ends past column 24, so the first at() of the totals moves to
    // the next line by itself.
    printer_.at(13, "CHECK STUB DETAIL CONTINUED");
    ++counter_;
    continued_ = true;
  }
  const std::string voucher_text = " VOUCHER  " + line.voucher_no.substr(0, 5);
  // The counter stays at the limit from here on, so every later voucher of this check overflows
  // too.
  if (counter_ > limit - 1) {
    overflow_({check_number_, payee_.vendor_key, line.invoice_no, line.invoice_date, line.amounts.pay,
               line.amounts.discount, line.amounts.net, voucher_text, padded(payee_.print_name, 25),
               line.description});
  } else {
    printer_.at(1, line.invoice_no);
    printer_.at(14, shownDate(line.invoice_date));
    printer_.at(24, frame::printUsing(kStubAmounts, {line.amounts.pay, line.amounts.discount}));
    printer_.at(52, voucher_text);
    printer_.at(70, frame::printUsing(kStubNet, {line.amounts.net}));
    printer_.endLine();
    ++counter_;
    if (!isBlank(line.description)) {
      printer_.at(49, line.description);
      printer_.endLine();
      ++counter_;
    }
  }
  // Overflowed vouchers are summed as well, because the check pays them all.
  pay_ += line.amounts.pay;
  discount_ += line.amounts.discount;
  net_ += line.amounts.net;
}

void CheckForm::totalsLine() {
  printer_.at(24, frame::printUsing(kStubAmounts, {pay_, discount_}));
  printer_.at(70, frame::printUsing(kStubNet, {net_}));
  printer_.endLine();
}

void CheckForm::companyBlock() {
  const std::string code = "(" + setup_.company_code + ")";
  if (!setup_.company_name_on_checks) {
    // Both forms of this block take eight lines: here 2 + 1 + 5, below 4 for the code and its
    // blanks plus 4 for the heading.
    blankLine();
    blankLine();
    printer_.at(35, code);
    printer_.endLine();
    for (int i = 0; i < 5; ++i) blankLine();
    return;
  }
  blankLine();
  printer_.at(35, code);
  printer_.endLine();
  blankLine();
  blankLine();
  int left_out = 0;
  // Blank lines are counted rather than printed, so the text closes up and the blanks follow at
  // the end.
  auto company_line = [&](bool blank, const std::string& text) {
    if (blank) {
      ++left_out;
      return;
    }
    printer_.at(4, text);
    printer_.endLine();
  };
  const std::string& phone = setup_.phone;
  company_line(isBlank(setup_.name), setup_.name);
  company_line(isBlank(setup_.street), setup_.street);
  company_line(setup_.city_blank, setup_.city_line);
  // The text is built before the lambda looks at its flag, so the length is tested again to keep
  // substr() from throwing on a short phone. 5135551234 prints as (513) 555 - 1234.
  company_line(isBlank(phone) || phone.size() < 10,
               phone.size() < 10 ? "" : "(" + phone.substr(0, 3) + ") " + phone.substr(3, 3) + " - " + phone.substr(6, 4));
  for (int i = 0; i < left_out; ++i) blankLine();
}

void CheckForm::payeeBlock() {
  int left_out = 0;
  for (const std::string* line : {&payee_.print_name, &payee_.address1, &payee_.address2}) {
    if (isBlank(*line)) {
      ++left_out;
      continue;
    }
    printer_.at(9, *line);
    printer_.endLine();
  }
  if (isBlank(payee_.city) && isBlank(payee_.state) && isBlank(payee_.zip)) {
    ++left_out;
  } else {
    printer_.at(9, payee_.city + ", " + payee_.state + " " + payee_.zip);
    printer_.endLine();
  }
  blankLine();
  // Printed and left-out lines add up to four, so with the blank above and these four the block is
  // always nine lines.
  for (int i = 0; i < left_out + 4; ++i) blankLine();
}

FinishedCheck CheckForm::finish() {
  const int limit = setup_.stubLimit();
  // Fills the stub up to its limit so that the totals fall on the same line of each form.
  while (counter_ < limit) {
    oneBlank();
    ++counter_;
  }
  totalsLine();
  // net_ must survive until the amount and the words are printed; it is cleared at the end.
  pay_ = discount_ = records::Cents(0);
  oneBlank();
  continued_ = false;

  companyBlock();
  printer_.at(45, setup_.check_date);
  printer_.at(56, checkNumberText(check_number_));
  printer_.at(64, frame::printUsing(kCheckAmount, {net_}));
  printer_.endLine();
  blankLine();
  // A net below one cent or too large for the form gives the void text, yet the check still uses
  // up its number.
  const std::string words = amountInWords(net_);
  printer_.at(wordsColumn(words), words);
  printer_.endLine();
  blankLine();
  payeeBlock();

  // Taken before the number advances and the net is cleared, so the caller gets the values just
  // printed.
  FinishedCheck done{check_number_, net_, payee_.print_name};
  check_number_ = nextCheckNumber(check_number_);
  net_ = records::Cents(0);
  open_ = false;
  return done;
}

// Repeats the line count of a real form, 42 or 63, but leaves the number, the counter and the sums
// alone. The sums print as 0.00 between checks, since finish() clears them.
void CheckForm::alignment() {
  printer_.at(1, "*");
  printer_.endLine();
  if (setup_.payroll_stub) {
    for (int i = 0; i < kPayrollStubLines; ++i) oneBlank();
  }
  printer_.at(48, setup_.check_date);
  printer_.at(60, frame::printNumber(static_cast<double>(check_number_)));
  printer_.at(74, std::string(6, ' '));
  printer_.endLine();
  stubHeadTail();
  for (int counter = setup_.payroll_stub ? 24 : 3; counter < setup_.stubLimit(); ++counter) oneBlank();
  totalsLine();
  oneBlank();
  if (!setup_.company_name_on_checks) {
    for (int i = 0; i < 8; ++i) blankLine();
  } else {
    for (int i = 0; i < 4; ++i) blankLine();
    const std::string& phone = setup_.phone;
    // Blank heading lines keep their place here instead of moving to the end, so the block is
    // eight lines either way.
    for (const std::string& text :
         {setup_.name, setup_.street, setup_.city_line,
          phone.size() < 10 ? std::string()
                            : "(" + phone.substr(0, 3) + ") " + phone.substr(3, 3) + " - " + phone.substr(6, 4)}) {
      printer_.at(4, text);
      printer_.endLine();
    }
  }
  printer_.at(45, setup_.check_date);
  printer_.at(55, checkNumberText(check_number_));
  printer_.at(64, frame::printUsing(kCheckAmount, {records::Cents(0)}));
  printer_.endLine();
  blankLine();
  printer_.at(15, kVoidText);
  printer_.endLine();
  printer_.at(1, "VOID VOID VOID VOID VOID");
  printer_.endLine();
  for (int i = 0; i < 9; ++i) blankLine();
}

}  // namespace payrun
