#include <filesystem>
#include <ostream>

#include "records/catalogue.h"
#include "records/company_layouts.h"
#include "store/handle.h"
#include "tools/apdata/commands.h"

namespace apdata {

namespace {
bool isOneRecordFile(std::string_view name) { return name == "APNAME" || name == "APACCTS" || name == "NAMEGL"; }
}  // namespace

void runInit(const settings::Installation& inst, std::ostream& out) {
  std::error_code ec;
  std::filesystem::create_directories(inst.workFileDirectory(), ec);
  if (ec) throw CommandError("cannot create " + inst.workFileDirectory().string() + ": " + ec.message());
  for (const auto& file : records::recordFiles()) {
    const auto dir = inst.directoryOfRecordFile(file.name);
    std::filesystem::create_directories(dir, ec);
    if (ec) throw CommandError("cannot create " + dir.string() + ": " + ec.message());
    int st = 0;
    auto db = store::Database::open(dir, true, st);
    if (!db) throw CommandError(dir.string() + ": cannot open the record store (status " + std::to_string(st) + ")");
    if (db->describe(std::string(file.name))) continue;  // existing files are left alone
    if ((st = db->createFile(file.fileSpec())) != 0)
      throw CommandError(std::string(file.name) + ": cannot create (status " + std::to_string(st) + ")");
    if (isOneRecordFile(file.name)) {
      store::Handle h;
      std::string record(static_cast<size_t>(file.layout->length), ' '), key;
      record.replace(0, records::kOneRecordKey.size(), records::kOneRecordKey);
      if (h.open(*db, std::string(file.name)) != 0 || (st = h.call(store::Op::Insert, record, key, 0)) != 0)
        throw CommandError(std::string(file.name) + ": cannot write its ONEREC record (status " + std::to_string(st) + ")");
    }
    out << "created " << file.name << " in " << dir.string() << "\n";
  }
}

}  // namespace apdata
