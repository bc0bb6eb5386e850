// A damaged store gives status 2: a scan on it ends within a bounded number of
// calls, never running round the same records and never stopping early as if at
// the end of the file.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "store/damage_support.h"
#include "store/handle.h"
#include "store/test_support.h"

namespace store {
namespace {

// Records of 8 bytes: key 0 = bytes 1-3 unique, key 1 = bytes 4-5 with duplicates;
// rows 1-5 in insertion order.
constexpr const char* kRecords[] = {"A  11...", "B  11...", "C  22...", "D  22...", "E  33..."};

void makeStore(const std::filesystem::path& dir) {
  int st = -1;
  auto db = Database::open(dir, true, st);
  ASSERT_EQ(db->createFile(FileSpec{"SMALL", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}), 0);
  Handle h;
  ASSERT_EQ(h.open(*db, "SMALL"), 0);
  for (std::string r : kRecords) {
    std::string key;
    ASSERT_EQ(h.call(Op::Insert, r, key, 0), 0);
  }
}

struct Damage {
  const char* what;
  int key_number;  // the key whose scan meets the damage
  std::function<void(const std::filesystem::path&)> apply;
  int ends_with = status::kIoError;
};

const Damage kDamages[] = {
    {"a record whose key bytes changed behind its index (key 0)", 0,
     [](const auto& dir) { testing::rewriteRecordBehindItsKeys(dir, "SMALL", 3, "A  22..."); }},
    {"a record whose key bytes changed behind its index (key 1)", 1,
     [](const auto& dir) { testing::rewriteRecordBehindItsKeys(dir, "SMALL", 2, "B  00..."); }},
    {"index entries of key 0 that their table lacks", 0,
     [](const auto& dir) {
       testing::changeBehindIndex(dir, "i_SMALL_0", "UPDATE \"f_SMALL\" SET rec = CAST('A0 22...' AS BLOB), "
                                                   "k0 = CAST('A0 ' AS BLOB) WHERE id = 4");
     }},
    // The index of a duplicate key carries its own copy of each record: an entry
    // left over from a record's earlier state reads as that state, whole and in
    // order, and the walk ends; only the table, read on key 0, shows the change.
    {"index entries of key 1 that their table lacks", 1,
     [](const auto& dir) {
       testing::changeBehindIndex(dir, "i_SMALL_1", "UPDATE \"f_SMALL\" SET rec = CAST('E  00...' AS BLOB), "
                                                   "k1 = CAST('00' AS BLOB) WHERE id = 5");
     },
     status::kEndOfFile},
    // The sequence that orders an index entry among its duplicates is the one its
    // copy is filed under: one that differs is damage, not a place in the walk.
    {"an index entry of key 1 filed under another sequence than its copy", 1,
     [](const auto& dir) { testing::runSql(dir, "UPDATE \"f_SMALL\" SET s1 = s1 + 10 WHERE id = 3"); }},
    {"a corrupt page of the index of key 0", 0, [](const auto& dir) { testing::corruptIndexPage(dir, "i_SMALL_0"); }},
    {"a corrupt page of the index of key 1", 1, [](const auto& dir) { testing::corruptIndexPage(dir, "i_SMALL_1"); }},
};

// Scans the whole file on `key` from `first` with `step`; returns the status that
// ended it and counts the calls.
int scan(Handle& h, int key_number, Op first, Op step, int& calls) {
  std::string data(8, ' '), key;
  int st = h.call(first, data, key, key_number);
  for (calls = 1; st == 0 && calls < 100; ++calls) st = h.call(step, data, key, key_number);
  return st;
}

TEST(DamagedStore, EveryScanOnADamagedKeyEndsWithinOneCallPerRecordOnStatusTwoWhereTheDamageShows) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the damage is made in the embedded engine's database file";
  for (const Damage& d : kDamages) {
    // Snapshot reads step one statement along the key instead of seeking each record.
    for (bool snapshot : {false, true})
      for (Op first : {Op::GetFirst, Op::GetLast}) {
        testing::TempDir dir;
        makeStore(dir.path());
        d.apply(dir.path());
        int st = -1;
        auto db = Database::open(dir.path(), false, st);
        ASSERT_EQ(st, 0) << d.what;
        db->setSnapshotReads(snapshot);
        Handle h;
        ASSERT_EQ(h.open(*db, "SMALL"), 0) << d.what;
        int calls = 0;
        const int ended = scan(h, d.key_number, first, first == Op::GetFirst ? Op::GetNext : Op::GetPrevious, calls);
        EXPECT_EQ(ended, d.ends_with) << d.what << (first == Op::GetFirst ? ", forward" : ", backward")
                                      << (snapshot ? ", snapshot reads" : "");
        EXPECT_LE(calls, 6) << d.what;  // five records: one call each at most, then the damage
      }
  }
}

// Every key walked forward and back, snapshot reads on or off: the records each
// walk gave and the status that ended it.
std::vector<std::string> everyWalk(const std::filesystem::path& dir) {
  int st = -1;
  auto db = Database::open(dir, false, st);
  std::vector<std::string> walks;
  for (bool snapshot : {false, true}) {
    db->setSnapshotReads(snapshot);
    Handle h;
    if (h.open(*db, "SMALL") != 0) return {"cannot open"};
    for (int k = 0; k < 2; ++k)
      for (auto [first, step] : {std::pair{Op::GetFirst, Op::GetNext}, std::pair{Op::GetLast, Op::GetPrevious}}) {
        std::string data(8, ' '), key, seen;
        int calls = 0;
        for (st = h.call(first, data, key, k); st == 0 && ++calls < 10; st = h.call(step, data, key, k)) seen += data + " ";
        walks.push_back(seen + "status " + std::to_string(st));
      }
    db->releaseSnapshot();
  }
  return walks;
}

TEST(DamagedStore, ABitFlippedInAnyCopyOfARecordEndsTheWalksThatReadItOnStatusTwoAndChangesNoOther) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the damage is made in the embedded engine's database file";
  testing::TempDir whole;
  makeStore(whole.path());
  const std::vector<std::string> undamaged = everyWalk(whole.path());
  ASSERT_EQ(undamaged[0], "A  11... B  11... C  22... D  22... E  33... status 9");
  struct Flip {
    const char* what;
    int byte;  // in the record, from 0
    int bit;
  };
  // The record's key 0, its key 1, a byte of neither, and its sequence on key 1,
  // which the copy carries right after the record.
  const Flip flips[] = {{"key 0", 0, 1}, {"key 1", 4, 0}, {"other", 6, 6}, {"sequence", 8, 0}};
  for (const Flip& f : flips) {
    for (size_t copy = 0; copy < 2; ++copy) {  // the table's and key 1's index's
      testing::TempDir dir;
      makeStore(dir.path());
      const auto copies = testing::copiesInFile(dir.path(), kRecords[2]);
      ASSERT_EQ(copies.size(), 2u);
      testing::flipBit(dir.path(), copies[copy] + f.byte, f.bit);
      const auto walks = everyWalk(dir.path());
      int refused = 0;
      for (size_t w = 0; w < walks.size(); ++w) {
        const bool ended_on_damage = walks[w].ends_with("status 2");
        refused += ended_on_damage;
        if (!ended_on_damage) {
          EXPECT_EQ(walks[w], undamaged[w]) << f.what << ", copy " << copy << ", walk " << w;
        }
      }
      EXPECT_GT(refused, 0) << f.what << ", copy " << copy;  // the copy is read by some walk
    }
  }
}

TEST(DamagedStore, TheOtherKeysOfADamagedIndexStillReadWhole) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the damage is made in the embedded engine's database file";
  testing::TempDir dir;
  makeStore(dir.path());
  testing::corruptIndexPage(dir.path(), "i_SMALL_1");
  int st = -1;
  auto db = Database::open(dir.path(), false, st);
  Handle h;
  ASSERT_EQ(h.open(*db, "SMALL"), 0);
  int calls = 0;
  EXPECT_EQ(scan(h, 0, Op::GetFirst, Op::GetNext, calls), status::kEndOfFile);
  EXPECT_EQ(calls, 6);
}

TEST(DamagedStore, AFileThatIsNoStoreGivesStatusTwoNotFileNotFound) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the damage is made in the embedded engine's database file";
  testing::TempDir dir;
  makeStore(dir.path());
  std::ofstream(dir.path() / kDatabaseFileName, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
  std::filesystem::remove(dir.path() / (std::string(kDatabaseFileName) + "-wal"));
  int st = -1;
  EXPECT_EQ(Database::open(dir.path(), false, st), nullptr);
  EXPECT_EQ(st, status::kIoError);
}

}  // namespace
}  // namespace store

namespace store {
namespace {

// The server's twin of the flipped bits above: a row changed behind the store's
// back, its record bytes without their checksum, or its key column without its
// record, ends every read that meets it on status 2 and leaves the others whole.
TEST(DamagedStore, OnAServerARowChangedBehindTheStoreEndsTheReadsThatMeetItOnStatusTwo) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "the embedded engine's twin flips bits in its database file above";
  struct Change {
    const char* what;
    const char* set;  // of row 3, "C  22..."
    int key_number;   // the key whose walk meets it
    const char* walked;
    int get_equal_c;  // Get Equal of "C  " on key 0
  };
  const Change changes[] = {
      {"a byte of the record", "rec = overlay(rec placing 'Z'::bytea from 7 for 1)", 1, "A  11... B  11... status 2", 2},
      {"key 1 without its record", "k1 = '11'::bytea", 1, "A  11... B  11... status 2", 0},
      {"key 0 without its record", "k0 = 'CC '::bytea", 0, "A  11... B  11... status 2", 4},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    testing::TestStore store;
    int st = -1;
    auto db = store.open(true, st);
    ASSERT_EQ(db->createFile(FileSpec{"SMALL", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}), 0);
    Handle h;
    ASSERT_EQ(h.open(*db, "SMALL"), 0);
    for (std::string r : kRecords) {
      std::string key;
      ASSERT_EQ(h.call(Op::Insert, r, key, 0), 0);
    }
    const std::string table = "\"" + store.location().dos_directory + "\".\"f_SMALL\"";
    testenv::query(store.location().conninfo, "UPDATE " + table + " SET " + c.set + " WHERE rec = 'C  22...'::bytea");
    std::string data(8, ' '), key = "C  ", seen;
    EXPECT_EQ(h.call(Op::GetEqual, data, key, 0), c.get_equal_c);
    int calls = 0;
    for (st = h.call(Op::GetFirst, data, key, c.key_number); st == 0 && ++calls < 10;
         st = h.call(Op::GetNext, data, key, c.key_number))
      seen += data + " ";
    EXPECT_EQ(seen + "status " + std::to_string(st), c.walked);
    key = "E  ";
    EXPECT_EQ(h.call(Op::GetEqual, data, key, 0), 0);  // a row the change did not touch reads whole
    EXPECT_EQ(data, "E  33...");
  }
}

// An Update over a row changed since the position read it looks at the stored row:
// a damaged one is left as it is, one another handle changed is written over with
// its stored keys deciding which keys changed.
TEST(DamagedStore, OnAServerAnUpdateOfARowChangedBehindThePositionChecksTheStoredRow) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "the embedded engine reads the stored row at every Update";
  testing::TestStore store;
  int st = -1;
  auto db = store.open(true, st);
  ASSERT_EQ(db->createFile(FileSpec{"SMALL", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}), 0);
  Handle h, other;
  ASSERT_EQ(h.open(*db, "SMALL"), 0);
  ASSERT_EQ(other.open(*db, "SMALL"), 0);
  for (std::string r : kRecords) {
    std::string key;
    ASSERT_EQ(h.call(Op::Insert, r, key, 0), 0);
  }
  const std::string table = "\"" + store.location().dos_directory + "\".\"f_SMALL\"";
  std::string data(8, ' '), key = "E  ";
  ASSERT_EQ(h.call(Op::GetEqual, data, key, 0), 0);
  testenv::query(store.location().conninfo,
                 "UPDATE " + table + " SET rec = 'E  34...'::bytea WHERE rec = 'E  33...'::bytea");
  data = "E  35...";
  EXPECT_EQ(h.call(Op::Update, data, key, 0), status::kIoError);
  EXPECT_EQ(testenv::query(store.location().conninfo, "SELECT encode(rec, 'escape') FROM " + table + " WHERE k0 = 'E  '"),
            std::vector<std::string>{"E  34..."});

  // The other handle moves C to the end of the 11s (A B C), and F follows it.
  key = "C  ";
  ASSERT_EQ(h.call(Op::GetEqual, data, key, 0), 0);
  ASSERT_EQ(other.call(Op::GetEqual, data, key, 0), 0);
  data = "C  11...";
  ASSERT_EQ(other.call(Op::Update, data, key, 0), 0);
  data = "F  11...";
  ASSERT_EQ(other.call(Op::Insert, data, key, 0), 0);
  // Key 1 stays 11 against the stored row, though not against the position's copy
  // (22): C keeps its place before F.
  data = "C  11.h.";
  ASSERT_EQ(h.call(Op::Update, data, key, 0), 0);
  std::string seen;
  key = "11";
  for (st = h.call(Op::GetEqual, data, key, 1); st == 0 && key == "11"; st = h.call(Op::GetNext, data, key, 1))
    seen += data + " ";
  EXPECT_EQ(seen, "A  11... B  11... C  11.h. F  11... ");
}

}  // namespace
}  // namespace store
