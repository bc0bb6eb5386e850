/*
 * Checks how RecordManager resolves drives and directories against a temporary installation with
 * drives C and D on host folders. The one test moves the current drive step by step, so later
 * expectations depend on the earlier setDirectory calls.
 */
#include "frame/record_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/process.h"

namespace frame {
namespace {

TEST(RecordManager, DirectoriesPerDriveAndTheCurrentDrive) {
  testsupport::Installation inst;
  std::ofstream(inst.settingsFile()) << "date = \"07/15/89\"\ncompany = \"ACME\"\nsystem_drive = \"C\"\n"
                                        "start_directory = \"\\\\AP\"\n[drives]\nC = \"c\"\nD = \"d\"\n"
                                     << inst.storeSettings();
  std::filesystem::create_directories(inst.root() / "c" / "AP");
  std::filesystem::create_directories(inst.root() / "d" / "AP" / "ACME");
  const settings::Settings s = settings::readSettings(inst.settingsFile());
  settings::Installation installation(s);
  RecordManager rm(installation);
  std::string dir(65, ' ');
  ASSERT_EQ(rm.getDirectory(dir, 0), 0);
  EXPECT_EQ(dir.substr(0, 4), std::string("\\AP") + '\0');
  EXPECT_EQ(dir.size(), 65u);
  ASSERT_EQ(rm.setDirectory(std::string("D:\\AP\\ACME") + '\0'), 0);
  EXPECT_EQ(rm.currentDrive(), 'D');
  EXPECT_EQ(*rm.hostPath("D:VENDOR"), inst.root() / "d" / "AP" / "ACME" / "VENDOR");
  dir.assign(65, ' ');
  // Drive number 3 is C, as 'A' + 3 - 1; moving to D has not touched its directory.
  ASSERT_EQ(rm.getDirectory(dir, 3), 0);  // drive C keeps its own directory
  EXPECT_EQ(dir.substr(0, 4), std::string("\\AP") + '\0');
  // The blanks after the zero byte are cut off before the path is read, and \AP now applies to D.
  ASSERT_EQ(rm.setDirectory(std::string("\\AP") + '\0' + "   "), 0);  // no drive: the current drive
  EXPECT_EQ(*rm.hostPath("X"), inst.root() / "d" / "AP" / "X");
  // Each refusal has its own cause: a folder that does not exist, ".." in the path, and a drive
  // the settings do not name.
  EXPECT_EQ(rm.setDirectory(std::string("D:\\AP\\NOCO") + '\0'), kDirectoryError);
  EXPECT_EQ(rm.setDirectory(std::string("D:\\AP\\..\\..") + '\0'), kDirectoryError);
  EXPECT_EQ(rm.setDirectory(std::string("Q:\\") + '\0'), kDirectoryError);
  EXPECT_EQ(rm.hostPath("D:..\\secret"), std::nullopt);
}

}  // namespace
}  // namespace frame
