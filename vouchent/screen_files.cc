/*
 * Opens the entry's record files under fixed file numbers and lets the record routines reach them
 * by kind. ScreenFiles::call turns the kind into its number and passes the data through that
 * file's record buffer, so openEntryFiles must have run first. A single-fund company has no
 * description file open, and the others no company list.
 */
#include "vouchent/screen_files.h"

#include "frame/call.h"
#include "frame/data_files.h"

namespace vouchent {

namespace {

int fileNumber(records::EntryFile file) {
  switch (file) {
    case records::EntryFile::Vouchers: return kVoucherFile;
    case records::EntryFile::Descriptions: return kDescriptionFile;
    case records::EntryFile::Lines: return kLineFile;
    case records::EntryFile::Vendors: return kVendorFile;
    case records::EntryFile::Chart: return kChartFile;
    case records::EntryFile::Companies: return kCompanyFile;
  }
  return kVoucherFile;
}

}  // namespace

void openEntryFiles(frame::ProgramContext& ctx) {
  const bool sf = ctx.SingleFund;
  frame::OpenRecordFile(ctx, kVoucherFile, sf ? "SFINV" : "INVOICE");
  if (!sf) frame::OpenRecordFile(ctx, kDescriptionFile, "INVDESC");
  frame::OpenRecordFile(ctx, kLineFile, sf ? "SFDISTR" : "APDISTR");
  frame::OpenRecordFile(ctx, kVendorFile, "VENDOR");
  frame::OpenRecordFile(ctx, kChartFile, "CHART");
  if (sf) frame::OpenRecordFile(ctx, kCompanyFile, "LORNFILE");
}

int ScreenFiles::call(records::EntryFile file, store::Op op, std::string& data, std::string& key, int key_number) {
  const int n = fileNumber(file);
  frame::FileEntry& f = ctx_.file(n);
  std::string& buffer = f.RecordBuffer;
  const size_t length = buffer.size();
  buffer = data;
  // The buffer keeps its own length: shorter data is padded with blanks and longer data is cut.
  buffer.resize(length, ' ');
  const frame::Status status = frame::CallRecordManager(ctx_, op, n, key, key_number);
  // A failed call leaves the caller's data as it was.
  if (status.ok()) data = buffer.substr(0, data.size());
  return status.code();
}

}  // namespace vouchent
