#include "apmenu/company_check.h"

#include <filesystem>
#include <set>

#include "frame/call.h"
#include "frame/data_files.h"
#include "records/catalogue.h"
#include "settings/installation.h"

namespace apmenu {

namespace {

constexpr int kCompanyListFile = 2;  // file 1 is the company record's, used and closed by its loader

bool inCompanyList(frame::ProgramContext& ctx, const std::string& code) {
  frame::OpenRecordFile(ctx, kCompanyListFile, "LORNFILE");
  std::string key = code;
  key.resize(6, ' ');
  const bool found = frame::CallRecordManager(ctx, store::Op::GetEqual, kCompanyListFile, key, 0).ok();
  frame::CloseDataFile(ctx, kCompanyListFile);
  return found;
}

// The company directory of the first file group whose drive lacks it, as a DOS path.
std::optional<std::string> missingDirectory(const frame::ProgramContext& ctx, const std::string& code) {
  settings::Settings other = ctx.settings;
  other.company = code;
  const settings::Installation installation(other);
  std::set<int> groups = {0};  // the work files
  for (const auto& f : records::recordFiles())
    if (!f.system_file) groups.insert(f.group);
  for (int g : groups) {
    std::error_code ec;
    if (!std::filesystem::is_directory(installation.companyDirectory(g), ec))
      return std::string(1, installation.driveForGroup(g)) + ":" + other.start_directory + "\\" + code;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> companyRefusal(frame::ProgramContext& ctx, const std::string& code) {
  if (!inCompanyList(ctx, code)) return "Company " + code + " is not in the company list";
  if (auto dir = missingDirectory(ctx, code)) return "Company " + code + " has no directory " + *dir;
  return std::nullopt;
}

}  // namespace apmenu
