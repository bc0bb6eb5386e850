#include "tools/apdata/open_file.h"

#include <filesystem>

#include "store/installation_store.h"
#include "tools/apdata/commands.h"

namespace apdata {

namespace {

// A record file whose directory is missing: `apdata init` would make an empty
// installation there, which is no fix when the settings point to the wrong folder.
// The message names the folder, the setting it came from and both ways out.
std::string missingDirectory(const settings::Installation& inst, const records::RecordFileInfo& info,
                             const std::filesystem::path& dir) {
  const char drive = info.system_file ? inst.settings().system_drive : inst.driveForGroup(info.group);
  const std::string key = std::string("drives.") + drive, file = inst.settings().file.string();
  const auto root = inst.settings().drives.at(drive);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec))
    return std::string(info.name) + ": the folder " + root.string() + " of drive " + drive + " (" + key + " in " +
           file + ") does not exist: set " + key + " to the folder that holds the data, or run apdata init to make an " +
           "empty installation there";
  return std::string(info.name) + ": the directory " + dir.string() + " does not exist: check " + key +
         ", start_directory and company in " + file + ", or run apdata init to make an empty installation there";
}

}  // namespace

std::unique_ptr<OpenRecordFile> openRecordFile(const settings::Installation& inst, const std::string& name) {
  auto f = std::make_unique<OpenRecordFile>();
  f->info = records::findRecordFile(name);
  if (!f->info) throw CommandError(name + ": not a record file of this system");
  const auto dir = inst.directoryOfRecordFile(name);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) throw CommandError(missingDirectory(inst, *f->info, dir));
  int st = 0;
  f->db = store::openStore(inst, dir, false, st);
  if (st == 0) st = f->handle.open(*f->db, name);
  if (st != 0)
    throw CommandError(name + ": cannot open in " + dir.string() + " (status " + std::to_string(st) +
                       (st == store::status::kFileNotFound ? ", file not found; run apdata init" : "") + ")");
  return f;
}

}  // namespace apdata
