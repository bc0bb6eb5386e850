#pragma once
// The check register: the checks recorded against vouchers whose check date lies in
// a period, for one cash account, for each cash account in turn, or for the single
// fund. Each check is a heading line with its vouchers below and a check total;
// each cash account ends with its total.

#include <array>
#include <string>

#include "frame/context.h"
#include "frame/loaders.h"
#include "records/money.h"

namespace paylog {

struct Totals {
  records::Cents invoice, discount, paid;
  void add(records::Cents i, records::Cents d, records::Cents p) {
    invoice += i;
    discount += d;
    paid += p;
  }
};

struct Selection {
  char cash_account = '1';   // the cash account being listed
  bool all_cash_accounts = false;
  std::string heading_line;  // "For Cash Account: ..." or empty for the single fund
  std::string begin_date, end_date;  // MM/DD/YY
};

struct Setup {
  frame::CompanyHeadings headings;
  frame::CashAccounts accounts;
};

// What the dialogue does after a register was shown.
enum class AfterRegister { EndProgram, NewRegister };

// Lists the register for the selection on the open report channel. Throws
// frame::ReportAbandoned when the operator quits it with Esc.
AfterRegister printRegister(frame::ProgramContext& ctx, const Setup& setup, Selection selection);

}  // namespace paylog
