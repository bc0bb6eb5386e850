// What a program loads when it starts: the libraries of the engine its settings
// name and nothing of the other engine or of the PDF printer, which loads only
// when a report goes to it, even on an installation that has a PDF printer.

#include <gtest/gtest.h>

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

}  // namespace
