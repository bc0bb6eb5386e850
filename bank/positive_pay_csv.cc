// The CSV layout of the bank file: one header row and a row per check, every field
// quoted where RFC 4180 asks.

#include <cstdio>

#include "bank/positive_pay.h"
#include "csv/csv.h"

namespace bank {

namespace {

std::string isoDate(const std::string& yymmdd) {
  return "19" + yymmdd.substr(0, 2) + "-" + yymmdd.substr(2, 2) + "-" + yymmdd.substr(4, 2);
}

std::string amountText(records::Cents amount) {
  const int64_t cents = amount.value < 0 ? -amount.value : amount.value;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace

std::string positivePayCsv(const std::vector<PositivePayRow>& rows) {
  std::string text = csv::formatRow({"account", "check_number", "issue_date", "amount", "payee", "status"});
  for (const PositivePayRow& r : rows)
    text += csv::formatRow({trimmed(r.account), std::to_string(r.check_number), isoDate(r.issue_date),
                            amountText(r.amount), trimmed(r.payee), std::string(1, r.status)});
  return text;
}

}  // namespace bank
