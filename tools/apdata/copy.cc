// Copies an installation into this one, all or nothing. Nothing is written until
// everything is checked: the source's stores open and its work files read whole, the
// target's files empty (or --replace) and of the same shape. Then every target store
// gets its files in one transaction of its own, all of them held open together, and
// the work files are written beside their names; any failure up to here (a source
// file that cannot be read whole, a full disk) rolls every transaction back and
// removes the files beside, so the target is as it was. Only then are the stores
// committed one after the other and the work files renamed into place: a crash in
// that last moment can leave a part, which a second copy with --replace makes whole.


#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <system_error>

#include "records/catalogue.h"
#include "records/company_layouts.h"
#include "store/handle.h"
#include "store/installation_store.h"
#include "store/work_file.h"
#include "tools/apdata/commands.h"
#include "tools/apdata/insertion_order.h"

namespace apdata {

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 36;

std::string statusText(int st) { return "(status " + std::to_string(st) + ")"; }

// The directories of an installation, the system directory first, then each
// group's company directory once.
std::vector<fs::path> directories(const settings::Installation& inst) {
  std::vector<fs::path> dirs = {inst.systemDirectory()};
  for (int group = 0; group < kGroups; ++group) {
    const fs::path dir = inst.companyDirectory(group);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  return dirs;
}

bool sameStore(const store::Location& a, const store::Location& b) {
  if (a.engine != b.engine) return false;
  if (a.engine == store::kServerEngine) return a.conninfo == b.conninfo && a.dos_directory == b.dos_directory;
  std::error_code ec;
  return fs::equivalent(a.directory, b.directory, ec);
}

struct SourceFile {
  store::Database* db;
  store::FileSpec spec;
};

struct TargetStore {
  fs::path directory;
  std::unique_ptr<store::Database> db;  // opened in the write phase
  std::vector<SourceFile> files;
};

struct WorkFileCopy {
  store::WorkFilePlace target;
  int record_length;
  std::optional<std::vector<std::string>> records;  // nothing: the source has none
  std::optional<store::WorkFileReplacement> pending;  // written beside, not yet in place
};

// The directory of the target that takes file `name` of a source directory: where
// the programs look for it, and a file of no program's where the source kept it,
// in the system directory or the company's.
fs::path targetDirectory(const settings::Installation& target, const std::string& name, bool from_system) {
  if (records::findRecordFile(name) || records::isSystemFileName(name)) return target.directoryOfRecordFile(name);
  return from_system ? target.systemDirectory() : target.workFileDirectory();
}

// A directory that has no store yet. On a server the store lies apart from the
// host folder, which need not exist on this workstation.
bool noStoreThere(const settings::Installation& inst, const fs::path& dir) {
  return store::storeLocation(inst, dir).engine == store::kEmbeddedEngine && !fs::is_directory(dir);
}

bool sameShape(const store::FileSpec& a, const store::FileSpec& b) {
  return a.record_length == b.record_length && store::encodeKeys(a.keys) == store::encodeKeys(b.keys);
}

// True when the file holds records of its own: a one-record file holds the blank
// ONEREC record that `apdata init` gives it from the start, which is no one's data.
bool holdsRecords(store::Handle& h, const std::string& name, long count) {
  if (count != 1 || !records::isOneRecordFile(name)) return count > 0;
  std::string data(static_cast<size_t>(h.spec()->record_length), ' '), key;
  if (h.call(store::Op::GetFirst, data, key, 0) != 0) return true;
  std::string blank(data.size(), ' ');
  blank.replace(0, records::kOneRecordKey.size(), records::kOneRecordKey);
  return data != blank;
}

// The files of the target that hold records, and those of another shape than the
// source's; throws CommandError for the first that stops the copy.
void checkTarget(const settings::Installation& target, std::map<fs::path, TargetStore>& stores, bool replace) {
  for (auto& [dir, ts] : stores) {
    if (noStoreThere(target, dir)) continue;
    int st = 0;
    auto db = store::openStore(target, dir, false, st);
    if (st == store::status::kFileNotFound) continue;  // no store there yet
    if (!db) throw CommandError(dir.string() + ": cannot open the target's record store " + statusText(st));
    for (const std::string& name : db->fileNames()) {
      if (!replace) {
        store::Handle h;
        long count = 0;
        if ((st = h.open(*db, name)) != 0 || (st = h.countRecords(count)) != 0)
          throw CommandError(name + ": cannot read the target's file in " + dir.string() + " " + statusText(st));
        if (holdsRecords(h, name, count))
          throw CommandError("the target already holds records (" + name + " in " + dir.string() +
                             "); use --replace to replace them");
      }
      for (const SourceFile& f : ts.files)
        if (f.spec.name == name && !sameShape(*db->describe(name), f.spec))
          throw CommandError(name + ": the target's file in " + dir.string() +
                             " has other keys or another record length than the source's; nothing was written");
    }
  }
}

// Empties a file of the target, inside its store's open transaction.
void empty(store::Handle& h, const std::string& name) {
  std::string data(static_cast<size_t>(h.spec()->record_length), ' '), key;
  int st = 0;
  while ((st = h.call(store::Op::GetFirst, data, key, 0)) == 0)
    if ((st = h.call(store::Op::Delete, data, key, 0)) != 0) break;
  if (st != store::status::kEndOfFile) throw CommandError(name + ": cannot empty the target's file " + statusText(st));
}

void writeFiles(TargetStore& ts, bool replace) {
  store::Database& db = *ts.db;
  std::set<std::string> copied;
  for (const SourceFile& f : ts.files) {
    const std::string& name = f.spec.name;
    if (!db.describe(name)) {
      if (int st = db.createFile(f.spec); st != 0) throw CommandError(name + ": cannot create in the target " + statusText(st));
    }
    store::Handle from, to;
    if (int st = from.open(*f.db, name); st != 0) throw CommandError(name + ": cannot open in the source " + statusText(st));
    const std::vector<std::string> recs = readInInsertionOrder(from, name);
    if (int st = to.open(db, name); st != 0) throw CommandError(name + ": cannot open in the target " + statusText(st));
    empty(to, name);  // with no --replace, of a blank ONEREC record at most
    for (const std::string& record : recs) {
      std::string data = record, key;
      if (int st = to.call(store::Op::Insert, data, key, 0); st != 0)
        throw CommandError(name + ": cannot write a record to the target " + statusText(st));
    }
    copied.insert(name);
  }
  // A file of the target that the source lacks keeps no records of before.
  if (replace)
    for (const std::string& name : db.fileNames())
      if (!copied.count(name)) {
        store::Handle h;
        if (int st = h.open(db, name); st != 0) throw CommandError(name + ": cannot open in the target " + statusText(st));
        empty(h, name);
      }
}

std::vector<WorkFileCopy> readWorkFiles(const settings::Installation& source, const settings::Installation& target) {
  std::vector<WorkFileCopy> copies;
  for (std::string_view name : records::workFileNames()) {
    const auto info = *records::findWorkFile(name);
    WorkFileCopy c{store::workFilePlace(target, std::string(name)), info.layout->length, std::nullopt, std::nullopt};
    const store::WorkFilePlace from = store::workFilePlace(source, std::string(name));
    try {
      if (store::WorkFile::exists(from)) {
        const store::WorkFile f = store::WorkFile::open(from, info.layout->length);
        c.records.emplace();
        for (long n = 1; auto record = f.read(n); ++n) c.records->push_back(*record);
      }
    } catch (const std::system_error& e) {
      throw CommandError(std::string(name) + ": cannot read the source's work file: " + e.what());
    }
    copies.push_back(std::move(c));
  }
  return copies;
}

// The source's work file beside the target's, or the target's marked to go when the
// source has none; neither in place yet.
void writeBeside(WorkFileCopy& c) {
  try {
    if (c.records)
      c.pending.emplace(c.target, c.record_length, *c.records);
    else
      c.pending.emplace(store::WorkFileReplacement::removal(c.target));
  } catch (const std::system_error& e) {
    throw CommandError(c.target.name + ": cannot write the target's work file: " + e.what());
  }
}

}  // namespace

void runCopy(const settings::Installation& target, const settings::Installation& source, bool replace,
             std::ostream& out) {
  // The source: every store of every directory, each file with its shape.
  const auto source_dirs = directories(source);
  std::vector<std::unique_ptr<store::Database>> source_dbs;
  std::map<fs::path, TargetStore> stores;
  std::set<std::pair<fs::path, std::string>> taken;
  for (size_t i = 0; i < source_dirs.size(); ++i) {
    for (const fs::path& tdir : directories(target))
      if (sameStore(store::storeLocation(source, source_dirs[i]), store::storeLocation(target, tdir)))
        throw CommandError("the source and the target are the same store (" + tdir.string() + "); nothing was written");
    if (noStoreThere(source, source_dirs[i])) continue;
    int st = 0;
    auto db = store::openStore(source, source_dirs[i], false, st);
    if (st == store::status::kFileNotFound) continue;
    if (!db) throw CommandError(source_dirs[i].string() + ": cannot open the source's record store " + statusText(st));
    for (const std::string& name : db->fileNames()) {
      const fs::path tdir = targetDirectory(target, name, i == 0);
      if (!taken.insert({tdir, name}).second)
        throw CommandError(name + ": the source has it in two directories that are one in the target; nothing was written");
      auto spec = db->describe(name);
      stores[tdir].directory = tdir;
      stores[tdir].files.push_back({db.get(), *spec});
    }
    source_dbs.push_back(std::move(db));
  }
  std::vector<WorkFileCopy> work = readWorkFiles(source, target);
  // Target directories that get no file still lose their records under --replace.
  for (const fs::path& tdir : directories(target)) stores[tdir].directory = tdir;
  checkTarget(target, stores, replace);

  // Everything written, nothing committed.
  auto undo = [&] {
    for (auto& [dir, ts] : stores)
      if (ts.db && ts.db->inTransaction()) ts.db->abortTransaction();
    for (WorkFileCopy& c : work)
      if (c.pending) c.pending->abandon();
  };
  try {
    for (auto& [dir, ts] : stores) {
      std::error_code ec;
      fs::create_directories(dir, ec);
      if (ec) throw CommandError("cannot create " + dir.string() + ": " + ec.message());
      int st = 0;
      ts.db = store::openStore(target, dir, true, st);
      if (!ts.db) throw CommandError(dir.string() + ": cannot open the target's record store " + statusText(st));
      if ((st = ts.db->beginTransaction()) != 0)
        throw CommandError(dir.string() + ": cannot begin a transaction " + statusText(st));
      writeFiles(ts, replace);
    }
    fs::create_directories(target.workFileDirectory());
    for (WorkFileCopy& c : work) writeBeside(c);
  } catch (const CommandError& e) {
    undo();
    throw CommandError(std::string(e.what()) + "; nothing was written");
  } catch (const std::exception& e) {
    undo();
    throw CommandError(std::string(e.what()) + "; nothing was written");
  }

  // Committed one store after another: a failure here names what is in place.
  std::string committed;
  for (auto& [dir, ts] : stores) {
    if (int st = ts.db->endTransaction(); st != 0) {
      undo();
      throw CommandError(dir.string() + ": the copy could not be committed " + statusText(st) +
                         (committed.empty() ? "; nothing was written"
                                            : "; " + committed + " already hold the copy: run it again with --replace"));
    }
    committed += (committed.empty() ? "" : ", ") + dir.string();
  }
  try {
    for (WorkFileCopy& c : work) c.pending->putInPlace();
  } catch (const std::exception& e) {
    throw CommandError(std::string("the record files are copied but a work file could not be put in place (") +
                       e.what() + "): run the copy again with --replace");
  }
  for (const auto& [dir, ts] : stores)
    out << "copied " << ts.files.size() << " record files into " << dir.string() << "\n";
}

}  // namespace apdata
