/*
 * Turns the choice of one record file or the whole installation into a list of stores, runs the
 * integrity check on each and prints what it finds. Damage adds up across the stores, so a damaged
 * one does not keep the later ones from being checked. A check that throws ends the command with
 * CommandError instead.
 */
#include <ostream>
#include <set>

#include "records/catalogue.h"
#include "store/installation_store.h"
#include "store/integrity_check.h"
#include "store/layout.h"
#include "store/sqlite_database.h"
#include "tools/apdata/commands.h"

namespace apdata {

namespace {

// "RECORDS.DB of DIR: FILE: key 1: record "000100" (row 1): what", the empty parts left out.
std::string damageLine(const std::filesystem::path& database, const store::Damage& d) {
  std::string line = database.string();
  for (const std::string* part : {&d.file, &d.where, &d.record, &d.what})
    if (!part->empty()) line += ": " + *part;
  return line;
}

}  // namespace

bool runCheck(const settings::Installation& inst, const std::string& file, std::ostream& out) {
  // Each store to check, with the one file to check in it (empty: all of them).
  std::vector<std::pair<std::filesystem::path, std::string>> stores;
  if (!file.empty()) {
    if (!records::findRecordFile(file)) throw CommandError(file + ": not a record file of this system");
    stores.emplace_back(inst.directoryOfRecordFile(file), file);
  } else {
    std::set<std::filesystem::path> seen;
    for (const auto& info : records::recordFiles()) {
      const auto dir = inst.directoryOfRecordFile(info.name);
      // Record files can share a directory, and a directory listed twice would have its damage
      // printed and its files counted twice.
      if (seen.insert(dir).second) stores.emplace_back(dir, "");
    }
  }
  size_t damages = 0, files = 0;
  for (const auto& [dir, only] : stores) {
    store::IntegrityReport report;
    try {
      report = store::checkIntegrity(store::storeLocation(inst, dir), only);
    } catch (const std::exception& e) {
      // Stops at this store; lines already written for earlier ones stay in the output.
      throw CommandError(e.what());
    }
    const std::filesystem::path database = report.store;
    // Only a notice: it adds nothing to the damage count, so the result can still be true.
    if (!report.copies_have_checksums)
      out << database.string() << ": layout " << report.layout_version
          << ", whose copies carry no checksums yet: the next program to open it adds them\n";
    for (const store::Damage& d : report.damages) out << damageLine(database, d) << "\n";
    damages += report.damages.size();
    files += report.files.size();
  }
  if (damages != 0) return false;
  // 1 gives "1 store", 0 and 2 give "0 stores" and "2 stores".
  auto counted = [](size_t n, const std::string& what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  out << "whole: " << counted(files, "record file") << " in " << counted(stores.size(), "store") << "\n";
  return true;
}

}  // namespace apdata
