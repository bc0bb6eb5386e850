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

TEST(WorkFile, OpenInAMissingFolderFails) {
  EXPECT_THROW(WorkFile::open("/nonexistent-folder/X.TMP", 10), std::system_error);
}

}  // namespace
}  // namespace store
