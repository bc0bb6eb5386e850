#pragma once
// The pre-check report: page headings, a heading per vendor, one line per voucher
// to pay, vendor totals, and the run's totals with the payables that remain. The
// separated report prints one section of it per property/company, each from page 1
// with its own totals.

#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/loaders.h"
#include "frame/report/page_machine.h"
#include "preselect/files.h"
#include "preselect/selection.h"
#include "records/money.h"

namespace preselect {

// One voucher as its detail line shows it.
struct DetailLine {
  std::string voucher_no, invoice_no, invoice_date, discount_date;  // dates YYMMDD
  records::Cents invoice_amount;
  Payment payment;
};

struct Totals {
  records::Cents invoice, to_pay, discount, net;
  void add(const DetailLine& d) {
    invoice += d.invoice_amount;
    to_pay += d.payment.to_pay;
    discount += d.payment.discount;
    net += d.payment.net;
  }
};

class PrecheckReport {
 public:
  PrecheckReport(frame::ProgramContext& ctx, const Selection& selection, const frame::CompanyHeadings& headings);

  // A new section (a property/company) with its own heading, page numbers and totals.
  void startSection(const std::string& cash_heading);
  // Throws frame::ReportAbandoned when the operator typed Esc ahead.
  void checkForEsc() { pages_.checkForEsc(); }
  // The voucher's line, after a page heading, vendor total and vendor heading as needed.
  void voucherLine(const std::string& vendor_key, const DetailLine& line);
  void addOpenPayables(records::Cents amount) { open_payables_ += amount; }
  // Named at the end of the section: vouchers that could not be judged, and the
  // count of qualifying vouchers the full batch had to leave for the next run.
  void noteDamaged(const std::string& text) { damaged_.push_back(text); }
  void noteLeftOver(int count) { left_over_ = count; }
  // Vendor total, report totals and, on the screen, the closing pause.
  void endSection();

  bool started() const { return started_; }
  bool printedAnything() const { return printed_anything_; }
  const Totals& runTotals() const { return run_; }
  records::Cents openPayables() const { return open_payables_; }

 private:
  void pageHeading();
  void newPageIfOver(int lines);
  void vendorHeading(const std::string& vendor_key);
  void vendorTotal();
  void reportTotals();
  void noteLine(const std::string& text);

  frame::ProgramContext& ctx_;
  const Selection& selection_;
  const frame::CompanyHeadings& headings_;
  frame::PageMachine pages_;
  std::string cash_heading_;
  bool started_ = false, printed_anything_ = false, vendor_headed_ = false, vendor_has_lines_ = false;
  std::string previous_vendor_;
  Totals vendor_, run_;
  records::Cents open_payables_;
  std::vector<std::string> damaged_;
  int left_over_ = 0;
};

}  // namespace preselect
