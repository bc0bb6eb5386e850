#include "masters/setup_screens.h"

#include <optional>
#include <string>
#include <utility>

#include "forms/form.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/keyboard.h"
#include "frame/report/print_using.h"
#include "frame/screen_text.h"
#include "masters/chart_of_accounts.h"
#include "masters/field_checks.h"
#include "masters/forms.h"
#include "records/company_layouts.h"

namespace masters {

namespace {

using store::Op;
namespace af = account_field;
namespace cf = company_field;
constexpr int kFile = 1, kChartFile = 3;

using SaveRefusal = std::optional<std::pair<int, std::string>>;

void editOneRecord(frame::ProgramContext& ctx, forms::Form& form, const std::string& file_name) {
  frame::FileEntry& f = ctx.file(kFile);
  f.FileName = file_name;
  f.RecordLength = 255;
  frame::OpenDataFile(ctx, kFile, frame::DriveForGroup(ctx, form.definition().file_group));
  form.draw();
  std::string key(records::kOneRecordKey);
  if (const frame::Status status = frame::CallRecordManager(ctx, Op::GetEqual, kFile, key, 0); !status.ok())
    frame::ShowRecordManagerError(ctx, status, kFile);
  form.recordToValues(std::string_view(f.RecordBuffer).substr(records::kOneRecordKey.size()));
  form.showValues();
  // A pass on a one-record form ends only with F10 or Esc.
  if (form.edit() == frame::key::kEsc) return;
  form.imageToValues();
  std::string record = std::string(records::kOneRecordKey) + form.valuesToRecord();
  record.resize(255, ' ');
  f.RecordBuffer = record;
  key = records::kOneRecordKey;
  if (const frame::Status status = frame::CallRecordManager(ctx, Op::Update, kFile, key, 0); !status.ok())
    frame::ShowRecordManagerError(ctx, status, kFile);
}

// The derived limits of the aging periods beside the "Thru" fields: the next
// period's "From" and the "Over" line; a "Thru" that is no number counts as 0.
void showAgingLimit(frame::ProgramContext& ctx, const forms::Form& form, int n) {
  auto thru = [&](int field) { return forms::numberFromText(form.text(field)); };
  auto three = [](double v) { return frame::printUsing("###", {v}); };
  if (n == cf::kPeriod2Thru) frame::PrintAt(ctx.screen(), 14, 22, three(thru(cf::kPeriod1Thru) + 1));
  if (n == cf::kPeriod3Thru) frame::PrintAt(ctx.screen(), 15, 22, three(thru(cf::kPeriod2Thru) + 1));
  if (n == cf::kJobCost) frame::PrintAt(ctx.screen(), 16, 17, "Over " + three(thru(cf::kPeriod3Thru)));
}

// The set-up accounts go into journal entries and check-book look-ups: digits, and
// accounts of the chart when the company keeps one. An account is checked when its
// account or its sub-account was edited.
std::optional<std::string> accountRefusal(const forms::Form& form, ChartOfAccounts& chart, int n) {
  const int k = (n + 2) / 3;
  if (n == af::account(k) && form.edited(n)) return chart.checkAccount(form.text(n));
  if (n == af::sub(k) && (form.edited(n) || form.edited(af::account(k))))
    return chart.checkPair(form.text(af::account(k)), form.text(n));
  return std::nullopt;
}

SaveRefusal accountsSaveRefusal(const forms::Form& form, ChartOfAccounts& chart) {
  for (int k = 1; k <= af::kRows; ++k) {
    if (!form.edited(af::account(k)) && !form.edited(af::sub(k))) continue;
    if (auto why = chart.checkPair(form.text(af::account(k)), form.text(af::sub(k))))
      return std::pair(af::sub(k), *why);
  }
  return std::nullopt;
}

// The Thru of the period before field n's, when it holds a whole number.
std::optional<long> previousThru(const forms::Form& form, int n) {
  if (n == cf::kPeriod1Thru) return std::nullopt;
  return wholeDays(form.text(n - 1));
}

std::optional<std::string> companyRefusal(const forms::Form& form, int n) {
  if (!form.edited(n)) return std::nullopt;
  switch (n) {
    case cf::kZip: return checkZip(form.text(n));
    case cf::kPhoneArea: case cf::kPhoneArea + 1: case cf::kPhoneNumber: return checkPhonePart(form.text(n));
    case cf::kPeriod1Thru: case cf::kPeriod2Thru: case cf::kPeriod3Thru:
      return checkAgingThru(form.text(n), previousThru(form, n));
    case cf::kJobCost: case cf::kHistory: case cf::kPayrollStub: return checkYesNo(form.text(n));
    default: return std::nullopt;
  }
}

// Once one of them is edited, the three Thru fields rise from one to the next.
SaveRefusal companySaveRefusal(const forms::Form& form) {
  const int first = cf::kPeriod1Thru, last = cf::kPeriod3Thru;
  bool edited = false;
  for (int n = first; n <= last; ++n) edited = edited || form.edited(n);
  if (!edited) return std::nullopt;
  for (int n = first; n <= last; ++n)
    if (auto why = checkAgingThru(form.text(n), previousThru(form, n))) return std::pair(n, *why);
  return std::nullopt;
}

}  // namespace

void runAccountSetupScreen(frame::ProgramContext& ctx) {
  ChartOfAccounts chart(ctx, kChartFile);
  forms::Form* self = nullptr;
  forms::Form form(ctx, accountSetupForm(ctx.SingleFund),
                   {.refusal = [&](int n) { return accountRefusal(*self, chart, n); },
                    .saveRefusal = [&] { return accountsSaveRefusal(*self, chart); }});
  self = &form;
  editOneRecord(ctx, form, "APACCTS");
}

void runCompanyScreen(frame::ProgramContext& ctx) {
  forms::Form* self = nullptr;
  auto limit = [&](int n) { showAgingLimit(ctx, *self, n); };
  forms::Form form(ctx, companyForm(),
                   {.fieldEntered = limit,
                    .valueShown = limit,
                    .refusal = [&](int n) { return companyRefusal(*self, n); },
                    .saveRefusal = [&] { return companySaveRefusal(*self); }});
  self = &form;
  editOneRecord(ctx, form, "APNAME");
}

}  // namespace masters
