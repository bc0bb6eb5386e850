/*
 * Answers questions about files by name from fixed tables: layout, keys, group and directory for
 * the record files, layouts for the work files. Record files are looked up in one table, and
 * fileSpec turns a row of it into what the store needs. Work files are matched by name in code
 * instead, beside a separate list of their names. The tables are static, so the pointers and spans
 * handed out stay valid while the program runs.
 */
#include "records/catalogue.h"

#include <array>
#include <string>

#include "records/company_layouts.h"
#include "records/ledger_layouts.h"
#include "records/payment_step_layouts.h"
#include "records/vendor_layout.h"
#include "records/void_layouts.h"
#include "records/voucher_layouts.h"
#include "records/work_layouts.h"

namespace records {

namespace {

constexpr int kSystem = -1;

// The voucher files share their keys: 0 voucher number, 1 vendor (dup), 2 due date
// (dup), 3 check number (dup).
constexpr std::string_view kVoucherKeys = "6.6;1.5d;12.6d;65.6d";

// Key positions count from 1, so "6.6" is bytes 6 to 11, and "1.6+37.5+7.6d" joins three pieces
// into a 17-byte key with duplicates. Callers ask for a key by its place in the list, counted from
// 0, so reordering the keys changes what they read by.
const RecordFileInfo kRecordFiles[] = {
    // name       layout                          group    system  keys
    {"APNAME",   &kCompanyLayout,                 4,       false,  "1.6"},
    {"APACCTS",  &kAccountSetupLayout,            5,       false,  "1.6"},
    {"LORNFILE", &kCompanyListLayout,             kSystem, true,   "1.6"},
    {"VENDOR",   &kVendorLayout,                  1,       false,  "1.5;6.25d;106.9d;115.10d;142.3d"},
    {"INVOICE",  &kInvoiceLayout,                 3,       false,  kVoucherKeys},
    {"SFINV",    &kSingleFundVoucherLayout,       3,       false,  kVoucherKeys},
    {"APHIST",   &kHistoryLayout,                 7,       false,  kVoucherKeys},
    {"INVDESC",  &kVoucherDescriptionLayout,      3,       false,  "1.6"},
    {"APDISTR",  &kDistributionLayout,            6,       false,  "1.6d;7.8d"},
    {"SFDISTR",  &kSingleFundDistributionLayout,  6,       false,  "7.6d;13.8d;1.6+37.5+7.6d;1.20d"},
    {"CHKXREF",  &kCheckBookXrefLayout,           kSystem, true,   "1.14"},
    {"CHKACCT",  &kCheckBookAccountLayout,        kSystem, true,   "1.15"},
    {"CHKTRAN",  &kCheckBookTransactionLayout,    kSystem, true,   "19.23;19.15+79.8d"},
    {"CHART",    &kChartLayout,                   31,      false,  "1.8"},
    {"NAMEGL",   &kLedgerCompanyLayout,           35,      false,  "1.6"},
    {"JOURTRAN", &kJournalLayout,                 33,      false,  "3.4"},
    // The check run's journal: beside the vouchers, and beside the check book.
    {"PAYSTEP",  &kPaymentStepLayout,             3,       false,  "1.1"},
    {"PAYCHKS",  &kPaymentStepCheckLayout,        3,       false,  "1.5"},
    {"CHKPOST",  &kCheckPostedLayout,             kSystem, true,   "1.27"},
    // The voided checks, beside the vouchers they open again.
    {"VOIDCHK",  &kVoidCheckLayout,               3,       false,  "1.13"},
    {"VOIDVCH",  &kVoidVoucherLayout,             3,       false,  "1.16"},
    {"VOIDDIST", &kVoidExpenseLayout,             3,       false,  "1.19"},
};

// Some of these names have a row in the table above and others, such as PORT and MICR, have none,
// so the table alone could not answer for them.
constexpr std::array<std::string_view, 7> kSystemFileNames = {"LORNFILE", "PORT",    "PREL", "CHKACCT",
                                                              "CHKTRAN",  "CHKXREF", "MICR"};

// findWorkFile matches these names on its own; a name added here must be added there too, or it is
// listed but has no layout.
constexpr std::string_view kWorkFileNames[] = {"CHKFILE.1", "CHKFILE.2",  "CHKFILE.3",   "CHKFILE.4", "FUNDCHKS",
                                               "OVERFLOW.TMP", "CHKBOOK.TMP", "SFWORK.TMP", "EXPRPT.TMP"};

}  // namespace

store::FileSpec RecordFileInfo::fileSpec() const {
  return store::FileSpec{std::string(name), layout->length, store::decodeKeys(keys)};
}

std::span<const RecordFileInfo> recordFiles() { return kRecordFiles; }

// The name must match exactly, in upper case and without padding. An unknown name gives nullptr.
const RecordFileInfo* findRecordFile(std::string_view name) {
  for (const auto& f : kRecordFiles)
    if (f.name == name) return &f;
  return nullptr;
}

bool isSystemFileName(std::string_view name) {
  for (auto n : kSystemFileNames)
    if (n == name) return true;
  // Catches system files that the list of seven leaves out, such as CHKPOST.
  const RecordFileInfo* f = findRecordFile(name);
  return f && f->system_file;
}

bool isOneRecordFile(std::string_view name) { return name == "APNAME" || name == "APACCTS" || name == "NAMEGL"; }

// The result's name is a view of the caller's text, not of a table, so that text must live as long
// as the result is used.
std::optional<WorkFileInfo> findWorkFile(std::string_view name) {
  // The length and the last character are both tested, so "CHKFILE.4" is accepted while
  // "CHKFILE.5" and "CHKFILE.10" are not.
  if (name == "FUNDCHKS" || (name.size() == 9 && name.substr(0, 8) == "CHKFILE." && name[8] >= '1' && name[8] <= '4'))
    return WorkFileInfo{name, &kBatchEntryLayout, &kBatchHeaderLayout};
  if (name == "OVERFLOW.TMP") return WorkFileInfo{name, &kOverflowLayout, nullptr};
  if (name == "CHKBOOK.TMP") return WorkFileInfo{name, &kCheckBookWorkLayout, nullptr};
  if (name == "SFWORK.TMP") return WorkFileInfo{name, &kSingleFundDistributionLayout, nullptr};
  if (name == "EXPRPT.TMP") return WorkFileInfo{name, &kExpenseTotalLayout, nullptr};
  return std::nullopt;
}

std::span<const std::string_view> workFileNames() { return kWorkFileNames; }

std::string_view batchFileName(char cash_account, bool single_fund) {
  if (single_fund) return "FUNDCHKS";
  static constexpr std::string_view names[] = {"CHKFILE.1", "CHKFILE.2", "CHKFILE.3", "CHKFILE.4"};
  // '3' gives index 2 and so CHKFILE.3. A character outside '1' to '4' falls back to CHKFILE.1
  // rather than failing.
  const int index = (cash_account >= '1' && cash_account <= '4') ? cash_account - '1' : 0;
  return names[index];
}

}  // namespace records
