// A store laid out by an earlier version (0: the duplicate keys' indexes held only
// the key and the row; 1: they carried the record, and no copy had a checksum; 2:
// every copy had one, after the other columns; 3: each right after its copy, in a
// column of its own; 4: inside the copy, one checksum over the record and its
// sequences) is brought to the current layout at
// its first open: every key reads the same
// records in the same order before and after, every copy's checksum holds, a crash
// at the change leaves the earlier layout whole, and a store another process is
// writing is left for a later open instead of waiting.

#include <gtest/gtest.h>

#include "store/damage_support.h"
#include "store/handle.h"
#include "store/layout.h"
#include "store/test_support.h"

namespace store {
namespace {

// Records of 8 bytes: key 0 = bytes 1-3 unique, key 1 = bytes 4-5 and key 2 = byte 6
// with duplicates.
FileSpec threeKeys() {
  return FileSpec{"THREE", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}, KeySpec{{{6, 1}}, true}}};
}

// The first row's value in `column` of what `sql` gives.
std::string sqlValue(const std::filesystem::path& dir, const std::string& sql, int column = 0) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / kDatabaseFileName).c_str(), &db);
  sqlite3_stmt* q = nullptr;
  std::string value = "no row";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
  sqlite3_finalize(q);
  sqlite3_close(db);
  return value;
}

std::string layoutVersion(const std::filesystem::path& dir) { return sqlValue(dir, "PRAGMA user_version"); }

// Every key walked forward and back, then from the middle on another key: the
// records in order, as the record manager gives them.
std::string walks(Database& db, bool snapshot_reads) {
  db.setSnapshotReads(snapshot_reads);
  Handle h;
  if (h.open(db, "THREE") != 0) return "cannot open";
  std::string seen;
  for (int k = 0; k < 3; ++k)
    for (auto [first, step] : {std::pair{Op::GetFirst, Op::GetNext}, std::pair{Op::GetLast, Op::GetPrevious}}) {
      std::string data(8, ' '), key;
      for (int st = h.call(first, data, key, k); st == 0; st = h.call(step, data, key, k)) seen += data + " ";
      seen += "| ";
    }
  std::string data(8, ' '), key = "BBB";
  if (h.call(Op::GetEqual, data, key, 0) == 0)
    while (h.call(Op::GetNext, data, key, 1) == 0) seen += data + " ";
  db.releaseSnapshot();
  return seen;
}

// The indexes of the duplicate keys 1 and 2 as layout `version` made them.
std::string indexSql(int version, int k) {
  const std::string others = k == 1 ? "s2" : "s1", sum = "sum" + std::to_string(k);
  const std::string k_s = "k" + std::to_string(k) + ", s" + std::to_string(k);
  const std::string cols = version == 0   ? k_s
                           : version == 1 ? k_s + ", rec, " + others
                           : version == 2 ? k_s + ", rec, " + others + ", " + sum
                           : version == 3 ? k_s + ", rec, " + sum + ", " + others
                                          : k_s + ", rec";
  return "CREATE INDEX \"i_THREE_" + std::to_string(k) + "\" ON \"f_THREE\" (" + cols + ")";
}

// The table of layout `version` (0 to 4) filled from the current layout's rows,
// with the indexes that layout had, as SQL.
std::string earlierLayoutSql(int version) {
  const std::string rec = "substr(rec, 1, 8)";
  if (version == 4)
    return "CREATE TABLE earlier (id INTEGER PRIMARY KEY, rec BLOB NOT NULL, sum INTEGER NOT NULL DEFAULT 0, "
           "k0 BLOB NOT NULL, k1 BLOB NOT NULL, s1 INTEGER NOT NULL, k2 BLOB NOT NULL, s2 INTEGER NOT NULL, "
           "sum1 INTEGER NOT NULL DEFAULT 0, sum2 INTEGER NOT NULL DEFAULT 0); "
           "INSERT INTO earlier SELECT id, layout4_stored_copy(" + rec + ", 1, s1, s2), 0, k0, k1, s1, k2, s2, 0, 0 "
           "FROM \"f_THREE\"; DROP TABLE \"f_THREE\"; ALTER TABLE earlier RENAME TO \"f_THREE\";"
           "CREATE UNIQUE INDEX \"i_THREE_0\" ON \"f_THREE\" (k0);" +
           indexSql(4, 1) + ";" + indexSql(4, 2) + "; PRAGMA user_version = 4;";
  const std::string keys = "k0 BLOB NOT NULL, k1 BLOB NOT NULL, s1 INTEGER NOT NULL, k2 BLOB NOT NULL, s2 INTEGER NOT NULL";
  const std::string sums = "sum1 INTEGER NOT NULL, sum2 INTEGER NOT NULL";
  const std::string columns =
      version < 2    ? keys
      : version == 2 ? keys + ", sum INTEGER NOT NULL, " + sums
                     : "sum INTEGER NOT NULL, " + keys + ", " + sums;
  const std::string table_sum = "table_copy_checksum(" + rec + ")";
  const std::string index_sums =
      version == 2 ? "layout2_index_copy_checksum(" + rec + ", k1, s1), layout2_index_copy_checksum(" + rec + ", k2, s2)"
                   : "index_copy_checksum(" + rec + ", s1), index_copy_checksum(" + rec + ", s2)";
  const std::string values = version < 2    ? "k0, k1, s1, k2, s2"
                             : version == 2 ? "k0, k1, s1, k2, s2, " + table_sum + ", " + index_sums
                                            : table_sum + ", k0, k1, s1, k2, s2, " + index_sums;
  return "CREATE TABLE earlier (id INTEGER PRIMARY KEY, rec BLOB NOT NULL, " + columns +
         "); INSERT INTO earlier SELECT id, CAST(" + rec + " AS BLOB), " + values +
         " FROM \"f_THREE\"; DROP TABLE \"f_THREE\"; ALTER TABLE earlier RENAME TO \"f_THREE\";"
         "CREATE UNIQUE INDEX \"i_THREE_0\" ON \"f_THREE\" (k0);" +
         indexSql(version, 1) + ";" + indexSql(version, 2) + "; PRAGMA user_version = " + std::to_string(version) + ";";
}

// The definitions of the record file's table and indexes.
std::string schema(const std::filesystem::path& dir) {
  return sqlValue(dir, "SELECT group_concat(sql, '; ') FROM (SELECT sql FROM sqlite_schema WHERE tbl_name = 'f_THREE' "
                       "ORDER BY name)");
}

std::string tableColumns(const std::filesystem::path& dir) {
  return sqlValue(dir, "SELECT group_concat(name, ' ') FROM pragma_table_info('f_THREE')");
}

class LayoutUpgrade : public ::testing::TestWithParam<int> {
 protected:
  // A store in the current layout whose record CCC changed its key 1 after it was
  // added, so its sequences differ from key to key; then laid out as the earlier
  // version laid it out.
  void SetUp() override {
  if (testenv::onPostgres()) GTEST_SKIP() << "the earlier layout and its rebuild at open are the embedded engine's own";
    int st = -1;
    auto db = Database::open(dir_.path(), true, st);
    ASSERT_EQ(db->createFile(threeKeys()), 0);
    Handle h;
    ASSERT_EQ(h.open(*db, "THREE"), 0);
    for (std::string rec : {"AAA11x..", "BBB22y..", "CCC11x..", "DDD22x..", "EEE11y.."}) {
      std::string key;
      ASSERT_EQ(h.call(Op::Insert, rec, key, 0), 0);
    }
    std::string data(8, ' '), key = "CCC";
    ASSERT_EQ(h.call(Op::GetEqual, data, key, 0), 0);
    data = "CCC22x..";
    ASSERT_EQ(h.call(Op::Update, data, key, 0), 0);
    expected_ = walks(*db, false);
    ASSERT_EQ(expected_,
              "AAA11x.. BBB22y.. CCC22x.. DDD22x.. EEE11y.. | EEE11y.. DDD22x.. CCC22x.. BBB22y.. AAA11x.. | "
              "AAA11x.. EEE11y.. BBB22y.. DDD22x.. CCC22x.. | CCC22x.. DDD22x.. BBB22y.. EEE11y.. AAA11x.. | "
              "AAA11x.. CCC22x.. DDD22x.. BBB22y.. EEE11y.. | EEE11y.. BBB22y.. DDD22x.. CCC22x.. AAA11x.. | "
              "DDD22x.. CCC22x.. ");
    h.close();
    db.reset();
    testing::runSql(dir_.path(), earlierLayoutSql(earlier()));
    earlier_schema_ = schema(dir_.path());
  }
  int earlier() const { return GetParam(); }
  std::unique_ptr<Database> open() {
    int st = -1;
    auto db = Database::open(dir_.path(), false, st);
    EXPECT_EQ(st, 0);
    return db;
  }
  void expectCurrentLayout() {
    EXPECT_EQ(layoutVersion(dir_.path()), std::to_string(kLayoutVersion));
    EXPECT_EQ(sqlValue(dir_.path(), "SELECT sql FROM sqlite_schema WHERE name = 'i_THREE_1'"), indexSql(kLayoutVersion, 1));
    EXPECT_EQ(sqlValue(dir_.path(), "SELECT sql FROM sqlite_schema WHERE name = 'i_THREE_2'"), indexSql(kLayoutVersion, 2));
    EXPECT_EQ(tableColumns(dir_.path()), "id rec sum k0 k1 s1 k2 s2 sum1 sum2");
    EXPECT_EQ(sqlValue(dir_.path(), "PRAGMA integrity_check"), "ok");
  }
  // Each copy as the store makes it, its record, sequences and checksum (every
  // walk reads only copies whose checksum holds, and a wrong one would end it on
  // status 2); the earlier layouts' checksum columns empty.
  void expectEveryChecksumHolds() {
    testing::runSql(dir_.path(), "CREATE TABLE wrong AS SELECT id FROM \"f_THREE\" WHERE "
                                 "rec != stored_copy(substr(rec, 1, 8), 1, s1, s2) OR sum != 0 OR sum1 != 0 OR sum2 != 0");
    EXPECT_EQ(sqlValue(dir_.path(), "SELECT count(*) FROM wrong"), "0");
    testing::runSql(dir_.path(), "DROP TABLE wrong");
  }
  // After the change, every key's walk from the damaged record's key value, with
  // and without snapshot reads, ends on status 2 without returning it.
  void expectRefusedOnEveryKeyAfterTheChange(const std::string& damaged) {
    auto db = open();
    expectCurrentLayout();
    for (bool snapshot_reads : {false, true}) {
      db->setSnapshotReads(snapshot_reads);
      Handle h;
      ASSERT_EQ(h.open(*db, "THREE"), 0);
      for (auto [k, value] : {std::pair{0, "DDD"}, std::pair{1, "22"}, std::pair{2, "x"}}) {
        std::string data(8, ' '), key = value, seen;
        int st = h.call(Op::GetEqual, data, key, k);
        for (; st == 0; st = h.call(Op::GetNext, data, key, k)) seen += data + " ";
        EXPECT_EQ(st, 2) << "key " << k << " read " << seen;
        EXPECT_EQ(seen.find(damaged), std::string::npos) << "key " << k;
      }
      db->releaseSnapshot();
    }
  }
  testing::TempDir dir_;
  std::string expected_, earlier_schema_;
};

TEST_P(LayoutUpgrade, TheFirstOpenChangesTheLayoutAndEveryKeyReadsAsBefore) {
  auto db = open();
  expectCurrentLayout();
  expectEveryChecksumHolds();
  // A walk on a duplicate key reads the index alone.
  EXPECT_EQ(sqlValue(dir_.path(), "EXPLAIN QUERY PLAN SELECT id, rec, s1, k1 FROM \"f_THREE\" "
                                  "WHERE (k1, s1) > (?1, ?2) ORDER BY k1, s1", 3),
            "SEARCH f_THREE USING COVERING INDEX i_THREE_1 ((k1,s1)>(?,?))");
  EXPECT_EQ(walks(*db, false), expected_);
  EXPECT_EQ(walks(*db, true), expected_);
  // Written on after the change, the indexes keep up with the table.
  Handle h;
  ASSERT_EQ(h.open(*db, "THREE"), 0);
  std::string data(8, ' '), key = "BBB";
  ASSERT_EQ(h.call(Op::GetEqual, data, key, 0), 0);
  data = "BBB11z..";
  ASSERT_EQ(h.call(Op::Update, data, key, 0), 0);
  ASSERT_EQ(h.call(Op::GetEqual, data, key = "AAA", 0), 0);
  ASSERT_EQ(h.call(Op::Delete, data, key, 0), 0);
  data = "FFF22x..";
  ASSERT_EQ(h.call(Op::Insert, data, key, 0), 0);
  EXPECT_EQ(sqlValue(dir_.path(), "PRAGMA integrity_check"), "ok");
  expectEveryChecksumHolds();
  EXPECT_EQ(walks(*db, true),
            "BBB11z.. CCC22x.. DDD22x.. EEE11y.. FFF22x.. | FFF22x.. EEE11y.. DDD22x.. CCC22x.. BBB11z.. | "
            "EEE11y.. BBB11z.. DDD22x.. CCC22x.. FFF22x.. | FFF22x.. CCC22x.. DDD22x.. BBB11z.. EEE11y.. | "
            "CCC22x.. DDD22x.. FFF22x.. EEE11y.. BBB11z.. | BBB11z.. EEE11y.. FFF22x.. DDD22x.. CCC22x.. | "
            "DDD22x.. CCC22x.. FFF22x.. ");
}

TEST_P(LayoutUpgrade, ACrashAtTheChangeLeavesTheEarlierLayoutWholeAndTheNextOpenChangesIt) {
  EXPECT_TRUE(testing::killedAtWrite(1, [&] { open(); }));
  EXPECT_EQ(layoutVersion(dir_.path()), std::to_string(earlier()));
  EXPECT_EQ(schema(dir_.path()), earlier_schema_);
  EXPECT_EQ(sqlValue(dir_.path(), "PRAGMA integrity_check"), "ok");
  auto db = open();
  expectCurrentLayout();
  expectEveryChecksumHolds();
  EXPECT_EQ(walks(*db, true), expected_);
}

TEST_P(LayoutUpgrade, AStoreAnotherProcessIsWritingReadsInTheEarlierLayoutUntilALaterOpen) {
  sqlite3* writer = nullptr;
  sqlite3_open((dir_.path() / kDatabaseFileName).c_str(), &writer);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_EQ(layoutVersion(dir_.path()), std::to_string(earlier()));
    EXPECT_EQ(walks(*db, false), expected_);
    EXPECT_EQ(walks(*db, true), expected_);
  }
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  auto db = open();
  expectCurrentLayout();
  EXPECT_EQ(walks(*db, false), expected_);
}

// A connection that opened the store in the earlier layout (another process was
// writing) and stays open while a later open changes it writes every copy with its
// checksum from then on, and its walks read them.
TEST_P(LayoutUpgrade, AConnectionOpenedInTheEarlierLayoutWritesChecksumsOnceAnotherOpenChangedIt) {
  sqlite3* writer = nullptr;
  sqlite3_open((dir_.path() / kDatabaseFileName).c_str(), &writer);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto earlier_db = open();
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(walks(*earlier_db, true), expected_);  // its walks prepared in the earlier layout
  auto later_db = open();
  expectCurrentLayout();
  // Read before it writes, through statements of the earlier layout, the copies
  // pass with the checksums of the current one.
  EXPECT_EQ(walks(*earlier_db, true), expected_);
  EXPECT_EQ(walks(*earlier_db, false), expected_);
  Handle h;
  ASSERT_EQ(h.open(*earlier_db, "THREE"), 0);
  std::string data(8, ' '), key = "BBB";
  ASSERT_EQ(h.call(Op::GetEqual, data, key, 0), 0);
  data = "BBB11z..";
  ASSERT_EQ(h.call(Op::Update, data, key, 0), 0);
  data = "FFF22x..";
  ASSERT_EQ(h.call(Op::Insert, data, key, 0), 0);
  expectEveryChecksumHolds();
  const std::string after = walks(*later_db, true);
  EXPECT_NE(after.find("BBB11z.. CCC22x.. DDD22x.. EEE11y.. FFF22x.. |"), std::string::npos) << after;
  EXPECT_EQ(walks(*earlier_db, true), after);
  EXPECT_EQ(walks(*earlier_db, false), after);
}

INSTANTIATE_TEST_SUITE_P(FromVersion, LayoutUpgrade, ::testing::Values(0, 1, 2, 3, 4));

// A copy damaged while the store was in layout 2 to 4 is refused after the change
// as it was before, on every key: the copy made from the row gets a checksum that
// fails as well.
using LayoutUpgradeWithChecksums = LayoutUpgrade;
TEST_P(LayoutUpgradeWithChecksums, ACopyDamagedBeforeTheChangeStaysRefusedOnEveryKey) {
  // A byte of the record (a layout-4 copy keeps its sequences and checksum after it).
  testing::runSql(dir_.path(), "UPDATE \"f_THREE\" SET rec = CAST('DDD22xZ.' AS BLOB) || substr(rec, 9) "
                               "WHERE k0 = CAST('DDD' AS BLOB)");
  expectRefusedOnEveryKeyAfterTheChange("DDD22xZ");
}
INSTANTIATE_TEST_SUITE_P(FromVersion, LayoutUpgradeWithChecksums, ::testing::Values(2, 3, 4));

// In layout 4 the copy's checksum covered its sequences, not the row's: a row
// filed under another sequence than its whole copy was damage too, which the
// change must not make whole by building the copy from the row's sequence.
using LayoutUpgradeFromStoredCopies = LayoutUpgrade;
TEST_P(LayoutUpgradeFromStoredCopies, ARowFiledUnderAnotherSequenceThanItsCopyStaysRefused) {
  testing::runSql(dir_.path(), "UPDATE \"f_THREE\" SET s1 = s1 + 100 WHERE k0 = CAST('DDD' AS BLOB)");
  expectRefusedOnEveryKeyAfterTheChange("DDD22x");
}
INSTANTIATE_TEST_SUITE_P(FromVersion, LayoutUpgradeFromStoredCopies, ::testing::Values(4));


TEST(Layout, ANewStoreStartsInTheCurrentLayout) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the layout version in the database file's header is the embedded engine's";
  testing::TempDir dir;
  int st = -1;
  auto db = Database::open(dir.path(), true, st);
  ASSERT_EQ(db->createFile(threeKeys()), 0);
  EXPECT_EQ(layoutVersion(dir.path()), std::to_string(kLayoutVersion));
  EXPECT_EQ(sqlValue(dir.path(), "SELECT sql FROM sqlite_schema WHERE name = 'i_THREE_0'"),
            "CREATE UNIQUE INDEX \"i_THREE_0\" ON \"f_THREE\" (k0)");
  EXPECT_EQ(sqlValue(dir.path(), "SELECT sql FROM sqlite_schema WHERE name = 'i_THREE_2'"), indexSql(kLayoutVersion, 2));
  EXPECT_EQ(tableColumns(dir.path()), "id rec sum k0 k1 s1 k2 s2 sum1 sum2");
}

// A file made with fewer keys than a later version gives it (the check book's
// transactions, which gained a key on the check number) gets the new keys from its
// records: a duplicate key in the order the records were added, a unique one
// refused when two records share it, leaving the file as it was.
TEST(Layout, AnExistingFileGetsTheKeysItLacksFromItsRecords) {
  testing::TestStore dir;
  int st = -1;
  auto db = dir.open(true, st);
  const FileSpec one_key{"THREE", 8, {KeySpec{{{1, 3}}, false}}};
  ASSERT_EQ(db->createFile(one_key), 0);
  {
    Handle h;
    ASSERT_EQ(h.open(*db, "THREE"), 0);
    for (std::string rec : {"AAA11x..", "BBB22y..", "CCC11x..", "DDD22x..", "EEE11y.."}) {
      std::string key;
      ASSERT_EQ(h.call(Op::Insert, rec, key, 0), 0);
    }
  }
  // A unique second key that two records share is refused whole.
  FileSpec unique_too = one_key;
  unique_too.keys.push_back(KeySpec{{{4, 2}}, false});
  EXPECT_EQ(db->addKeys(unique_too), 5);
  EXPECT_EQ(db->describe("THREE")->keys.size(), 1u);
  // Keys that do not begin with the file's own are not this file's.
  EXPECT_EQ(db->addKeys(FileSpec{"THREE", 8, {KeySpec{{{4, 2}}, true}}}), 6);

  ASSERT_EQ(db->addKeys(threeKeys()), 0);
  EXPECT_EQ(encodeKeys(db->describe("THREE")->keys), encodeKeys(threeKeys().keys));
  EXPECT_EQ(walks(*db, false),
            "AAA11x.. BBB22y.. CCC11x.. DDD22x.. EEE11y.. | EEE11y.. DDD22x.. CCC11x.. BBB22y.. AAA11x.. | "
            "AAA11x.. CCC11x.. EEE11y.. BBB22y.. DDD22x.. | DDD22x.. BBB22y.. EEE11y.. CCC11x.. AAA11x.. | "
            "AAA11x.. CCC11x.. DDD22x.. BBB22y.. EEE11y.. | EEE11y.. BBB22y.. DDD22x.. CCC11x.. AAA11x.. | "
            "DDD22x.. ");
  // Records added afterwards take their place behind the earlier ones.
  Handle h;
  ASSERT_EQ(h.open(*db, "THREE"), 0);
  std::string rec = "FFF11x..", key;
  ASSERT_EQ(h.call(Op::Insert, rec, key, 0), 0);
  std::string data(8, ' ');
  key = "11";
  std::string order;
  for (int s = h.call(Op::GetEqual, data, key, 1); s == 0 && data.substr(3, 2) == "11"; s = h.call(Op::GetNext, data, key, 1))
    order += data.substr(0, 3) + " ";
  EXPECT_EQ(order, "AAA CCC EEE FFF ");
  EXPECT_EQ(db->addKeys(threeKeys()), 0);  // nothing left to add
}

}  // namespace
}  // namespace store
