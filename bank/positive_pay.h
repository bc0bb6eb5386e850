#pragma once
// Positive pay: the list of checks a company issued and voided, which its bank pays
// against, so a check it never issued (or one altered) is stopped at the bank. Every
// confirmed check run and every void writes one file of its checks into the
// settings' `[positive_pay] folder`, exactly once. The rows, the file's name and the
// writing of a file once are the same for every bank; the bank's layout of the rows
// is one small writer per format (positive_pay_csv.cc: the CSV most banks take).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/money.h"

namespace bank {

// One check as the bank is told of it.
struct PositivePayRow {
  std::string account;     // the cash account's check-book id, or its digit without the check book
  long check_number = 0;
  std::string issue_date;  // the check date, YYMMDD
  records::Cents amount;   // the check's net amount, positive on a void's row too
  std::string payee;       // the name printed on the check
  char status = 'I';       // 'I' issued, 'V' void
};

// The bank is told of a check of a net above zero that carries its amount in words:
// one above 999,999.99 prints the void text, and the bank is not to pay it.
bool bankIsToldOf(records::Cents net);

// The file in the CSV layout: a header, then a row per check.
std::string positivePayCsv(const std::vector<PositivePayRow>& rows);

// The time a file is named by: the working date and the time of day, "YYMMDD-HHMMSS".
std::string positivePayStamp(const std::string& working_date /* MM/DD/YY */, const std::string& time /* HH:MM:SS */);

// POSPAY-n-YYMMDD-HHMMSS.csv for cash account n; copy 2, 3, ... get "-2", "-3" ...
// before the extension, for a name another file has taken.
std::string positivePayName(char cash_account, const std::string& stamp, int copy = 1);

// Why the folder cannot take a file (it is missing, not a folder, or cannot be
// written); nothing when it can.
std::optional<std::string> folderProblem(const std::filesystem::path& folder);

// Puts `content` into `folder` as one file named by cash account and stamp, exactly
// once however often it is called for the same content: it is written and synced
// beside under a name of `step_id` (the caller's step, the same on its restart),
// then linked to the first of the names that is free, or found already there under
// one of them by an earlier call that a crash interrupted; the beside file goes and
// the folder is synced. Returns the file's name. Every write is a write point of
// the fault seam; throws std::system_error when the folder cannot be written.
std::string writePositivePayOnce(const std::filesystem::path& folder, char cash_account, const std::string& stamp,
                                 const std::string& step_id, const std::string& content);

}  // namespace bank
