#pragma once
// The voucher entry's record files in the program's file table, reached through the
// frame's record-manager call: a status the call policy does not return ends the
// program on the record-manager error screen, as in every program.

#include "frame/context.h"
#include "records/voucher_entry.h"

namespace vouchent {

inline constexpr int kVoucherFile = 1, kDescriptionFile = 2, kLineFile = 3, kVendorFile = 4, kChartFile = 6,
                     kCompanyFile = 7;

// Opens the company's voucher, description and line files, VENDOR, CHART and the
// company list.
void openEntryFiles(frame::ProgramContext& ctx);

class ScreenFiles : public records::EntryFiles {
 public:
  explicit ScreenFiles(frame::ProgramContext& ctx) : ctx_(ctx) {}
  int call(records::EntryFile file, store::Op op, std::string& data, std::string& key, int key_number) override;

 private:
  frame::ProgramContext& ctx_;
};

}  // namespace vouchent
