#include <filesystem>
#include <ostream>

#include "records/catalogue.h"
#include "records/company_layouts.h"
#include "store/handle.h"
#include "store/installation_store.h"
#include "store/transaction.h"
#include "tools/apdata/commands.h"

namespace apdata {

namespace {
// Makes one record file and, for a one-record file, its ONEREC record, as one act
// under the store's write lock: another `apdata init` at the same time waits, and
// finds the file whole or not at all. False when the file was there by then.
bool createFile(store::Database& db, const records::RecordFileInfo& file) {
  const std::string name(file.name);
  store::Transaction creation(db);
  int st = creation.status();
  if (st != 0) throw CommandError(name + ": cannot create (status " + std::to_string(st) + ")");
  if (db.describe(name)) return false;
  if ((st = db.createFile(file.fileSpec())) != 0)
    throw CommandError(name + ": cannot create (status " + std::to_string(st) + ")");
  if (records::isOneRecordFile(file.name)) {
    store::Handle h;
    std::string record(static_cast<size_t>(file.layout->length), ' '), key;
    record.replace(0, records::kOneRecordKey.size(), records::kOneRecordKey);
    if ((st = h.open(db, name)) != 0 || (st = h.call(store::Op::Insert, record, key, 0)) != 0)
      throw CommandError(name + ": cannot write its ONEREC record (status " + std::to_string(st) + ")");
  }
  if ((st = creation.commit()) != 0) throw CommandError(name + ": cannot create (status " + std::to_string(st) + ")");
  return true;
}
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
    auto db = store::openStore(inst, dir, true, st);
    if (!db) throw CommandError(dir.string() + ": cannot open the record store (status " + std::to_string(st) + ")");
    if (auto had = db->describe(std::string(file.name))) {
      // An existing file keeps its records; it only gets the keys this version added.
      const store::FileSpec wanted = file.fileSpec();
      if (had->keys.size() >= wanted.keys.size()) continue;
      if ((st = db->addKeys(wanted)) != 0)
        throw CommandError(std::string(file.name) + ": cannot add its new keys (status " + std::to_string(st) + ")");
      out << "added keys to " << file.name << " in " << dir.string() << "\n";
      continue;
    }
    if (!createFile(*db, file)) continue;  // another process made it meanwhile
    out << "created " << file.name << " in " << dir.string() << "\n";
  }
}

}  // namespace apdata
