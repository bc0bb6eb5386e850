/*
 * Builds and reads the fixed-width data that a check run exchanges with the check book. A finished
 * check becomes a TransferRecord, which is encoded for the work file, decoded again and turned
 * into a CHKTRAN record. The check-book id that this record carries comes from the cross-reference
 * lookup. Widths matter throughout, because the padded texts also serve as parts of record keys.
 */
#include "payrun/checkbook.h"

#include "frame/call.h"
#include "frame/report/print_using.h"
#include "payrun/files.h"
#include "records/fields.h"
#include "records/ledger_layouts.h"
#include "records/work_layouts.h"

namespace payrun {

namespace {

// Cuts a longer text as well as padding a shorter one, so the result has exactly the given width.
std::string fitted(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// For 1005 the printed form is " 1005 ", the cut leaves "1005" and the padding gives "    1005".
// The in-use lookup builds its key with this same function, so a change of format here must suit
// the stored CHKTRAN records too.
TransferRecord transferOf(long check_number, const std::string& print_name, records::Cents net) {
  std::string digits = frame::printNumber(static_cast<double>(check_number));
  digits = digits.substr(1, digits.size() - 2);  // without the sign place and the trailing blank
  // The min keeps the unsigned subtraction from wrapping round when there are more than 8 digits.
  return {std::string(8 - std::min<size_t>(8, digits.size()), ' ') + digits, fitted(print_name, 25) + "     ", net};
}

std::string encodeTransfer(const TransferRecord& t) {
  constexpr const auto& layout = records::kCheckBookWorkLayout;
  std::string r = layout.blankRecord();
  records::setText(r, layout.field("CheckNo"), t.check_no);
  records::setText(r, layout.field("Payee"), t.payee);
  records::setAmount(r, layout.field("NetAmount"), t.net);
  return r;
}

TransferRecord decodeTransfer(const std::string& record) {
  constexpr const auto& layout = records::kCheckBookWorkLayout;
  return {std::string(records::getText(record, layout.field("CheckNo"))),
          std::string(records::getText(record, layout.field("Payee"))),
          records::getAmount(record, layout.field("NetAmount"))};
}

std::string companyCode(const frame::ProgramContext& ctx) { return fitted(ctx.CurrentCompany, 6); }

std::string checkBookDate(const std::string& yymmdd) {
  // Padding first guarantees that a third character exists, even for an empty date. Only a zero
  // there is changed: "891015" stays as it is.
  std::string d = fitted(yymmdd, 6);
  if (d[2] == '0') d[2] = ' ';
  return d;
}

std::string checkTransaction(const TransferRecord& t, const std::string& check_book_id, const std::string& yymmdd,
                             int sequence, const std::string& company_code) {
  constexpr const auto& layout = records::kCheckBookTransactionLayout;
  // Starts as all blanks, so a field not set below stays blank; the mark fields need a zero byte
  // and are set explicitly.
  std::string r(static_cast<size_t>(layout.length), ' ');
  records::setByte(r, layout.field("TranMark1"), 0);
  records::setByte(r, layout.field("TranMark2"), 0);
  records::setText(r, layout.field("TranReference"), "XXXXXXXX");
  // A check takes money out of the account, so a net of 125.00 is stored as -125.00.
  records::setAmount(r, layout.field("TranAmount"), -t.net);
  records::setText(r, layout.field("CheckBookId"), check_book_id);
  records::setText(r, layout.field("TranDate"), checkBookDate(yymmdd));
  // The field holds 16 bits, so the sequence must not exceed 32767.
  records::setInt(r, layout.field("TranSequence"), static_cast<int16_t>(sequence));
  records::setText(r, layout.field("TranPayee"), t.payee);
  records::setByte(r, layout.field("TranMark3"), 0);
  records::setText(r, layout.field("TranCheckNo"), t.check_no);
  records::setText(r, layout.field("CompanyCode"), company_code);
  return r;
}

std::optional<std::string> findCheckBookId(frame::ProgramContext& ctx, const std::string& company_code,
                                           const std::string& account_number) {
  // The key is 14 characters, 6 of company code and 8 of account number, and must match in full.
  std::string key = fitted(company_code, 6) + fitted(account_number, 8);
  if (frame::CallRecordManager(ctx, store::Op::GetEqual, files::kCheckBookXref, key, 0) != store::status::kOk)
    return std::nullopt;
  return std::string(
      records::getText(ctx.file(files::kCheckBookXref).RecordBuffer, records::kCheckBookXrefLayout.field("CheckBookId")));
}

}  // namespace payrun
