#pragma once
// The demo installation every fuzz run works on: made once with the data tool and
// the demo company's records, then copied afresh for each run. A run may write
// the company directory, the system directory's store, the lock service's folder
// and the printers' files;
// a snapshot before and after tells any other file it wrote or removed.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fuzz {

// Layout of an installation folder (the settings use paths relative to it).
struct InstallationDirs {
  std::filesystem::path root;
  std::filesystem::path settings() const { return root / "apsystem.toml"; }
  std::filesystem::path systemDir() const { return root / "c" / "AP"; }
  std::filesystem::path companyDir() const { return systemDir() / "DEMO"; }
};

// Makes the demo installation in `root` (which must not exist) with `apdata` and
// `demo_data` from `tools`; `records` receives the demo's JSON lines. Throws
// std::runtime_error naming the step that failed.
void makeDemoInstallation(const InstallationDirs& dirs, const std::filesystem::path& tools,
                          const std::filesystem::path& records);

// Replaces `to` with a copy of the installation in `from`.
void copyInstallation(const std::filesystem::path& from, const std::filesystem::path& to);

struct FileState {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;  // path relative to the root

Snapshot takeSnapshot(const std::filesystem::path& root);
// "wrote PATH" / "removed PATH" for each change a program may not make.
std::vector<std::string> forbiddenChanges(const Snapshot& before, const Snapshot& after);

}  // namespace fuzz
