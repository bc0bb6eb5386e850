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
#include "tests/env/testenv.h"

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

// `count` records of the small file in key-0 order "A00" to "A99", "B00" and on,
// with seven duplicate values of key 1: walks long enough that a server sends
// their next batches ahead.
void fillForLongWalks(Connection& c, int count) {
  std::string none;
  ASSERT_EQ(c.call(Op::BeginTransaction, none, ""), 0);
  for (int n = 0; n < count; ++n) {
    char rec[9];
    std::snprintf(rec, sizeof rec, "%c%02d%02dlng", 'A' + n / 100, n % 100, n % 7);
    ASSERT_EQ(c.insert(rec), 0);
  }
  ASSERT_EQ(c.call(Op::EndTransaction, none, ""), 0);
}

// Two walks on one connection, one on each key, going on by turns, with lookups on
// a third handle between their steps: from one snapshot each gets what it gets
// call by call, however the batches the server sends ahead for both are in flight.
TEST_F(SnapshotTest, TwoWalksAndLookupsByTurnsOnOneConnectionGiveWhatTheyGiveCallByCall) {
  fillForLongWalks(a_, 1500);
  auto transcript = [](Connection& c) {
    Handle on_key1, lookups;
    EXPECT_EQ(on_key1.open(*c.db, "SMALL"), 0);
    EXPECT_EQ(lookups.open(*c.db, "SMALL"), 0);
    std::string out, data0(8, ' '), data1(8, ' '), found(8, ' ');
    auto log = [&](Handle& h, std::string& data, Op op, std::string key, int k) {
      const std::string asked = key;
      const int st = h.call(op, data, key, k);
      out += std::to_string(static_cast<int>(op)) + ":" + asked + "=" + std::to_string(st) + (st == 0 ? " " + data : "") + "\n";
      return st;
    };
    int st0 = log(c.h, data0, Op::GetFirst, "", 0), st1 = log(on_key1, data1, Op::GetLast, "", 1);
    // In bursts of unlike lengths, so that either walk may need its next batch
    // first, with the other's in flight.
    const int bursts0[] = {17, 3, 60, 5, 1, 33}, bursts1[] = {2, 40, 9, 70, 20, 1};
    for (int i = 0; st0 == 0 || st1 == 0; ++i) {
      for (int n = 0; st0 == 0 && n < bursts0[i % 6]; ++n) st0 = log(c.h, data0, Op::GetNext, "", 0);
      for (int n = 0; st1 == 0 && n < bursts1[i % 6]; ++n) st1 = log(on_key1, data1, Op::GetPrevious, "", 1);
      log(lookups, found, i % 2 ? Op::GetEqual : Op::GetGreater, i % 2 ? data1.substr(0, 3) : data0.substr(3, 2), i % 2 ? 0 : 1);
    }
    return out;
  };
  const std::string by_call = transcript(b_);
  EXPECT_EQ(transcript(a_), by_call);
  EXPECT_GE(std::count(by_call.begin(), by_call.end(), '\n'), 2 + 1500 + 1500);  // both walks to their ends
}

// A write of the walk's own connection, made while the walk's next batch is in
// flight, ends the snapshot and is seen by the walk at once: the batch fetched
// ahead in the old snapshot is never taken.
TEST_F(SnapshotTest, AWriteWhileTheNextBatchIsInFlightShowsInTheWalkAtOnce) {
  fillForLongWalks(a_, 1500);
  Handle writer;
  ASSERT_EQ(writer.open(*a_.db, "SMALL"), 0);
  std::string data(8, ' '), key;
  std::vector<std::string> seen;
  for (int st = a_.h.call(Op::GetFirst, data, key, 0); st == 0; st = a_.h.call(Op::GetNext, data, key, 0)) {
    seen.push_back(data);
    if (seen.size() == 100) {
      std::string rec = "B1zzzmid", k;
      ASSERT_EQ(writer.call(Op::Insert, rec, k, 0), 0);  // past the walk, inside the batch ahead
      rec = "A5zzzold";
      ASSERT_EQ(writer.call(Op::Insert, rec, k, 0), 0);  // behind it
    }
  }
  ASSERT_EQ(seen.size(), 3 + 1500 + 1U);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "B1zzzmid"), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "A5zzzold"), 0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(b_.find("A5z"), "A5zzzold");
}

// A connection the server ends while a walk's next batch is in flight: the walk
// ends on status 20 after the records it had in order, never on an end of file,
// and so does every later call.
TEST_F(SnapshotTest, AConnectionLostWhileTheNextBatchIsInFlightGivesStatus20) {
  if (!dir_.onServer()) GTEST_SKIP() << "a server's connection";
  fillForLongWalks(a_, 1500);
  std::string data(8, ' '), key;
  std::vector<std::string> seen;
  int st = a_.h.call(Op::GetFirst, data, key, 0);
  for (; st == 0; st = a_.h.call(Op::GetNext, data, key, 0)) {
    seen.push_back(data);
    if (seen.size() == 100) {
      // The walk's connection is the one holding a snapshot.
      testenv::query(dir_.location().conninfo,
                     "SELECT pg_terminate_backend(pid, 10000) FROM (SELECT pid FROM pg_stat_activity WHERE "
                     "datname = current_database() AND pid <> pg_backend_pid() AND backend_xmin IS NOT NULL "
                     "OFFSET 0) AS holding");
    }
  }
  EXPECT_EQ(st, status::kManagerUnavailable);
  EXPECT_LT(seen.size(), 1500U);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(a_.find("A00"), "status 20");
  EXPECT_EQ(a_.call(Op::GetNext, data, "", 1), status::kManagerUnavailable);
}

}  // namespace
}  // namespace store
