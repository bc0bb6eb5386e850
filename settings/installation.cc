/*
 * Turns drive letters, DOS paths and record file names into host folders. The directory methods
 * build a DOS path from the settings and pass it to hostPath, which replaces the drive by its
 * configured folder and checks each part of the path. If hostPath refuses such a path they throw
 * logic_error, because the settings were checked beforehand.
 */
#include "settings/installation.h"

#include <stdexcept>

#include "records/catalogue.h"

namespace settings {

std::string Installation::company() const {
  std::string c = settings_.company;
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

char Installation::driveForGroup(int group) const {
  // A group outside 0 to 35 has no entry in group_drives and falls back to the system drive.
  if (group < 0 || group > 35) return settings_.system_drive;
  return settings_.group_drives[static_cast<size_t>(group)];
}

std::optional<std::filesystem::path> Installation::hostPath(char drive, std::string_view dos_path) const {
  auto it = settings_.drives.find(drive);
  if (it == settings_.drives.end()) return std::nullopt;
  std::filesystem::path p = it->second;
  while (!dos_path.empty()) {
    // Skips leading and doubled separators, such as the two that arise when a start directory of
    // "\" is joined to "\ACME".
    if (dos_path.front() == '\\') {
      dos_path.remove_prefix(1);
      continue;
    }
    const size_t cut = dos_path.find('\\');
    std::string_view part = dos_path.substr(0, cut);
    // A file name may carry an extension ("CHKFILE.1", "REPORT.OUT").
    const size_t dot = part.find('.');
    // In "CHKFILE.1" the dot is at 7, which leaves 9 - 7 - 1 = 1 character of extension. In ".."
    // the part before the dot is empty, and isPlainDosName refuses that.
    const bool ok = dot == std::string_view::npos
                        ? isPlainDosName(part)
                        : isPlainDosName(part.substr(0, dot)) && part.size() - dot - 1 <= 3 &&
                              (part.size() == dot + 1 || isPlainDosName(part.substr(dot + 1)));
    if (!ok) return std::nullopt;
    p /= std::string(part);
    if (cut == std::string_view::npos) break;
    dos_path.remove_prefix(cut + 1);
  }
  return p;
}

std::filesystem::path Installation::systemDirectory() const {
  auto p = hostPath(settings_.system_drive, settings_.start_directory);
  if (!p) throw std::logic_error("the start directory was validated with the settings");
  return *p;
}

std::filesystem::path Installation::companyDirectory(int group) const {
  auto p = hostPath(driveForGroup(group), settings_.start_directory + "\\" + company());
  if (!p) throw std::logic_error("the company directory was validated with the settings");
  return *p;
}

std::filesystem::path Installation::directoryOfRecordFile(std::string_view name) const {
  if (records::isSystemFileName(name)) return systemDirectory();
  const records::RecordFileInfo* info = records::findRecordFile(name);
  // A name the catalogue does not know goes to the directory of group 0, where the work files are.
  return companyDirectory(info ? info->group : 0);
}

}  // namespace settings
