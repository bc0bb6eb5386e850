// Updates inside a program's own transaction, as a posting run makes them: each
// record it walks updated in place, other handles looking the same records up.
// On the server such an Update that changes no key goes with the next call that
// waits, and the rows the handles fetched before stay in use with the new records;
// what every handle reads must still be the latest state, and a write the server
// refuses must fail the transaction before anything of it is committed.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <ostream>
#include <string>

#include "store/handle.h"
#include "store/postgres_database.h"
#include "store/layout.h"
#include "store/postgres_layout.h"
#include "store/record_checksum.h"
#include "store/test_support.h"
#include "store/transaction.h"
#include "tests/env/testenv.h"

namespace store {
namespace {

constexpr int kRecords = 300;

// Record n: its number in 3 digits (the unique key), a group of two digits (a
// duplicate key, n mod 3) and three bytes a posting marks.
std::string record(int n, std::string marks = "...") {
  std::string r = std::to_string(1000 + n).substr(1) + "0" + std::to_string(n % 3) + marks;
  return r;
}
std::string number(int n) { return std::to_string(1000 + n).substr(1); }

class TransactionUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    int st = -1;
    db_ = dir_.open(true, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(db_->createFile({"VOUCH", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}), 0);
    ASSERT_EQ(db_->createFile({"OTHER", 8, {KeySpec{{{1, 3}}, false}}}), 0);
    for (Handle* h : {&walker_, &reader_, &follower_, &holder_}) ASSERT_EQ(h->open(*db_, "VOUCH"), 0);
    ASSERT_EQ(other_.open(*db_, "OTHER"), 0);
    for (int n = 0; n < kRecords; ++n) ASSERT_EQ(call(walker_, Op::Insert, record(n)), 0);
  }
  // A call with a buffer of the record's size; the record read is left in `data_`.
  int call(Handle& h, Op op, std::string data = std::string(8, ' '), std::string key = "", int key_number = 0) {
    const int st = h.call(op, data, key, key_number);
    data_ = data;
    return st;
  }
  int getEqual(Handle& h, int n) { return call(h, Op::GetEqual, std::string(8, ' '), number(n)); }
  // Every record of VOUCH in key order as a new session finds it.
  std::string committed() {
    int st = -1;
    auto other = dir_.open(false, st);
    EXPECT_EQ(st, 0);
    Handle h;
    EXPECT_EQ(h.open(*other, "VOUCH"), 0);
    std::string seen, data(8, ' '), key;
    for (st = h.call(Op::GetFirst, data, key, 0); st == 0; st = h.call(Op::GetNext, data, key, 0)) seen += data + " ";
    return seen;
  }
  std::string untouched() {
    std::string all;
    for (int n = 0; n < kRecords; ++n) all += record(n) + " ";
    return all;
  }
  testing::TestStore dir_;
  std::unique_ptr<Database> db_;
  Handle walker_, reader_, follower_, holder_, other_;
  std::string data_;
};

// The walker marks every record in key order. The reader has looked every record
// up before (scattered, so it holds the whole key read ahead) and looks records up
// again on both sides of the walker; the follower walks the same key at half the
// walker's pace, on rows fetched ahead of the walker's Updates. Each sees every
// Update made so far and none not yet made. A record another handle read before
// the walker marked it and then updates itself is written over whole, as outside
// a transaction; an Update to a repeated key is refused at once and the
// transaction goes on.
TEST_F(TransactionUpdates, EveryHandleSeesEachUpdateOfTheTransactionOnRowsItFetchedBefore) {
  Transaction tx(*db_);
  ASSERT_EQ(tx.status(), 0);
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(getEqual(reader_, (i * 37) % kRecords), 0);
  constexpr int kHolders = 250;
  ASSERT_EQ(getEqual(holder_, kHolders), 0);
  std::string key;
  int n = 0, followed = 0;
  for (int st = call(walker_, Op::GetFirst); st == 0; st = call(walker_, Op::GetNext), ++n) {
    ASSERT_EQ(data_, record(n)) << "the walker reads what is stored";
    std::string marked = data_.substr(0, 5) + "!..";
    ASSERT_EQ(walker_.call(Op::Update, marked, key, 0), 0);
    const int ahead = (n * 7 + 11) % kRecords;
    ASSERT_EQ(getEqual(reader_, ahead), 0);
    const char* marks = ahead == kHolders && n >= kHolders + 5 ? ".r." : ahead <= n ? "!.." : "...";
    EXPECT_EQ(data_, record(ahead, marks)) << "looked up at record " << n;
    if (n % 2 == 0) {
      ASSERT_EQ(call(follower_, n == 0 ? Op::GetFirst : Op::GetNext), 0);
      EXPECT_EQ(data_, record(followed, "!..")) << "the follower at record " << followed;
      ++followed;
    }
    if (n == kHolders + 5) {
      std::string own = record(kHolders, ".r.");
      ASSERT_EQ(holder_.call(Op::Update, own, key, 0), 0) << "the stored row changed behind the holder's position";
      ASSERT_EQ(getEqual(reader_, kHolders), 0);
      EXPECT_EQ(data_, record(kHolders, ".r."));
      ASSERT_EQ(getEqual(walker_, kHolders), 0);
      EXPECT_EQ(data_, record(kHolders, ".r."));
      ASSERT_EQ(getEqual(walker_, n), 0);  // back where the walk was
    }
    if (n == 270) {
      ASSERT_EQ(getEqual(reader_, 7), 0);
      std::string repeated = number(8) + data_.substr(3);
      EXPECT_EQ(reader_.call(Op::Update, repeated, key, 0), status::kDuplicateKey);
      ASSERT_EQ(getEqual(reader_, 7), 0);
      EXPECT_EQ(data_, record(7, "!.."));
    }
  }
  EXPECT_EQ(n, kRecords);
  ASSERT_EQ(tx.commit(), 0);
  std::string expected;
  for (int i = 0; i < kRecords; ++i) expected += record(i, i == kHolders ? ".r." : "!..") + " ";
  EXPECT_EQ(committed(), expected);
}

// The server's session of a store, and a record file's table in it.
int backendOf(Database& db) { return PQbackendPID(dynamic_cast<PostgresDatabase&>(db).session().raw()); }
std::string tableOf(Database& db, const std::string& file) {
  return pg::tableName(dynamic_cast<PostgresDatabase&>(db).schema(), file);
}

// How the server fails an Update of the transaction, after the Update was made.
enum class Fault { RefusesTheRecord, RowChangedBehindTheStore, EndsTheSession };
struct FailureCase {
  const char* name;
  Fault fault;
  int status;
  bool next_call_waits;  // a call that goes to the server comes before the commit
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DeferredUpdateFailures : public TransactionUpdates, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    if (!testenv::onPostgres()) GTEST_SKIP() << "the server's own failures";
    TransactionUpdates::SetUp();
  }
};

// Whatever the way the server fails the write, the program hears of it at the
// latest at the commit, which is refused: nothing the transaction wrote, the
// writes before the failed one included, is ever committed.
TEST_P(DeferredUpdateFailures, FailTheTransactionAtTheNextCallThatWaitsOrAtTheCommitAndNothingIsCommitted) {
  const FailureCase& c = GetParam();
  const std::string conninfo = dir_.location().conninfo;
  const std::string table = tableOf(*db_, "VOUCH");
  if (c.fault == Fault::RefusesTheRecord) {
    testenv::query(conninfo,
                   "CREATE OR REPLACE FUNCTION public.refuse_marked() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$BEGIN IF position('\\x21'::bytea IN NEW.rec) > 0 THEN RAISE EXCEPTION 'refused'; END IF; "
                   "RETURN NEW; END$$");
    testenv::query(conninfo, "CREATE TRIGGER refuse BEFORE UPDATE ON " + table +
                                 " FOR EACH ROW EXECUTE FUNCTION public.refuse_marked()");
  }
  Transaction tx(*db_);
  ASSERT_EQ(tx.status(), 0);
  ASSERT_EQ(call(other_, Op::Insert, "NEW....."), 0);
  std::string key;
  ASSERT_EQ(call(walker_, Op::GetFirst), 0);
  std::string first = record(0, "-..");
  ASSERT_EQ(walker_.call(Op::Update, first, key, 0), 0) << "an Update the server takes";
  ASSERT_EQ(call(walker_, Op::GetNext), 0);
  const std::string behind = "00101xxx";
  if (c.fault == Fault::RowChangedBehindTheStore)
    testenv::query(conninfo, "UPDATE " + table + " SET rec = '\\x3030313031787878'::bytea, " + tableChecksumColumn() +
                                 " = " + std::to_string(tableCopyChecksum(behind)) + " WHERE k0 = '\\x303031'");
  std::string marked = record(1, "!..");
  ASSERT_EQ(walker_.call(Op::Update, marked, key, 0), 0) << "the Update that fails, not yet sent";
  if (c.fault == Fault::EndsTheSession)
    testenv::query(conninfo, "SELECT pg_terminate_backend(" + std::to_string(backendOf(*db_)) + ", 10000)");
  if (c.next_call_waits) {
    EXPECT_EQ(call(other_, Op::GetFirst), c.status) << "the next call that goes to the server";
    EXPECT_EQ(call(walker_, Op::GetNext), c.status) << "and every call after it";
    std::string more = "MORE....";
    EXPECT_EQ(other_.call(Op::Insert, more, key, 0), c.status);
  }
  EXPECT_EQ(tx.commit(), c.status) << "the commit is refused";
  tx.rollback();
  if (c.fault == Fault::RowChangedBehindTheStore) {
    EXPECT_EQ(committed(), record(0) + " " + behind + " " + untouched().substr(18));
  } else {
    EXPECT_EQ(committed(), untouched());
  }
  int st = -1;
  auto fresh = dir_.open(false, st);
  ASSERT_EQ(st, 0);
  Handle h;
  ASSERT_EQ(h.open(*fresh, "OTHER"), 0);
  std::string data(8, ' ');
  EXPECT_EQ(h.call(Op::GetFirst, data, key, 0), status::kEndOfFile) << "the Insert before the failure is undone";
  if (c.fault == Fault::EndsTheSession) return;
  // The store goes on: the next transaction writes.
  Transaction again(*db_);
  ASSERT_EQ(again.status(), 0);
  ASSERT_EQ(call(walker_, Op::GetFirst), 0);
  std::string next = record(0, "+..");
  ASSERT_EQ(walker_.call(Op::Update, next, key, 0), 0);
  EXPECT_EQ(again.commit(), 0);
  EXPECT_EQ(committed().substr(0, 9), record(0, "+..") + " ");
}

INSTANTIATE_TEST_SUITE_P(
    OnTheServer, DeferredUpdateFailures,
    ::testing::Values(FailureCase{"RefusedAtTheNextCall", Fault::RefusesTheRecord, status::kIoError, true},
                      FailureCase{"RefusedAtTheCommit", Fault::RefusesTheRecord, status::kIoError, false},
                      FailureCase{"ChangedBehindAtTheNextCall", Fault::RowChangedBehindTheStore, status::kIoError, true},
                      FailureCase{"ChangedBehindAtTheCommit", Fault::RowChangedBehindTheStore, status::kIoError, false},
                      FailureCase{"SessionEndedAtTheNextCall", Fault::EndsTheSession, status::kManagerUnavailable, true},
                      FailureCase{"SessionEndedAtTheCommit", Fault::EndsTheSession, status::kManagerUnavailable, false}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace store
