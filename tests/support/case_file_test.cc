/*
 * Checks readCaseFile on small cases and fixtures written under an Installation's root: first how
 * included sections merge with the case's own, then the inputs that must be refused.
 */
#include "tests/support/case_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/process.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

class CaseFileTest : public ::testing::Test {
 protected:
  // Creates the parent folder first, since an ofstream does not make the fixtures folder itself.
  // The temporary stream closes at the end of the statement, so a read that follows sees the whole
  // text.
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((inst_.root() / relative).parent_path());
    std::ofstream(inst_.root() / relative) << text;
  }
  CaseFile read(const std::string& name) { return readCaseFile((inst_.root() / name).string()); }
  Installation inst_;
};

TEST_F(CaseFileTest, AnIncludedFixtureGivesItsSectionsInPlaceAndLoadsRunInOrder) {
  write("fixtures/company.fixture",
        "# comment before the first section\n=== settings\ncheckbook_link = true\n"
        "=== load APNAME\n{\"RecordKey\": \"ONEREC\"}\n=== include vendors\n");
  write("fixtures/vendors.fixture", "=== load VENDOR\n{\"VendorKey\": \"00100\"}\n");
  // The include stands between the keys and the case's own VENDOR load, so the loads must come out
  // as APNAME, 00100 from the nested fixture, then 00200.
  write("one.case",
        "A case.\n=== keys\n1<Enter>\n=== include company\n=== load VENDOR\n{\"VendorKey\": \"00200\"}\n"
        "=== settings\ntime = \"10:00:00\"\n=== run PAYLOG\n");
  const CaseFile c = read("one.case");
  ASSERT_EQ(c.loads.size(), 3u);
  EXPECT_EQ(c.loads[0], (std::pair<std::string, std::string>{"APNAME", "{\"RecordKey\": \"ONEREC\"}\n"}));
  EXPECT_EQ(c.loads[1], (std::pair<std::string, std::string>{"VENDOR", "{\"VendorKey\": \"00100\"}\n"}));
  EXPECT_EQ(c.loads[2], (std::pair<std::string, std::string>{"VENDOR", "{\"VendorKey\": \"00200\"}\n"}));
  EXPECT_EQ(c.settings, "checkbook_link = true\ntime = \"10:00:00\"\n");
  EXPECT_EQ(c.keys, "1<Enter>\n");  // the fixture's comment did not join the keys
  EXPECT_EQ(c.program, "PAYLOG");
}

TEST_F(CaseFileTest, ACaseMustNameItsProgramAndItsFixturesMustExist) {
  write("norun.case", "=== keys\n<Esc>\n");
  EXPECT_THROW(read("norun.case"), std::runtime_error);
  // The program is named here, so the missing fixture is what makes the read throw.
  write("missing.case", "=== include nowhere\n=== run PAYLOG\n");
  EXPECT_THROW(read("missing.case"), std::runtime_error);
  // The fixture ends inside a load section, whose input the stray line must not join.
  write("fixtures/a.fixture", "=== load VENDOR\n");
  write("stray.case", "=== include a\nstray line\n=== run PAYLOG\n");
  EXPECT_THROW(read("stray.case"), std::runtime_error);
}

}  // namespace
}  // namespace testsupport
