/*
 * Loads records from a stream into the store, reading all of the input into memory before the
 * first write. runLoad sends a work file name to loadWorkFile, which creates that file anew; any
 * other name is opened as a record file, and its inserts and updates run inside one transaction.
 * On that path each record keeps the number of its input line or row, so a failure met while
 * writing can still be laid to its place. Input errors surface before the transaction begins and
 * leave nothing to undo.
 */
#include <filesystem>
#include <istream>
#include <system_error>
#include <vector>

#include "store/installation_store.h"

#include "tools/apdata/commands.h"
#include "tools/apdata/json_line.h"
#include "tools/apdata/open_file.h"
#include "tools/apdata/record_csv.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

struct Line {
  int number;  // of the JSON line, or of the CSV row
  std::string record;
};

// The record of JSON line `number`; a field that cannot be written is named with the line.
std::string readRecord(JsonRecordReader& reader, const std::string& text, int number) {
  try {
    return reader.read(text, number);
  } catch (const FieldError& e) {
    throw CommandError("line " + std::to_string(number) + ": field " + e.what());
  }
}

std::vector<Line> readRecords(const records::Layout& layout, std::istream& in) {
  std::vector<Line> lines;
  JsonRecordReader reader(layout);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    // A blank line is skipped but still counted, so the numbers in messages match the input. The
    // set has \r because getline leaves it on a line that ends in CR LF.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    lines.push_back({number, readRecord(reader, text, number)});
  }
  return lines;
}

std::vector<Line> readCsvRecords(const records::Layout& layout, std::istream& in) {
  std::vector<Line> lines;
  try {
    csv::Reader reader(in);
    auto header = reader.next();
    if (!header) throw CommandError("row 1: the header row of field names is missing");
    // The header is taken from the same reader first; the loop then goes on with the data rows.
    const CsvColumns columns = readCsvHeader(layout, *header);
    while (auto row = reader.next())
      lines.push_back({static_cast<int>(row->number), recordFromCsv(layout, columns, *row)});
  } catch (const csv::ParseError& e) {
    throw CommandError(e.what());
  }
  return lines;
}

// A work file is written anew, record 1 first: a check batch file takes its count
// line ({"BatchCount": n}) first and its entries after it.
void loadWorkFile(const settings::Installation& inst, const records::WorkFileInfo& info, std::istream& in) {
  std::vector<std::string> records;
  JsonRecordReader first(info.first_record_layout ? *info.first_record_layout : *info.layout), rest(*info.layout);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    records.push_back(readRecord(records.empty() ? first : rest, text, number));
  }
  const store::WorkFilePlace place = store::workFilePlace(inst, std::string(info.name));
  try {
    std::filesystem::create_directories(inst.workFileDirectory());
    // By now every line has been read, so a bad line throws before the file is created. The record
    // length is that of the main layout, also when the first record has a layout of its own.
    store::WorkFile f = store::WorkFile::create(place, info.layout->length);
    for (size_t i = 0; i < records.size(); ++i) f.write(static_cast<long>(i + 1), records[i]);
    f.close();
  } catch (const std::system_error& e) {
    throw CommandError(std::string(info.name) + ": " + e.what());
  }
}

}  // namespace

void runLoad(const settings::Installation& inst, const std::string& file, bool replace, Format format,
             std::istream& in) {
  if (auto work = records::findWorkFile(file)) {
    if (format == Format::Csv) throw CommandError(file + ": a work file is loaded from JSON lines, not CSV");
    return loadWorkFile(inst, *work, in);
  }
  auto f = openRecordFile(inst, file);
  // Every line is checked before anything is written; the writes are one transaction.
  const auto lines =
      format == Format::Csv ? readCsvRecords(*f->info->layout, in) : readRecords(*f->info->layout, in);
  store::Handle& h = f->handle;
  std::string none;
  if (int st = h.call(store::Op::BeginTransaction, none, none, 0); st != 0)
    throw CommandError(file + ": cannot begin a transaction (status " + std::to_string(st) + ")");
  // Ends the load at one line: it rolls back the writes made before it and then throws, so nothing
  // after a call to it runs.
  auto failLine = [&](const Line& line, const std::string& what) {
    h.call(store::Op::AbortTransaction, none, none, 0);
    throw CommandError((format == Format::Csv ? "row " : "line ") + std::to_string(line.number) + ": " + what +
                       "; nothing was written");
  };
  const store::KeySpec key0 = f->info->fileSpec().keys[0];
  for (const Line& line : lines) {
    // Each call gets buffers of its own; line.record stays unchanged for the key extraction below.
    std::string data = line.record, key;
    int st = h.call(store::Op::Insert, data, key, 0);
    // GetEqual on key 0 makes the stored record the current one, and Update then overwrites it. If
    // key 0 is not found, the clash was on another unique key; the status goes back to duplicate
    // and the load fails even with --replace.
    if (st == store::status::kDuplicateKey && replace) {
      std::string existing(line.record.size(), ' ');
      key = key0.extract(line.record);
      st = h.call(store::Op::GetEqual, existing, key, 0);
      if (st == 0) st = h.call(store::Op::Update, data, key, 0);
      else if (st == store::status::kKeyNotFound) st = store::status::kDuplicateKey;  // another unique key
    }
    if (st == store::status::kDuplicateKey)
      failLine(line, "a record with the same key exists (status 5)" + std::string(replace ? "" : "; use --replace to replace it"));
    if (st != 0) failLine(line, "the record manager returned status " + std::to_string(st));
  }
  if (int st = h.call(store::Op::EndTransaction, none, none, 0); st != 0)
    throw CommandError(file + ": the load could not be committed (status " + std::to_string(st) + "); nothing was written");
}

}  // namespace apdata
