// What a program loads when it starts: the libraries of the engine its settings
// name and nothing of the other engine or of the PDF printer, which loads only
// when a report goes to it, even on an installation that has a PDF printer. And
// every program holds what each module takes from it (the module has no copy of
// the store or the frame of its own), so either loads into any of them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/env/testenv.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Installation;
using testsupport::readFile;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

// The file names of the shared objects the dynamic loader started in a run, from
// its LD_DEBUG=libs log ("calling init: /usr/lib/.../libpq.so.5").
std::vector<std::string> objectsStarted(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::istringstream log(readFile(entry.path()));
    for (std::string line; std::getline(log, line);)
      if (auto at = line.find("calling init: "); at != std::string::npos)
        names.push_back(fs::path(line.substr(at + 14)).filename().string());
  }
  return names;
}

bool started(const std::vector<std::string>& objects, const std::string& prefix) {
  for (const auto& name : objects)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(ProgramStart, LoadsTheLibrariesOfItsEngineAloneAndNoPdfPrinter) {
  Installation inst("ACME", "[printer.1]\ntype = \"pdf\"\ndevice = \"pdf\"\n");
  auto env = inst.env();
  auto r = runProcess({(kBin / "apdata").string(), "init"}, "", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = runProcess({(kBin / "apdata").string(), "load", "APNAME", "--replace"},
                 R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY"})" "\n", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // No keys: the program starts, opens its files, and ends at its first question.
  std::ofstream(inst.root() / "keys.txt") << "";
  const fs::path log = inst.root() / "loader";
  fs::create_directories(log);
  env["AP_KEYS"] = (inst.root() / "keys.txt").string();
  env["LD_DEBUG"] = "libs";
  env["LD_DEBUG_OUTPUT"] = (log / "run").string();
  r = runProcess({(kBin / "PROFILE").string()}, "", env, inst.root());
  ASSERT_EQ(r.exit_code, 3) << r.err;

  const auto objects = objectsStarted(log);
  ASSERT_TRUE(started(objects, "libsqlite3.so")) << "the log shows no library the program needs";
  const bool on_server = testenv::onPostgres();
  EXPECT_EQ(started(objects, "ap_postgresql.so"), on_server);
  EXPECT_EQ(started(objects, "libpq.so"), on_server);
  for (const char* pdf : {"ap_pdf.so", "libcairo.so", "libfreetype.so", "libfontconfig.so", "libpixman-1.so"})
    EXPECT_FALSE(started(objects, pdf)) << pdf;
}

TEST(ProgramStart, EachModuleLoadsIntoEveryProgramThatMayAskForIt) {
  const fs::path modules = kBin.parent_path() / "lib" / "accounts-payable";
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  // The module comes before the sanitizer's runtime in the list of a preload.
  asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
  const std::vector<std::string> programs = {"AGING",  "APMENU", "CHKVOID",  "DISTRPT", "GLPOST",   "MASTERS",
                                             "PAYLOG", "PAYRUN", "PRESELCT", "PROFILE", "VOUCHENT", "VOUCHRPT"};
  struct Case {
    const char* module;
    std::vector<std::string> programs;
  };
  std::vector<std::string> with_apdata = programs;
  with_apdata.push_back("apdata");  // opens stores, prints nothing
  for (const Case& c : {Case{"ap_postgresql.so", with_apdata}, Case{"ap_pdf.so", programs}})
    for (const auto& program : c.programs) {
      // Every symbol bound at load: one the program lacks ends it before main.
      const auto r = runProcess({(kBin / program).string()}, "",
                                {{"LD_PRELOAD", (modules / c.module).string()},
                                 {"LD_BIND_NOW", "1"},
                                 {"ASAN_OPTIONS", asan},
                                 {"AP_SYSTEM", "/nonexistent/apsystem.toml"}});
      EXPECT_NE(r.exit_code, 127) << c.module << " in " << program << ": " << r.err;
      EXPECT_EQ(r.err.find("undefined symbol"), std::string::npos) << c.module << " in " << program << ": " << r.err;
    }
}

}  // namespace
