#include "store/transaction.h"

#include <gtest/gtest.h>

#include "store/handle.h"
#include "store/test_support.h"

namespace store {
namespace {

// Two record files of one directory, as a check run changes a voucher and writes
// its check-book entry: records of 4 bytes keyed on bytes 1-2.
class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = openStore();
    for (const char* name : {"FIRST", "SECOND"}) ASSERT_EQ(db_->createFile({name, 4, {KeySpec{{{1, 2}}, false}}}), 0);
    ASSERT_EQ(first_.open(*db_, "FIRST"), 0);
    ASSERT_EQ(second_.open(*db_, "SECOND"), 0);
  }
  void TearDown() override { fault::setPlan({}); }
  std::unique_ptr<Database> openStore() {
    int st = -1;
    auto db = dir_.open(true, st);
    EXPECT_EQ(st, 0);
    return db;
  }
  static int insert(Handle& h, std::string record) {
    std::string key;
    return h.call(Op::Insert, record, key, 0);
  }
  // The keys of every record of both files as another process finds them.
  std::string seenFromOutside() {
    auto other = openStore();
    std::string seen;
    for (const char* name : {"FIRST", "SECOND"}) {
      Handle h;
      EXPECT_EQ(h.open(*other, name), 0);
      std::string data(4, ' '), key;
      seen += std::string(name) + ":";
      for (int st = h.call(Op::GetFirst, data, key, 0); st == 0; st = h.call(Op::GetNext, data, key, 0))
        seen += " " + data;
      seen += ";";
    }
    return seen;
  }
  void changeBoth() {
    EXPECT_EQ(insert(first_, "V1v1"), 0);
    EXPECT_EQ(insert(second_, "C1c1"), 0);
  }
  testing::TestStore dir_;
  std::unique_ptr<Database> db_;
  Handle first_, second_;
};

// One writer a directory's store at a time, on either engine: while one process's
// transaction is open, another's write waits for it and, when it is not ended in
// time, gives 85 with nothing written; its reads go on meanwhile.
TEST_F(TransactionTest, AnOpenTransactionHoldsOffAnotherProcesssWriteWhichGivesUpWith85) {
  Transaction tx(*db_);
  ASSERT_EQ(tx.status(), 0);
  changeBoth();
  auto other = openStore();
  Handle h;
  ASSERT_EQ(h.open(*other, "FIRST"), 0);
  EXPECT_EQ(insert(h, "X1x1"), status::kFileLocked);
  EXPECT_EQ(seenFromOutside(), "FIRST:;SECOND:;");
  ASSERT_EQ(tx.commit(), 0);
  EXPECT_EQ(insert(h, "X1x1"), 0);
  EXPECT_EQ(seenFromOutside(), "FIRST: V1v1 X1x1;SECOND: C1c1;");
}

TEST_F(TransactionTest, ACommitMakesTheChangesOfSeveralFilesDurableTogether) {
  Transaction tx(*db_);
  ASSERT_EQ(tx.status(), 0);
  changeBoth();
  EXPECT_EQ(seenFromOutside(), "FIRST:;SECOND:;");  // nothing is seen before the commit
  EXPECT_EQ(tx.commit(), 0);
  EXPECT_FALSE(tx.active());
  EXPECT_EQ(seenFromOutside(), "FIRST: V1v1;SECOND: C1c1;");
}

TEST_F(TransactionTest, LeavingTheScopeWithoutACommitUndoesEveryChange) {
  ASSERT_EQ(insert(first_, "OLDo"), 0);
  try {
    Transaction tx(*db_);
    changeBoth();
    throw std::runtime_error("a fatal screen unwinding to main");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(seenFromOutside(), "FIRST: OLDo;SECOND:;");
  {
    Transaction tx(*db_);
    changeBoth();
    tx.rollback();
    EXPECT_EQ(tx.commit(), 0);  // nothing left to commit
  }
  EXPECT_EQ(seenFromOutside(), "FIRST: OLDo;SECOND:;");
}

TEST_F(TransactionTest, OneTransactionAtATimeWithTheRecordManagersOwnOperations) {
  std::string none;
  ASSERT_EQ(first_.call(Op::BeginTransaction, none, none, 0), 0);
  {
    Transaction inner(*db_);
    EXPECT_EQ(inner.status(), status::kTransactionActive);
    EXPECT_FALSE(inner.active());
    EXPECT_EQ(inner.commit(), status::kTransactionActive);
  }
  EXPECT_TRUE(db_->inTransaction());  // the failed inner one did not undo the outer
  EXPECT_EQ(first_.call(Op::AbortTransaction, none, none, 0), 0);
  {
    Transaction tx(*db_);
    changeBoth();
    EXPECT_EQ(second_.call(Op::AbortTransaction, none, none, 0), 0);  // undone by operation 21
    EXPECT_EQ(tx.commit(), status::kNoTransaction);
  }
  EXPECT_EQ(seenFromOutside(), "FIRST:;SECOND:;");
}

TEST_F(TransactionTest, AFailedCommitStaysOpenAndTheDestructorUndoesIt) {
  fault::setPlan({.at = 3, .status = status::kFileLocked});
  {
    Transaction tx(*db_);
    changeBoth();                                   // writes 1 and 2
    EXPECT_EQ(tx.commit(), status::kFileLocked);    // write 3
    EXPECT_TRUE(tx.active());
  }
  EXPECT_EQ(seenFromOutside(), "FIRST:;SECOND:;");
  Transaction tx(*db_);
  changeBoth();
  EXPECT_EQ(tx.commit(), 0);
  EXPECT_EQ(seenFromOutside(), "FIRST: V1v1;SECOND: C1c1;");
}

TEST_F(TransactionTest, ACrashAtAnyWriteBeforeTheCommitEndsLeavesNothing) {
  // The child process makes its own connection, as a program of its own would.
  auto act = [&] {
    auto db = openStore();
    Handle first, second;
    if (first.open(*db, "FIRST") != 0 || second.open(*db, "SECOND") != 0) std::abort();
    Transaction tx(*db);
    if (insert(first, "V1v1") != 0 || insert(second, "C1c1") != 0 || tx.commit() != 0) std::abort();
  };
  for (int n = 1; n <= 3; ++n) {  // two inserts and the commit
    ASSERT_TRUE(testing::killedAtWrite(n, act)) << "write " << n;
    EXPECT_EQ(seenFromOutside(), "FIRST:;SECOND:;") << "after a kill at write " << n;
  }
  EXPECT_FALSE(testing::killedAtWrite(4, act));  // no fourth write: the act completes
  EXPECT_EQ(seenFromOutside(), "FIRST: V1v1;SECOND: C1c1;");
}

// Inside a transaction a walk that updates each record it reads sees the latest
// state at every step: a record the other handle adds ahead of it, and its own
// updates when it looks back at them; what it wrote is what is stored.
TEST(TransactionWalk, AWalkThatUpdatesWhatItReadsSeesEveryChangeOfTheTransaction) {
  testing::TestStore dir;
  int st = -1;
  auto db = dir.open(true, st);
  ASSERT_EQ(db->createFile(FileSpec{"SMALL", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}), 0);
  Handle h, other;
  ASSERT_EQ(h.open(*db, "SMALL"), 0);
  ASSERT_EQ(other.open(*db, "SMALL"), 0);
  for (std::string r : {"A  11...", "B  11...", "C  22...", "D  22...", "E  33..."}) {
    std::string key;
    ASSERT_EQ(h.call(Op::Insert, r, key, 0), 0);
  }
  Transaction tx(*db);
  ASSERT_EQ(tx.status(), 0);
  std::string data(8, ' '), key, seen;
  for (st = h.call(Op::GetFirst, data, key, 1); st == 0; st = h.call(Op::GetNext, data, key, 1)) {
    seen += data + " ";
    data[7] = '!';
    ASSERT_EQ(h.call(Op::Update, data, key, 1), 0);
    if (data[0] == 'C') {
      key = "22";
      ASSERT_EQ(h.call(Op::GetEqual, data, key, 1), 0);
      seen += "(" + data + ") ";
      std::string f = "F  22...", fkey;
      ASSERT_EQ(other.call(Op::Insert, f, fkey, 0), 0);
    }
  }
  EXPECT_EQ(st, status::kEndOfFile);
  EXPECT_EQ(seen, "A  11... B  11... C  22... (C  22..!) D  22... F  22... E  33... ");
  EXPECT_EQ(tx.commit(), 0);
  seen.clear();
  for (st = other.call(Op::GetFirst, data, key, 0); st == 0; st = other.call(Op::GetNext, data, key, 0)) seen += data + " ";
  EXPECT_EQ(seen, "A  11..! B  11..! C  22..! D  22..! E  33..! F  22..! ");
}

}  // namespace
}  // namespace store
