#include "store/work_file.h"

#include <gtest/gtest.h>

#include "store/test_support.h"

namespace store {
namespace {

TEST(WorkFile, RecordsAreNumberedFromOneAndSurviveReopen) {
  testing::TempDir dir;
  const auto path = dir.path() / "CHKFILE.1";
  {
    WorkFile f = WorkFile::create(path, 10);
    f.write(1, std::string("\x03\x00", 2) + std::string(8, ' '));
    f.write(3, "000120");  // short: padded with blanks; record 2 becomes blanks
    EXPECT_EQ(f.recordCount(), 3);
    f.close();
  }
  WorkFile f = WorkFile::open(path, 10);
  EXPECT_EQ(f.read(1)->substr(0, 2), std::string("\x03\x00", 2));
  EXPECT_EQ(*f.read(2), std::string(10, ' '));
  EXPECT_EQ(*f.read(3), "000120    ");
  EXPECT_FALSE(f.read(4).has_value());
  EXPECT_FALSE(f.read(0).has_value());
}

TEST(WorkFile, CreateEmptiesAnOldFile) {
  testing::TempDir dir;
  const auto path = dir.path() / "OVERFLOW.TMP";
  WorkFile::create(path, 4).write(5, "abcd");
  WorkFile f = WorkFile::create(path, 4);
  EXPECT_EQ(f.recordCount(), 0);
}

TEST(WorkFile, ReplaceWholePutsTheNewRecordsInPlaceAndLeavesNothingBeside) {
  testing::TempDir dir;
  const auto path = dir.path() / "CHKFILE.2";
  WorkFile::create(path, 10).write(4, "OLD");
  WorkFile::replaceWhole(path, 10, {"first", "second"});
  WorkFile f = WorkFile::open(path, 10);
  EXPECT_EQ(f.recordCount(), 2);
  EXPECT_EQ(*f.read(1), "first     ");
  EXPECT_EQ(*f.read(2), "second    ");
  EXPECT_FALSE(std::filesystem::exists(WorkFile::pendingPath(path)));
  WorkFile::replaceWhole(path, 10, {});
  EXPECT_EQ(WorkFile::open(path, 10).recordCount(), 0);
}

TEST(WorkFile, ReplaceWholeThatCannotWriteLeavesTheOldFile) {
  testing::TempDir dir;
  const auto path = dir.path() / "CHKFILE.3";
  WorkFile::create(path, 10).write(1, "KEEP");
  // A folder in the way of the file written beside: the replace fails before the rename.
  std::filesystem::create_directory(WorkFile::pendingPath(path));
  EXPECT_THROW(WorkFile::replaceWhole(path, 10, {"NEW"}), std::system_error);
  EXPECT_EQ(*WorkFile::open(path, 10).read(1), "KEEP      ");
}

TEST(WorkFile, OpenInAMissingFolderFails) {
  EXPECT_THROW(WorkFile::open("/nonexistent-folder/X.TMP", 10), std::system_error);
}

}  // namespace
}  // namespace store
