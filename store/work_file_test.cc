#include "store/work_file.h"

#include <gtest/gtest.h>

#include "store/test_support.h"

namespace store {
namespace {

// A work file of a directory whose store is on this run's engine: a plain file, or
// rows of the directory's schema on the server.
WorkFilePlace placeIn(const testing::TestStore& store, const std::string& name) { return {store.location(), name}; }

TEST(WorkFile, RecordsAreNumberedFromOneAndSurviveReopen) {
  testing::TestStore store;
  const auto path = placeIn(store, "CHKFILE.1");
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
  testing::TestStore store;
  const auto path = placeIn(store, "OVERFLOW.TMP");
  WorkFile::create(path, 4).write(5, "abcd");
  WorkFile f = WorkFile::create(path, 4);
  EXPECT_EQ(f.recordCount(), 0);
}

TEST(WorkFile, ReplaceWholePutsTheNewRecordsInPlaceAndLeavesNothingBeside) {
  testing::TestStore store;
  const auto path = placeIn(store, "CHKFILE.2");
  WorkFile::create(path, 10).write(4, "OLD");
  WorkFile::replaceWhole(path, 10, {"first", "second"});
  WorkFile f = WorkFile::open(path, 10);
  EXPECT_EQ(f.recordCount(), 2);
  EXPECT_EQ(*f.read(1), "first     ");
  EXPECT_EQ(*f.read(2), "second    ");
  EXPECT_FALSE(std::filesystem::exists(WorkFile::pendingPath(path.hostPath())));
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

// Whether a file is there is its own question: an emptied file is there, a removed
// one is not, and the work files of one directory are not another directory's.
TEST(WorkFile, ExistsUntilRemovedAndOnlyInItsOwnDirectory) {
  testing::TestStore store, other;
  const auto path = placeIn(store, "CHKFILE.4");
  EXPECT_FALSE(WorkFile::exists(path));
  WorkFile::create(path, 10);
  EXPECT_TRUE(WorkFile::exists(path));
  EXPECT_FALSE(WorkFile::exists(placeIn(other, "CHKFILE.4")));
  EXPECT_FALSE(WorkFile::exists(path.sibling("CHKFILE.3")));
  WorkFile::open(path, 10).write(2, "X");
  EXPECT_EQ(WorkFile::open(placeIn(other, "CHKFILE.4"), 10).recordCount(), 0);
  WorkFile::remove(path);
  EXPECT_FALSE(WorkFile::exists(path));
  WorkFile::remove(path);  // already gone
}

// A replacement written beside but abandoned leaves the old file; a removal is made
// only when put in place.
TEST(WorkFile, AnAbandonedReplacementLeavesTheOldFileAndARemovalWaitsForItsPlace) {
  testing::TestStore store;
  const auto path = placeIn(store, "FUNDCHKS");
  WorkFile::create(path, 4).write(1, "OLD1");
  {
    WorkFileReplacement r(path, 4, {"NEW1", "NEW2"});
    r.abandon();
  }
  { WorkFileReplacement dropped(path, 4, {"NEW1"}); }  // never put in place
  EXPECT_EQ(WorkFile::open(path, 4).recordCount(), 1);
  EXPECT_EQ(*WorkFile::open(path, 4).read(1), "OLD1");
  EXPECT_FALSE(std::filesystem::exists(WorkFile::pendingPath(path.hostPath())));
  WorkFileReplacement removal = WorkFileReplacement::removal(path);
  EXPECT_TRUE(WorkFile::exists(path));
  removal.putInPlace();
  EXPECT_FALSE(WorkFile::exists(path));
}

TEST(WorkFile, OpenInAMissingFolderFails) {
  EXPECT_THROW(WorkFile::open(std::filesystem::path("/nonexistent-folder/X.TMP"), 10), std::system_error);
}

}  // namespace
}  // namespace store
