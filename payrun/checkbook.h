#pragma once
// The check book's side of a check run: the cross reference that names the bank
// account behind a cash account, the transfer record a finished check leaves in
// CHKBOOK.TMP, and the CHKTRAN record a posted check becomes, byte for byte.

#include <optional>
#include <string>

#include "frame/context.h"
#include "records/money.h"

namespace payrun {

struct TransferRecord {
  std::string check_no;  // right-aligned in 8 characters
  std::string payee;     // 30 characters: 25 of the printed name, five blanks
  records::Cents net;
};

TransferRecord transferOf(long check_number, const std::string& print_name, records::Cents net);
std::string encodeTransfer(const TransferRecord& t);
TransferRecord decodeTransfer(const std::string& record);

// The company code as the check book keys it, blank-padded to 6.
std::string companyCode(const frame::ProgramContext& ctx);

// The check date as the check book keeps it: YYMMDD with a "0" in the third place
// written as a blank (07/15/89 is "89 715").
std::string checkBookDate(const std::string& yymmdd);

// The CHKTRAN record of a posted check.
std::string checkTransaction(const TransferRecord& t, const std::string& check_book_id, const std::string& yymmdd,
                             int sequence, const std::string& company_code);

// The check-book id of the cash account from CHKXREF (file kCheckBookXref), keyed by
// the 6-character company code and the cash account's 8-digit ledger account.
std::optional<std::string> findCheckBookId(frame::ProgramContext& ctx, const std::string& company_code,
                                           const std::string& account_number);

}  // namespace payrun
