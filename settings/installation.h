#pragma once
// Where things live on the host: the DOS drives of the settings stand for host
// folders, so "C:\AP\ACME" names drives.C + "/AP/ACME". The system directory is the
// system drive + the start directory; a company directory is the group's drive +
// the start directory + "\" + the company code.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace settings {

class Installation {
 public:
  explicit Installation(const Settings& s) : settings_(s) {}

  const Settings& settings() const { return settings_; }
  // The company code with trailing blanks removed.
  std::string company() const;
  char driveForGroup(int group) const;
  // The host folder of a drive-qualified DOS path, or nothing when the drive is not
  // configured or a part of the path is not a plain DOS name ("..", "/" and the
  // like never reach the host).
  std::optional<std::filesystem::path> hostPath(char drive, std::string_view dos_path) const;
  std::filesystem::path systemDirectory() const;
  std::filesystem::path companyDirectory(int group) const;
  // The directory of a record file: the system directory for system files, the
  // company directory of its group otherwise.
  std::filesystem::path directoryOfRecordFile(std::string_view name) const;
  std::filesystem::path workFileDirectory() const { return companyDirectory(0); }

 private:
  const Settings& settings_;
};

}  // namespace settings
