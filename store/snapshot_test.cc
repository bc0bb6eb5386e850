// Reads from one snapshot against a second connection on the same database, as
// another workstation would use it: the snapshot sees one state, writes of the
// snapshot's own connection read and change the latest one.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <random>
#include <vector>

#include "store/handle.h"
#include "store/test_support.h"

namespace store {
namespace {

// Records of 8 bytes: key 0 = bytes 1-3 unique, key 1 = bytes 4-5 with duplicates.
FileSpec smallFile() { return FileSpec{"SMALL", 8, {KeySpec{{{1, 3}}, false}, KeySpec{{{4, 2}}, true}}}; }

struct Connection {
  std::unique_ptr<Database> db;
  Handle h;
  int call(Op op, std::string& data, std::string key, int k = 0) { return h.call(op, data, key, k); }
  int insert(std::string rec) {
    std::string key;
    return h.call(Op::Insert, rec, key, 0);
  }
  // The record of key-0 value `k0`, or the status when there is none.
  std::string find(const std::string& k0) {
    std::string data(8, ' ');
    const int st = call(Op::GetEqual, data, k0);
    return st == 0 ? data : "status " + std::to_string(st);
  }
  // Walks the rest of the file on key k with Get Next, returning the records.
  std::string walkOn(int k) {
    std::string data(8, ' '), seen;
    while (call(Op::GetNext, data, "", k) == 0) seen += data + " ";
    return seen;
  }
  std::string walk(int k) {
    std::string data(8, ' ');
    if (call(Op::GetFirst, data, "", k) != 0) return "";
    return data + " " + walkOn(k);
  }
  // Makes one call and adds its line to `out`: the operation, the key asked for, the
  // status and, when it succeeds, the record and the key the call gave back.
  void logCall(std::string& out, std::string& data, Op op, const std::string& key, int k) {
    std::string buffer = key;
    const int st = h.call(op, data, buffer, k);
    out += std::to_string(static_cast<int>(op)) + ":" + key + "=" + std::to_string(st) +
           (st == 0 ? " " + data + " " + buffer : "") + "\n";
  }
};

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int st = -1;
    a_.db = dir_.open(true, st);
    ASSERT_EQ(a_.db->createFile(smallFile()), 0);
    ASSERT_EQ(a_.h.open(*a_.db, "SMALL"), 0);
    for (const char* rec : {"AAA11aaa", "BBB22bbb", "CCC11ccc"}) ASSERT_EQ(a_.insert(rec), 0);
    b_.db = dir_.open(false, st);
    ASSERT_EQ(b_.h.open(*b_.db, "SMALL"), 0);
    a_.db->setSnapshotReads(true);
  }
  // B changes the file while A's snapshot is held: a new record, a changed one and a deleted one.
  void otherWorkstationWrites() {
    ASSERT_EQ(b_.insert("ABB11new"), 0);
    std::string data(8, ' ');
    ASSERT_EQ(b_.call(Op::GetEqual, data, "CCC"), 0);
    data = "CCC11chg";
    ASSERT_EQ(b_.call(Op::Update, data, "CCC"), 0);
    ASSERT_EQ(b_.call(Op::GetEqual, data, "BBB"), 0);
    ASSERT_EQ(b_.call(Op::Delete, data, ""), 0);
  }
  testing::TestStore dir_;
  Connection a_, b_;
};

TEST_F(SnapshotTest, AWalkSeesOneStateWhileAnotherConnectionWritesAndTheNextSnapshotSeesTheirs) {
  std::string data(8, ' ');
  ASSERT_EQ(a_.call(Op::GetFirst, data, ""), 0);
  otherWorkstationWrites();
  EXPECT_EQ(a_.walkOn(0), "BBB22bbb CCC11ccc ");
  EXPECT_EQ(a_.find("BBB"), "BBB22bbb");
  EXPECT_EQ(a_.walk(1), "AAA11aaa CCC11ccc BBB22bbb ");
  a_.db->releaseSnapshot();
  EXPECT_EQ(a_.walk(0), "AAA11aaa ABB11new CCC11chg ");
  EXPECT_EQ(a_.find("BBB"), "status 4");
}

TEST_F(SnapshotTest, WritesDuringASnapshotNeitherFailNorWorkOnItsOldState) {
  std::string data(8, ' ');
  ASSERT_EQ(a_.call(Op::GetFirst, data, ""), 0);
  otherWorkstationWrites();
  // B's insert took the next duplicate sequence: an insert reading the old counter
  // would collide with it, and a write on the old snapshot would be refused as busy.
  EXPECT_EQ(a_.insert("DDD11ddd"), 0);
  EXPECT_EQ(a_.insert("ABB22dup"), status::kDuplicateKey);  // B's record counts
  ASSERT_EQ(a_.call(Op::GetEqual, data, "AAA"), 0);
  data = "AAA22mod";
  EXPECT_EQ(a_.call(Op::Update, data, "AAA"), 0);
  // A's own reads after its writes see everything: B's changes and its own.
  EXPECT_EQ(a_.walk(1), "CCC11chg ABB11new DDD11ddd AAA22mod ");
  EXPECT_EQ(b_.walk(1), "CCC11chg ABB11new DDD11ddd AAA22mod ");
}

TEST_F(SnapshotTest, ADeleteDuringASnapshotIsDurableAtOnceAndTheWalkGoesOnFromIt) {
  std::string data(8, ' ');
  ASSERT_EQ(a_.call(Op::GetEqual, data, "BBB"), 0);
  ASSERT_EQ(a_.call(Op::Delete, data, ""), 0);
  EXPECT_EQ(b_.find("BBB"), "status 4");
  EXPECT_EQ(a_.walkOn(0), "CCC11ccc ");
}

// A walk on key 0 reads no other key's duplicate sequence; the position keeps it
// all the same, read from the walk's snapshot before that ends, so Get Next and Get
// Previous on key 1 go on from the walked record after another workstation deleted
// it, in a later snapshot.
TEST_F(SnapshotTest, AWalkedRecordDeletedElsewhereStillPlacesAWalkOnAnotherKey) {
  std::string data(8, ' ');
  ASSERT_EQ(a_.call(Op::GetFirst, data, ""), 0);
  ASSERT_EQ(a_.call(Op::GetNext, data, ""), 0);
  ASSERT_EQ(data, "BBB22bbb");
  ASSERT_EQ(b_.call(Op::GetEqual, data, "BBB"), 0);
  ASSERT_EQ(b_.call(Op::Delete, data, ""), 0);
  a_.db->releaseSnapshot();
  EXPECT_EQ(a_.call(Op::GetNext, data, "", 1), status::kEndOfFile);
  EXPECT_EQ(a_.call(Op::GetPrevious, data, "", 1), 0);
  EXPECT_EQ(data, "CCC11ccc");
}

// A record reached by a walk on key 0 keeps its place among the duplicates of key
// 1 (value 11: AAA, CCC, DDD in insertion order) whatever ends the walk's
// snapshot: nothing, a key wait, or the record's own Delete. A deleted CCC is
// inserted again, so the last case finds it after DDD.
TEST_F(SnapshotTest, ARecordWalkedToOnOneKeyStepsAmongItsDuplicatesOnAnother) {
  ASSERT_EQ(a_.insert("DDD11ddd"), 0);
  enum class Then { StayInSnapshot, ReleaseSnapshot, DeleteIt };
  const struct {
    Then then;
    Op op;
    const char* want;
  } cases[] = {
      {Then::StayInSnapshot, Op::GetPrevious, "AAA11aaa"}, {Then::StayInSnapshot, Op::GetNext, "DDD11ddd"},
      {Then::ReleaseSnapshot, Op::GetPrevious, "AAA11aaa"}, {Then::ReleaseSnapshot, Op::GetNext, "DDD11ddd"},
      {Then::DeleteIt, Op::GetNext, "DDD11ddd"},            {Then::DeleteIt, Op::GetPrevious, "DDD11ddd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.then) * 10 + static_cast<int>(c.op));
    std::string data(8, ' ');
    ASSERT_EQ(a_.call(Op::GetFirst, data, ""), 0);
    while (data.substr(0, 3) != "CCC") ASSERT_EQ(a_.call(Op::GetNext, data, ""), 0);
    if (c.then == Then::ReleaseSnapshot) a_.db->releaseSnapshot();
    if (c.then == Then::DeleteIt) {
      ASSERT_EQ(a_.call(Op::Delete, data, ""), 0);
    }
    ASSERT_EQ(a_.call(c.op, data, "", 1), 0);
    EXPECT_EQ(data, c.want);
    if (c.then == Then::DeleteIt) {
      ASSERT_EQ(a_.insert("CCC11ccc"), 0);  // back, last of its duplicates
    }
    a_.db->releaseSnapshot();
  }
}

TEST_F(SnapshotTest, ATransactionReadsTheLatestStateAndTheSnapshotResumesAfterIt) {
  std::string data(8, ' ');
  ASSERT_EQ(a_.call(Op::GetFirst, data, ""), 0);
  otherWorkstationWrites();
  ASSERT_EQ(a_.call(Op::BeginTransaction, data, ""), 0);
  EXPECT_EQ(a_.find("CCC"), "CCC11chg");
  ASSERT_EQ(a_.insert("EEE11eee"), 0);
  ASSERT_EQ(a_.call(Op::EndTransaction, data, ""), 0);
  EXPECT_EQ(a_.walk(0), "AAA11aaa ABB11new CCC11chg EEE11eee ");
}

// Lookups that go up a key (hits, misses between records and past the last),
// back down it, mixed with Get Next on both keys, give from one snapshot exactly
// what they give call by call: a server answers them from rows fetched ahead.
TEST_F(SnapshotTest, LookupsAndStepsFromOneSnapshotGiveWhatTheyGiveCallByCall) {
  for (int n = 0; n < 120; n += 2) {
    char rec[9];
    std::snprintf(rec, sizeof rec, "%03d%02dxyz", n, n % 5);
    ASSERT_EQ(a_.insert(rec), 0);
  }
  auto transcript = [](Connection& c) {
    std::string out, data(8, ' ');
    auto call = [&](Op op, const std::string& key, int k) { c.logCall(out, data, op, key, k); };
    auto number = [](int n) {
      char key[4];
      std::snprintf(key, sizeof key, "%03d", n);
      return std::string(key);
    };
    for (int n = 0; n < 130; ++n) {
      call(Op::GetEqual, number(n), 0);
      if (n % 7 == 0) {
        call(Op::GetNext, "", 0);
        call(Op::GetNext, "", 0);
      }
      if (n % 11 == 0) call(Op::GetGreater, number(n), 0);
      if (n % 13 == 0) {
        call(Op::GetGreaterOrEqual, "0" + std::to_string(n % 6), 1);
        for (int i = 0; i < 3; ++i) call(Op::GetNext, "", 1);
        call(Op::GetEqual, "0" + std::to_string(n % 5), 1);
        call(Op::GetNext, "", 1);
      }
    }
    for (int n = 125; n >= 0; n -= 9) {
      call(Op::GetEqual, number(n), 0);
      call(Op::GetGreaterOrEqual, number(n), 0);
      call(Op::GetNext, "", 0);
    }
    return out;
  };
  const std::string by_call = transcript(b_);
  EXPECT_EQ(transcript(a_), by_call);
  EXPECT_NE(by_call.find("=4\n"), std::string::npos);  // misses among the hits
}

// Lookups all over both keys (hits, misses between records and past the last, each
// followed by a few steps), thousands of them over a file of thousands of records
// with long duplicate chains, give from one snapshot exactly what they give call by
// call: a server reads the keys' rows in order for them, in chunks.
TEST_F(SnapshotTest, ScatteredLookupsFromOneSnapshotGiveWhatTheyGiveCallByCall) {
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  auto key0 = [&](int n) { return std::string{digits[n / 1296 % 36], digits[n / 36 % 36], digits[n % 36]}; };
  auto key1 = [](int n) {
    char k[12];
    std::snprintf(k, sizeof k, "%02d", n % 100);
    return std::string(k);
  };
  std::string none;
  ASSERT_EQ(a_.call(Op::BeginTransaction, none, ""), 0);
  for (int n = 0; n < 9000; ++n) ASSERT_EQ(a_.insert(key0(n * 5) + key1(n % 40) + "scx"), 0);
  ASSERT_EQ(a_.call(Op::EndTransaction, none, ""), 0);
  auto transcript = [&](Connection& c) {
    std::mt19937 rng(7);
    std::string out, data(8, ' ');
    auto call = [&](Op op, const std::string& key, int k) { c.logCall(out, data, op, key, k); };
    const Op lookups[] = {Op::GetEqual, Op::GetEqual, Op::GetGreaterOrEqual, Op::GetGreater};
    for (int i = 0; i < 3000; ++i) {
      const int k = static_cast<int>(rng() % 3 == 0);
      const std::string want = k == 0 ? key0(static_cast<int>(rng() % 46000)) : key1(static_cast<int>(rng() % 45));
      call(lookups[rng() % 4], want, k);
      for (auto steps = rng() % 3; steps > 0; --steps) call(rng() % 4 ? Op::GetNext : Op::GetPrevious, "", k);
    }
    return out;
  };
  const std::string by_call = transcript(b_);
  EXPECT_EQ(transcript(a_), by_call);
  EXPECT_NE(by_call.find("=4\n"), std::string::npos);  // misses among the hits
  EXPECT_NE(by_call.find("=9\n"), std::string::npos);  // and past the last record
}

// A long walk from one snapshot, read a batch ahead on a server, sees one state
// however the connection is used meanwhile (another handle's lookup), and after the
// snapshot is given up (a key wait) the latest: the other workstation's record
// added ahead of it shows only then. Along a duplicate key too.
TEST_F(SnapshotTest, ALongWalkReadsOneStateUntilTheSnapshotIsGivenUpThenTheLatest) {
  std::vector<std::string> records = {"AAA11aaa", "BBB22bbb", "CCC11ccc"};
  for (int n = 0; n < 2000; ++n) {
    char rec[9];
    std::snprintf(rec, sizeof rec, "%c%02d%02dwlk", '0' + n / 100, n % 100, n % 7);
    records.emplace_back(rec);
    ASSERT_EQ(a_.insert(rec), 0);
  }
  Handle lookups;
  ASSERT_EQ(lookups.open(*a_.db, "SMALL"), 0);
  std::vector<std::string> by_key0 = records;
  std::sort(by_key0.begin(), by_key0.end());
  std::string data(8, ' '), key;
  std::vector<std::string> seen;
  for (int st = a_.h.call(Op::GetFirst, data, key, 0); st == 0; st = a_.h.call(Op::GetNext, data, key, 0)) {
    seen.push_back(data);
    if (seen.size() == 500) {
      ASSERT_EQ(b_.insert("Czz11new"), 0);
    }
    if (seen.size() == 700) {
      std::string found(8, ' '), k = "AAA";
      ASSERT_EQ(lookups.call(Op::GetEqual, found, k, 0), 0);
    }
    if (seen.size() == 1000) a_.db->releaseSnapshot();
  }
  by_key0.push_back("Czz11new");
  EXPECT_EQ(seen, by_key0);

  // Duplicates in the order they were added, key value by key value.
  std::vector<std::string> by_key1 = records;
  by_key1.push_back("Czz11new");
  std::stable_sort(by_key1.begin(), by_key1.end(),
                   [](const std::string& x, const std::string& y) { return x.substr(3, 2) < y.substr(3, 2); });
  seen.clear();
  for (int st = a_.h.call(Op::GetFirst, data, key, 1); st == 0; st = a_.h.call(Op::GetNext, data, key, 1))
    seen.push_back(data);
  EXPECT_EQ(seen, by_key1);
}

}  // namespace
}  // namespace store
