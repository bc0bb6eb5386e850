#pragma once
// Runs a program as the operator or an administrator's script would: with its own
// environment, text on standard input, and standard output, standard error and
// the exit status collected.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& env = {},
                         const std::filesystem::path& cwd = {});

// Copies program `name` of the build's `bin` folder into `folder`, with the modules
// it may load beside it (../lib/accounts-payable), as an installation keeps them.
void copyProgram(const std::filesystem::path& bin, const std::string& name, const std::filesystem::path& folder,
                 const std::string& as = "");

// The whole of a file, byte for byte; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A small installation in a temporary folder: a settings file with drive C, the
// company of the caller's choice and the record store of the test run (a fresh
// database of its cluster when the run is on PostgreSQL).
class Installation {
 public:
  explicit Installation(const std::string& company = "ACME", const std::string& extra = "");
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path settingsFile() const { return root_ / "apsystem.toml"; }
  std::filesystem::path companyDir() const { return root_ / "c" / "AP" / company_; }
  std::filesystem::path systemDir() const { return root_ / "c" / "AP"; }
  std::map<std::string, std::string> env() const { return {{"AP_SYSTEM", settingsFile().string()}}; }
  // The [store] table of the settings file ("" on SQLite), for a test that writes
  // the file anew; and the connection string of its database ("" on SQLite).
  const std::string& storeSettings() const { return store_settings_; }
  const std::string& conninfo() const { return conninfo_; }

  // Keeps every drive's files (and the store's database, on PostgreSQL) as they are
  // now, and brings them back, so one set-up serves each run of a walk over write
  // points.
  void keepDrives() const;
  void restoreDrives() const;
  // Makes every drive (and the store's database) a copy of `other`'s, so one set-up
  // serves several tests of the same company.
  void copyDrivesFrom(const Installation& other) const;

 private:
  std::filesystem::path root_;
  std::string company_;
  std::string conninfo_;
  std::string store_settings_;
};

}  // namespace testsupport
