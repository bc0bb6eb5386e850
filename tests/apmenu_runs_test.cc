// APMENU run from a folder of its own, where no other program is built: every entry
// that starts a program is dimmed, and choosing one says so and starts nothing. And
// a working date and a company chosen at the menu reach the menu itself and every
// program started after, while the settings file stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <vector>

#include "tests/support/case_file.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::Installation;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

std::vector<std::string> rows(const std::string& screen) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  out.resize(25);
  return out;
}

TEST(ApmenuAlone, ProgramsNotBuiltAreDimmedAndSaySoWhenChosen) {
  Installation inst;
  auto env = inst.env();
  auto r = runProcess({(kBin / "apdata").string(), "init"}, "", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = runProcess({(kBin / "apdata").string(), "load", "APNAME", "--replace"},
                      R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY"})" "\n", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path alone = inst.root() / "menu-only";
  fs::create_directories(alone);
  testsupport::copyProgram(kBin, "APMENU", alone);

  // Up from the first entry wraps to the last (16); nine more reach entry 7.
  std::ofstream(inst.root() / "keys.txt") << "1<Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Enter><Esc>";
  env["AP_KEYS"] = (inst.root() / "keys.txt").string();
  env["AP_SCREEN"] = (inst.root() / "screens.txt").string();
  env["AP_SCREEN_ATTRS"] = "1";
  r = runProcess({(alone / "APMENU").string()}, "", env, inst.root());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::string transcript = readFile(inst.root() / "screens.txt");
  const auto screens = testsupport::transcriptScreens(transcript);
  const auto attributes = testsupport::transcriptAttributes(transcript);
  ASSERT_FALSE(screens.empty());
  const auto text = rows(screens.back());
  EXPECT_EQ(text[11], std::string(21, ' ') + "  7  Voucher report");
  EXPECT_EQ(text[24], "VOUCHRPT is not built yet");

  const auto colours = rows(attributes.back());
  const std::string dimmed = std::string(21, 'n') + std::string(36, 'x');
  for (int entry = 1; entry <= 13; ++entry) {
    const std::string expected = entry == 7 ? std::string(21, 'n') + std::string(36, 'r') : dimmed;
    EXPECT_EQ(colours[static_cast<size_t>(4 + entry)], expected) << "entry " << entry;
  }
  for (int entry = 14; entry <= 16; ++entry)
    EXPECT_EQ(colours[static_cast<size_t>(4 + entry)], "") << "entry " << entry << " starts no program and is never dimmed";
}

TEST(ApmenuSession, TheDateAndCompanyChosenReachTheMenuAndThePrograms) {
  Installation inst;
  auto env = inst.env();
  const auto apdata = [&](std::vector<std::string> args, const std::string& input,
                          const std::map<std::string, std::string>& e) {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, e);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  };
  apdata({"init"}, "", env);
  apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY"})" "\n", env);
  apdata({"load", "LORNFILE"},
         R"({"CompanyCode": "ACME", "CompanyTitle": "ACME WIDGET COMPANY"})" "\n"
         R"({"CompanyCode": "BETA", "CompanyTitle": "BETA SUPPLY CORP"})" "\n", env);
  // The administrator's tool makes BETA's files the same way the menu passes values.
  auto beta = env;
  beta["AP_MENU_SETTINGS"] = "company = \"BETA\"";
  apdata({"init"}, "", beta);
  apdata({"load", "APNAME", "--replace"},
         R"({"RecordKey": "ONEREC", "CompanyName": "BETA SUPPLY CORP", "CompanyCity": "TOLEDO"})" "\n", beta);
  const std::string settings_before = readFile(inst.settingsFile());

  // BETA typed in lower case, then July 31, then the company screen of MASTERS.
  std::ofstream(inst.root() / "keys.txt") << "15<Enter>beta<Enter>14<Enter>073189<Enter>3<Enter><Esc><Esc>";
  env["AP_KEYS"] = (inst.root() / "keys.txt").string();
  env["AP_SCREEN"] = (inst.root() / "screens.txt").string();
  const auto r = runProcess({(kBin / "APMENU").string()}, "", env, inst.root());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const auto screens = testsupport::transcriptScreens(readFile(inst.root() / "screens.txt"));
  ASSERT_GE(screens.size(), 3u);
  const auto menu = rows(screens.back());
  EXPECT_EQ(menu[1], std::string(34, ' ') + "07/31/89");
  EXPECT_EQ(menu[2], "Company: BETA  BETA SUPPLY CORP");
  bool company_screen_seen = false;
  for (const auto& screen : screens) {
    const auto text = rows(screen);
    if (text[0].find("Property/Company Information") == std::string::npos) continue;
    company_screen_seen = true;
    EXPECT_EQ(text[1], std::string(34, ' ') + "07/31/89");
    EXPECT_EQ(text[3], "      Company Name: BETA SUPPLY CORP" + std::string(32, '.'));
    EXPECT_EQ(text[5], "      City:         TOLEDO" + std::string(19, '.'));
  }
  EXPECT_TRUE(company_screen_seen) << "MASTERS showed no company screen";
  EXPECT_EQ(readFile(inst.settingsFile()), settings_before);
}

}  // namespace
