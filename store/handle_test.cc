/*
 * Drives a Handle through its record calls and checks statuses, buffers, duplicate order,
 * positions, transactions and concurrent writers; the last tests cover failures to open a Database
 * and the text form of keys. The fixture creates the file SMALL and opens h_ on it before each of
 * its tests. Its helpers all work through h_ and so share one position: an insert or a walk moves
 * it. Update and Delete act on the record at that position, which is why tests read a record with
 * Get Equal before changing it.
 */
#include "store/handle.h"
#include "store/sqlite_database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/test_support.h"

namespace store {
namespace {

// Records of 8 bytes: key 0 = bytes 1-3 unique, key 1 = bytes 4-5 with duplicates.
FileSpec smallFile() { return FileSpec{"SMALL", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}; }

class HandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting from -1 proves that open itself sets the result to 0.
    int st = -1;
    db_ = dir_.open(true, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(db_->createFile(smallFile()), 0);
    ASSERT_EQ(h_.open(*db_, "SMALL"), 0);
  }
  // The key comes by value, so the found key is lost here; tests that look at it call h_ directly.
  int call(Op op, std::string& data, std::string key, int k = 0) { return h_.call(op, data, key, k); }
  int insert(const std::string& rec) {
    std::string data = rec, key;
    return h_.call(Op::Insert, data, key, 0);
  }
  // Walks the whole file on key k with Get First / Get Next, returning key-0 values.
  std::string walk(int k) {
    // Each record adds its three key bytes and a blank, so key "C  " shows as "C" and three
    // blanks. The loop ends on any status but 0, and it leaves h_ positioned away from where the
    // test had it.
    std::string data(8, ' '), key, seen;
    for (int st = h_.call(Op::GetFirst, data, key, k); st == 0; st = h_.call(Op::GetNext, data, key, k))
      seen += data.substr(0, 3) + " ";
    return seen;
  }
  // Members are destroyed in reverse order: the handle goes before its database, and the database
  // before the directory it lives in.
  testing::TestStore dir_;
  std::unique_ptr<Database> db_;
  Handle h_;
};

TEST_F(HandleTest, StatusesForTheExpectedOutcomes) {
  std::string data(8, ' ');
  EXPECT_EQ(call(Op::GetFirst, data, ""), status::kEndOfFile);
  // The Get First that failed on the empty file has set no position, so there is nothing to step
  // from or to update.
  EXPECT_EQ(call(Op::GetNext, data, ""), status::kInvalidPositioning);
  EXPECT_EQ(call(Op::Update, data, ""), status::kInvalidPositioning);
  ASSERT_EQ(insert("AAAxx..."), 0);
  // Key 1 differs, but key 0 is "AAA" again and is unique.
  EXPECT_EQ(insert("AAAyy..."), status::kDuplicateKey);
  EXPECT_EQ(call(Op::GetEqual, data, "ZZZ"), status::kKeyNotFound);
  EXPECT_EQ(call(Op::GetEqual, data, "AAA", 7), status::kInvalidKeyNumber);
  EXPECT_EQ(call(Op::GetGreater, data, "AAA"), status::kEndOfFile);
  // The key exists, so the status comes from the buffer: three bytes cannot take a record of
  // eight.
  std::string tiny(3, ' ');
  EXPECT_EQ(call(Op::GetEqual, tiny, "AAA"), status::kDataBufferTooShort);
  EXPECT_EQ(h_.close(), 0);
  EXPECT_EQ(h_.close(), status::kFileNotOpen);
  EXPECT_EQ(call(Op::GetFirst, data, ""), status::kFileNotOpen);
  Handle other;
  EXPECT_EQ(other.open(*db_, "MISSING"), status::kFileNotFound);
}

// The frame hands a program's record buffer to the handle as it is: a read that
// finds nothing must leave it as the program left it, and a write only reads it.
TEST_F(HandleTest, OnlyAReadThatFindsARecordChangesTheDataBuffer) {
  std::string data = "program.";
  EXPECT_EQ(call(Op::GetNext, data, ""), status::kInvalidPositioning);
  EXPECT_EQ(data, "program.");
  for (const bool snapshot : {false, true}) {
    SCOPED_TRACE(snapshot ? "from one snapshot" : "call by call");
    db_->setSnapshotReads(snapshot);
    data = snapshot ? "BBB11..." : "AAA11...";  // each the last record on both keys
    const std::string written = data;
    ASSERT_EQ(call(Op::Insert, data, ""), 0);
    EXPECT_EQ(data, written);
    // Byte 8 belongs to no key, so the update leaves the record last on both keys. It needs no
    // read first, because the insert has positioned the handle on the new record.
    data[7] = '!';
    ASSERT_EQ(call(Op::Update, data, ""), 0);
    EXPECT_EQ(data, written.substr(0, 7) + "!");
    // In turn: each found record (status 0) is the position the next misses start from.
    struct {
      Op op;
      const char* key;
      int key_number, status;
    } const misses[] = {
        {Op::GetEqual, "ZZZ", 0, status::kKeyNotFound},  {Op::GetGreater, "ZZZ", 0, status::kEndOfFile},
        {Op::GetEqual, "AAA", 7, status::kInvalidKeyNumber}, {Op::GetLast, "", 0, 0},
        {Op::GetNext, "", 0, status::kEndOfFile},           {Op::GetNext, "", 1, status::kEndOfFile},
        {Op::GetFirst, "", 0, 0},                          {Op::GetPrevious, "", 0, status::kEndOfFile},
    };
    // The buffer is refilled on each turn, since the rows with status 0 overwrite it. The two Get
    // Next rows both start from the record Get Last found, on key 0 and then on key 1, so the
    // first miss must not lose the position.
    for (const auto& m : misses) {
      data = "program.";
      EXPECT_EQ(call(m.op, data, m.key, m.key_number), m.status) << static_cast<int>(m.op);
      if (m.status != 0) {
        EXPECT_EQ(data, "program.") << static_cast<int>(m.op);
      }
    }
  }
}

// "A" is padded to "A  ", which equals the first key and not the start of "AB ". Get Greater from
// the same padded value must pass over "A  " and return "AB ".
TEST_F(HandleTest, ShortKeyBuffersArePaddedWithBlanksAndTheFoundKeyComesBack) {
  ASSERT_EQ(insert("A  11..."), 0);
  ASSERT_EQ(insert("AB 11..."), 0);
  std::string data(8, ' '), key = "A";
  ASSERT_EQ(h_.call(Op::GetEqual, data, key, 0), 0);
  EXPECT_EQ(data, "A  11...");
  EXPECT_EQ(key, "A  ");
  key = "A";
  ASSERT_EQ(h_.call(Op::GetGreater, data, key, 0), 0);
  EXPECT_EQ(key, "AB ");
}

TEST_F(HandleTest, DuplicatesKeepInsertionOrderAndAKeyChangeMovesToTheEnd) {
  for (auto r : {"C  11...", "A  11...", "B  22...", "D  11..."}) ASSERT_EQ(insert(r), 0);
  EXPECT_EQ(walk(1), "C   A   D   B   ");
  // Rewriting C with the same duplicate key keeps its place; changing it moves it.
  std::string data(8, ' '), key = "C";
  ASSERT_EQ(h_.call(Op::GetEqual, data, key, 0), 0);
  // Byte 7 lies outside both keys, so the order on key 1 must not change.
  data[6] = '!';
  ASSERT_EQ(h_.call(Op::Update, data, key, 0), 0);
  EXPECT_EQ(walk(1), "C   A   D   B   ");
  // The walk has left h_ on another record, so without this read the update would rewrite that one
  // instead of C.
  key = "C";
  ASSERT_EQ(h_.call(Op::GetEqual, data, key, 0), 0);
  // Bytes 4-5 are key 1: C leaves the records with "11" and goes behind B, which already has "22".
  data.replace(3, 2, "22");
  ASSERT_EQ(h_.call(Op::Update, data, key, 0), 0);
  EXPECT_EQ(walk(1), "A   D   B   C   ");
}

TEST_F(HandleTest, UpdateToAnExistingUniqueKeyChangesNothing) {
  ASSERT_EQ(insert("A  11..."), 0);
  ASSERT_EQ(insert("B  11..."), 0);
  std::string data(8, ' '), key = "B";
  ASSERT_EQ(h_.call(Op::GetEqual, data, key, 0), 0);
  // Both keys change here, but key 0 collides with the first record. The whole update must be
  // refused, the new key 1 value included.
  data = "A  99...";
  EXPECT_EQ(h_.call(Op::Update, data, key, 0), status::kDuplicateKey);
  key = "B";
  ASSERT_EQ(h_.call(Op::GetEqual, data, key, 0), 0);
  EXPECT_EQ(data, "B  11...");
}

TEST_F(HandleTest, AfterDeleteNextAndPreviousGoOnFromTheDeletedPlace) {
  for (auto r : {"A  11...", "B  11...", "C  11..."}) ASSERT_EQ(insert(r), 0);
  std::string data(8, ' '), key = "B";
  ASSERT_EQ(h_.call(Op::GetEqual, data, key, 1 - 1), 0);
  ASSERT_EQ(h_.call(Op::Delete, data, key, 0), 0);
  EXPECT_EQ(h_.call(Op::Delete, data, key, 0), status::kInvalidPositioning);
  // The record was found by key 0, yet the position holds on key 1 too: B stood second among the
  // "11" records, so C follows.
  ASSERT_EQ(h_.call(Op::GetNext, data, key, 1), 0);  // on the duplicate key
  EXPECT_EQ(data.substr(0, 3), "C  ");
  // The handle now stands on C, and going back along key 0 passes the gap B left and reaches A.
  ASSERT_EQ(h_.call(Op::GetPrevious, data, key, 0), 0);
  EXPECT_EQ(data.substr(0, 3), "A  ");
}

TEST_F(HandleTest, TransactionsCommitOrRollBackTogether) {
  std::string data, key;
  ASSERT_EQ(h_.call(Op::BeginTransaction, data, key, 0), 0);
  EXPECT_EQ(h_.call(Op::BeginTransaction, data, key, 0), status::kTransactionActive);
  ASSERT_EQ(insert("A  11..."), 0);
  EXPECT_EQ(insert("A  22..."), status::kDuplicateKey);  // fails alone, the transaction goes on
  ASSERT_EQ(insert("B  11..."), 0);
  ASSERT_EQ(h_.call(Op::AbortTransaction, data, key, 0), 0);
  EXPECT_EQ(walk(0), "");
  // The abort has ended the first transaction, so a new one can begin.
  ASSERT_EQ(h_.call(Op::BeginTransaction, data, key, 0), 0);
  ASSERT_EQ(insert("C  11..."), 0);
  ASSERT_EQ(h_.call(Op::EndTransaction, data, key, 0), 0);
  EXPECT_EQ(h_.call(Op::EndTransaction, data, key, 0), status::kNoTransaction);
  EXPECT_EQ(walk(0), "C   ");
}

// A transaction counts the duplicate order on without asking the store a record:
// what it counted must reach the store with the commit, go with an abort, and
// never outlive the transaction when another connection writes the file next
// (a stale count would give a later record the place of an earlier one).
TEST_F(HandleTest, DuplicateOrderHoldsAcrossTransactionsAbortsAndAnotherConnection) {
  std::string none;
  int st = -1;
  auto other_db = dir_.open(false, st);
  ASSERT_EQ(st, 0);
  Handle other;
  ASSERT_EQ(other.open(*other_db, "SMALL"), 0);
  // Takes its record by value because call needs a buffer it may write to.
  auto insertOther = [&](std::string data) { return other.call(Op::Insert, data, none, 0); };

  ASSERT_EQ(h_.call(Op::BeginTransaction, none, none, 0), 0);
  ASSERT_EQ(insert("A  11..."), 0);
  EXPECT_EQ(insert("A  11..."), status::kDuplicateKey);
  ASSERT_EQ(insert("B  11..."), 0);
  ASSERT_EQ(h_.call(Op::EndTransaction, none, none, 0), 0);
  // F can only land behind B if the order counted inside the transaction was stored by its commit.
  // E must then count on from F, not from this connection's own last value.
  ASSERT_EQ(insertOther("F  11..."), 0);
  ASSERT_EQ(h_.call(Op::BeginTransaction, none, none, 0), 0);
  ASSERT_EQ(insert("E  11..."), 0);
  ASSERT_EQ(h_.call(Op::EndTransaction, none, none, 0), 0);
  ASSERT_EQ(h_.call(Op::BeginTransaction, none, none, 0), 0);
  // C uses a place in the duplicate order that the abort must give up, before the other connection
  // adds H and I.
  ASSERT_EQ(insert("C  11..."), 0);
  ASSERT_EQ(h_.call(Op::AbortTransaction, none, none, 0), 0);
  ASSERT_EQ(insertOther("H  11..."), 0);
  ASSERT_EQ(insertOther("I  11..."), 0);
  ASSERT_EQ(insert("G  11..."), 0);
  // The expected order is not alphabetical, so a walk that followed key 0 could not pass for
  // insertion order.
  EXPECT_EQ(walk(1), "A   B   F   E   H   I   G   ");
}

// Both handles share one database. Get Last on the second must not pull the first away from A,
// whose next record is still B.
TEST_F(HandleTest, HandlesKeepTheirOwnPositions) {
  for (auto r : {"A  11...", "B  11...", "C  11..."}) ASSERT_EQ(insert(r), 0);
  Handle second;
  ASSERT_EQ(second.open(*db_, "SMALL"), 0);
  std::string d1(8, ' '), d2(8, ' '), k1, k2;
  ASSERT_EQ(h_.call(Op::GetFirst, d1, k1, 0), 0);
  ASSERT_EQ(second.call(Op::GetLast, d2, k2, 0), 0);
  ASSERT_EQ(h_.call(Op::GetNext, d1, k1, 0), 0);
  EXPECT_EQ(d1.substr(0, 1), "B");
  EXPECT_EQ(second.call(Op::GetNext, d2, k2, 0), status::kEndOfFile);
}

TEST_F(HandleTest, TwoProcessesWriteTheSameFileAtOnce) {
  // An SQLite connection must not be carried across fork, so the parent lets go of its handle and
  // database first and each child opens its own.
  h_.close();
  db_.reset();
  constexpr int kEach = 99;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] == 0) {
      int st = 0;
      auto db = dir_.open(false, st);
      Handle h;
      // Children leave through _exit, so they neither return into the test run nor destroy the
      // fixture they inherited. Codes 10 and 11 tell a failed open from a failed insert.
      if (!db || h.open(*db, "SMALL") != 0) _exit(10);
      for (int i = 0; i < kEach; ++i) {
        char rec[16];
        // The parts 1 + 2 + 2 + 3 make exactly 8 bytes: child 1 at i = 7 writes "B0711...". The
        // first letter keeps key 0 apart between the children, while all records share key 1 "11",
        // so both compete for places in the same duplicate order.
        snprintf(rec, sizeof rec, "%c%02d11...", 'A' + c, i);
        std::string data(rec, 8), key;
        if (h.call(Op::Insert, data, key, 0) != 0) _exit(11);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int ws = 0;
    waitpid(child, &ws, 0);
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 0);
  }
  int st = 0;
  db_ = dir_.open(false, st);
  ASSERT_EQ(h_.open(*db_, "SMALL"), 0);
  int count = 0;
  std::string data(8, ' '), key;
  // Counting along key 1 shows that each record also got its own entry in the contested index: 2 *
  // 99 = 198.
  for (int s = h_.call(Op::GetFirst, data, key, 1); s == 0; s = h_.call(Op::GetNext, data, key, 1)) ++count;
  EXPECT_EQ(count, 2 * kEach);
}

TEST(Database, AMissingStoreIsFileNotFound) {
  testing::TestStore dir;
  int st = 0;
  EXPECT_EQ(dir.open(false, st), nullptr);
  EXPECT_EQ(st, status::kFileNotFound);
}

TEST(Database, ADamagedStoreIsAnIoError) {
  if (testenv::onPostgres()) GTEST_SKIP() << "a database file of garbage exists only on the embedded engine";
  testing::TempDir dir;
  // The file does exist, so the result has to differ from that of a missing store.
  FILE* f = fopen((dir.path() / kDatabaseFileName).c_str(), "w");
  fputs("this is not a database, just some text that fills the header of the file", f);
  fclose(f);
  int st = 0;
  auto db = Database::open(dir.path(), false, st);
  EXPECT_EQ(db, nullptr);
  EXPECT_EQ(st, status::kIoError);
}

// The server's twin of a store that cannot be read: a server that cannot be
// reached gives the record manager's "not available", whatever the run's engine.
TEST(Database, AServerThatCannotBeReachedIsNotAvailable) {
  testing::TempDir dir;
  int st = 0;
  // libpq takes a host that starts with a slash as the folder of a Unix socket. No server listens
  // in a new temporary folder, so the connection fails without any network.
  const Location nowhere{kServerEngine, "host=" + dir.path().string() + " dbname=none connect_timeout=2", dir.path(),
                         "C:\\AP"};
  EXPECT_EQ(Database::open(nowhere, true, st), nullptr);
  EXPECT_EQ(st, status::kManagerUnavailable);
}

TEST(KeySpec, CatalogueTextRoundTrips) {
  std::vector<KeySpec> keys{{{{7, 6}}, true}, {{{1, 6}, {37, 5}, {7, 6}}, true}, {{{1, 5}}, false}};
  EXPECT_EQ(encodeKeys(keys), "7.6d;1.6+37.5+7.6d;1.5");
  // The texts are compared, which needs no equality operator on KeySpec.
  EXPECT_EQ(encodeKeys(decodeKeys(encodeKeys(keys))), encodeKeys(keys));
  EXPECT_THROW(decodeKeys("1.x"), std::invalid_argument);
}

}  // namespace
}  // namespace store
