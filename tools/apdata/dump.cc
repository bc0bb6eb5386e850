/*
 * Writes one file of an installation to a stream, as one JSON object a line or as CSV under a
 * header row. Work files are read by record number until a read returns nothing. Record files are
 * walked along one key, GetFirst and then GetNext, with the same data and key strings passed to
 * each call. Records go out as they are read, so an error thrown partway leaves the earlier ones
 * in the stream; the last status and the table's own count decide whether the dump was whole.
 */
#include <ostream>

#include "records/catalogue.h"
#include "store/installation_store.h"
#include "tools/apdata/commands.h"
#include "tools/apdata/open_file.h"
#include "tools/apdata/record_csv.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

void dumpWorkFile(const settings::Installation& inst, const records::WorkFileInfo& info, bool hex,
                  std::ostream& out) {
  const store::WorkFilePlace place = store::workFilePlace(inst, std::string(info.name));
  store::WorkFile f;
  try {
    if (!store::WorkFile::exists(place))
      throw CommandError(std::string(info.name) + ": no such work file in " + inst.workFileDirectory().string());
    f = store::WorkFile::open(place, info.layout->length);
  } catch (const std::system_error& e) {
    throw CommandError(e.what());
  }
  // Record numbers start at 1, and the first number without a record ends the dump without an
  // error.
  for (long n = 1;; ++n) {
    auto record = f.read(n);
    if (!record) break;
    // Only record 1 can have a layout of its own; from record 2 on the general one applies.
    const records::Layout& layout = (n == 1 && info.first_record_layout) ? *info.first_record_layout : *info.layout;
    out << recordToJson(layout, *record, hex).dump() << "\n";
  }
}

}  // namespace

void runDump(const settings::Installation& inst, const std::string& file, int key_number, bool hex,
             Format format, std::ostream& out) {
  if (format == Format::Csv && hex) throw CommandError("--hex is for JSON lines; a CSV dump has no record bytes");
  if (auto work = records::findWorkFile(file)) {
    if (format == Format::Csv) throw CommandError(file + ": a work file is dumped as JSON lines, not CSV");
    if (key_number != 0) throw CommandError(file + ": a work file has no keys; --key does not apply");
    dumpWorkFile(inst, *work, hex, out);
    return;
  }
  auto f = openRecordFile(inst, file);
  const auto& layout = *f->info->layout;
  if (key_number < 0 || key_number >= static_cast<int>(f->handle.spec()->keys.size()))
    throw CommandError(file + ": has no key " + std::to_string(key_number) + " (status 6)");
  std::string data(static_cast<size_t>(layout.length), ' '), key;
  long dumped = 0;
  if (format == Format::Csv) csv::writeRow(out, csvHeader(layout));
  int st = f->handle.call(store::Op::GetFirst, data, key, key_number);
  // The count goes up after the record is written, even when the GetNext beside it fails: one
  // record and then an error gives 1.
  for (; st == 0; st = f->handle.call(store::Op::GetNext, data, key, key_number), ++dumped) {
    if (format == Format::Csv) csv::writeRow(out, recordToCsv(layout, data));
    else out << recordToJson(layout, data, hex).dump() << "\n";
  }
  const std::string after = "; the dump stopped after " + std::to_string(dumped) + " records";
  // An index that lost entries reads as a whole file in order, only shorter: the
  // count of the table itself tells.
  long count = 0;
  // With 3 records dumped and a count of 4, this reports 3 of 4. A count that fails is reported as
  // damage too.
  if (st == store::status::kEndOfFile && (f->handle.countRecords(count) != 0 || count != dumped))
    throw CommandError(file + ": the record store is damaged (status 2): key " + std::to_string(key_number) +
                       " reaches " + std::to_string(dumped) + " of its " + std::to_string(count) + " records");
  if (st == store::status::kIoError)
    throw CommandError(file + ": the record store is damaged or unreadable (status 2)" + after);
  if (st != store::status::kEndOfFile) throw CommandError(file + ": status " + std::to_string(st) + after);
}

}  // namespace apdata
