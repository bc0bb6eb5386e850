#include "masters/setup_screens.h"

#include "forms/form.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/keyboard.h"
#include "frame/report/print_using.h"
#include "frame/screen_text.h"
#include "masters/forms.h"
#include "records/company_layouts.h"

namespace masters {

namespace {

using store::Op;
namespace cf = company_field;
constexpr int kFile = 1;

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

}  // namespace

void runAccountSetupScreen(frame::ProgramContext& ctx) {
  forms::Form form(ctx, accountSetupForm(ctx.SingleFund));
  editOneRecord(ctx, form, "APACCTS");
}

void runCompanyScreen(frame::ProgramContext& ctx) {
  forms::Form* self = nullptr;
  auto limit = [&](int n) { showAgingLimit(ctx, *self, n); };
  forms::Form form(ctx, companyForm(), {.fieldEntered = limit, .valueShown = limit});
  self = &form;
  editOneRecord(ctx, form, "APNAME");
}

}  // namespace masters
