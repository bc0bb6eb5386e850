#include "store/fault_injection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "store/handle.h"
#include "store/test_support.h"
#include "store/work_file.h"

namespace store {
namespace {

// Each test leaves the seam as an unset environment would.
class FaultTest : public ::testing::Test {
 protected:
  void TearDown() override { fault::setPlan({}); }
};

TEST_F(FaultTest, TheEnvironmentNamesTheWriteAndWhatHappensThere) {
  struct Case {
    const char* at;
    long want_at;
    int want_status;
  };
  for (const Case& c : {Case{"7", 7, 0}, Case{"12:85", 12, 85}, Case{"", 0, 0}}) {
    setenv("AP_FAULT_AT", c.at, 1);
    const fault::Plan p = fault::planFromEnvironment();
    EXPECT_EQ(p.at, c.want_at) << c.at;
    EXPECT_EQ(p.status, c.want_status) << c.at;
  }
  for (const char* bad : {"0", "x", "-3", "4:", "4:0", "4:85x", " 4"}) {
    setenv("AP_FAULT_AT", bad, 1);
    try {
      (void)fault::planFromEnvironment();
      ADD_FAILURE() << "accepted " << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind("AP_FAULT_AT: ", 0), 0u) << e.what();
    }
  }
  unsetenv("AP_FAULT_AT");
  setenv("AP_FAULT_DONE", "40", 1);
  setenv("AP_FAULT_COUNT", "/tmp/count", 1);
  const fault::Plan p = fault::planFromEnvironment();
  EXPECT_EQ(p.done, 40);
  EXPECT_EQ(p.count_file, "/tmp/count");
  unsetenv("AP_FAULT_DONE");
  unsetenv("AP_FAULT_COUNT");
}

// Records of 4 bytes, key 0 = bytes 1-2.
class StoreFaultTest : public FaultTest {
 protected:
  void SetUp() override {
    int st = -1;
    db_ = dir_.open(true, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(db_->createFile(FileSpec{"TINY", 4, {KeySpec{{{1, 2}}, false}}}), 0);
    ASSERT_EQ(h_.open(*db_, "TINY"), 0);
  }
  int call(Op op, std::string record = "    ") {
    std::string key;
    return h_.call(op, record, key, 0);
  }
  // The record of key `key`, or nothing.
  std::string get(std::string key) {
    std::string data(4, ' ');
    return h_.call(Op::GetEqual, data, key, 0) == 0 ? data : "";
  }
  std::string keys() {
    std::string data(4, ' '), key, seen;
    for (int st = h_.call(Op::GetFirst, data, key, 0); st == 0; st = h_.call(Op::GetNext, data, key, 0))
      seen += data.substr(0, 2) + " ";
    return seen;
  }
  testing::TestStore dir_;
  std::unique_ptr<Database> db_;
  Handle h_;
};

TEST_F(StoreFaultTest, EveryChangeAndEachCommitIsOneWriteAndReadsAreNone) {
  fault::setPlan({.at = 3, .status = status::kIoError});
  ASSERT_EQ(call(Op::BeginTransaction), 0);
  EXPECT_EQ(call(Op::Insert, "AAaa"), 0);                // write 1
  EXPECT_EQ(call(Op::Insert, "BBbb"), 0);                // write 2
  EXPECT_EQ(call(Op::Insert, "CCcc"), status::kIoError);  // write 3 fails and changes nothing
  EXPECT_EQ(get("BB"), "BBbb");                          // reads are not writes
  EXPECT_EQ(call(Op::Update, "BBxx"), 0);                // write 4
  EXPECT_EQ(call(Op::EndTransaction), 0);                // write 5: the commit
  EXPECT_EQ(get("AA"), "AAaa");
  EXPECT_EQ(call(Op::Delete), 0);                        // write 6
  EXPECT_EQ(fault::writesMade(), 6);
  EXPECT_EQ(fault::lastWriteNumber(), 6);
  EXPECT_EQ(keys(), "BB ");
  EXPECT_EQ(get("BB"), "BBxx");
}

TEST_F(StoreFaultTest, AFailedCommitLeavesTheTransactionForTheCallerToAbort) {
  fault::setPlan({.at = 2, .status = status::kFileLocked});
  ASSERT_EQ(call(Op::BeginTransaction), 0);
  ASSERT_EQ(call(Op::Insert, "AAaa"), 0);
  EXPECT_EQ(call(Op::EndTransaction), status::kFileLocked);
  EXPECT_TRUE(db_->inTransaction());
  EXPECT_EQ(call(Op::AbortTransaction), 0);
  EXPECT_EQ(keys(), "");
}

TEST_F(StoreFaultTest, TheCountGoesOnFromTheWritesOfThePreviousProgram) {
  fault::setPlan({.at = 5, .status = status::kIoError, .done = 4});
  EXPECT_EQ(call(Op::Insert, "AAaa"), status::kIoError);  // the run's write 5 is this process's first
  EXPECT_EQ(call(Op::Insert, "AAaa"), 0);
  EXPECT_EQ(fault::writesMade(), 2);
  EXPECT_EQ(fault::lastWriteNumber(), 6);
}

TEST_F(FaultTest, BeforeAnExecTheCountIsReportedAndHandedOn) {
  testing::TempDir dir;
  const auto count = dir.path() / "count";
  fault::setPlan({.done = 3, .count_file = count.string()});
  for (const char* name : {"A.TMP", "B.TMP"}) WorkFile::create(dir.path() / name, 4);
  fault::beforeExec();
  EXPECT_STREQ(std::getenv("AP_FAULT_DONE"), "5");
  EXPECT_EQ(fault::writesMade(), 0);  // an exec that fails starts a fresh count line
  EXPECT_EQ(fault::lastWriteNumber(), 5);
  std::stringstream text;
  text << std::ifstream(count).rdbuf();
  EXPECT_EQ(text.str(), "writes 2\n");
  unsetenv("AP_FAULT_DONE");
}

TEST_F(FaultTest, AFailedWorkFileWriteIsADiskFullErrorAndWritesNothing) {
  testing::TestStore store;
  const WorkFilePlace path(store.location(), "CHKFILE.1");
  WorkFile f = WorkFile::create(path, 4);
  f.write(1, "head");
  for (int which = 0; which < 3; ++which) {
    fault::setPlan({.at = 1, .status = status::kIoError});
    try {
      if (which == 0) f.write(2, "next");
      if (which == 1) WorkFile::create(path, 4);
      if (which == 2) WorkFile::remove(path);
      ADD_FAILURE() << "write " << which << " went ahead";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::no_space_on_device) << which;
    }
    EXPECT_EQ(f.recordCount(), 1) << which;
    EXPECT_EQ(*f.read(1), "head");
  }
}

// A check batch written the way the selection writes one: emptied, a header, two
// entries, then the header again with the count. Each of the five writes is a
// point where the writer may die.
void writeBatch(const WorkFilePlace& path) {
  WorkFile f = WorkFile::create(path, 4);
  f.write(1, "H0  ");
  f.write(2, "E1  ");
  f.write(3, "E2  ");
  f.write(1, "H2  ");
}

// What a restart reads: the records one after the other.
std::string contents(const WorkFilePlace& path) {
  if (!WorkFile::exists(path)) return "(none)";
  const WorkFile f = WorkFile::open(path, 4);
  std::string text;
  for (long n = 1; auto record = f.read(n); ++n) text += *record;
  return text;
}

void writeOld(const WorkFilePlace& path) {
  WorkFile old = WorkFile::create(path, 4);
  old.write(1, "OLD1");
  old.write(2, "OLD2");
}

TEST_F(FaultTest, AKillAtEachWorkFileWriteLeavesExactlyTheWritesBeforeIt) {
  // What a restart finds after a kill at write N: the writes 1 .. N-1 and no more.
  const char* after_kill_at[] = {
      "OLD1OLD2",        // 1: not even emptied
      "",                // 2: emptied, nothing written
      "H0  ",            // 3
      "H0  E1  ",        // 4
      "H0  E1  E2  ",    // 5: the count never reached the header
  };
  testing::TestStore store;
  const WorkFilePlace path(store.location(), "CHKFILE.1");
  for (int n = 1; n <= 5; ++n) {
    writeOld(path);
    ASSERT_TRUE(testing::killedAtWrite(n, [&] { writeBatch(path); })) << "write " << n << " did not end the writer";
    EXPECT_EQ(contents(path), after_kill_at[n - 1]) << "kill at write " << n;
  }
  fault::setPlan({});
  writeBatch(path);
  EXPECT_EQ(fault::writesMade(), 5);  // the walk above covered every write
  EXPECT_EQ(contents(path), "H2  E1  E2  ");
}

TEST_F(FaultTest, AKillAnywhereInAWholeReplacementLeavesTheOldFile) {
  testing::TestStore store;
  const WorkFilePlace path(store.location(), "CHKFILE.2");
  auto replace = [&] { WorkFile::replaceWhole(path, 4, {"NEW1", "NEW2"}); };
  // The file beside is emptied and gets two records (writes 1-3), then the rename (4);
  // on the server the old rows are deleted and the new ones added in one
  // transaction, and its commit is the fourth.
  for (int n = 1; n <= 4; ++n) {
    writeOld(path);
    ASSERT_TRUE(testing::killedAtWrite(n, replace)) << "write " << n << " did not end the writer";
    EXPECT_EQ(contents(path), "OLD1OLD2") << "kill at write " << n;
  }
  fault::setPlan({});
  replace();
  EXPECT_EQ(fault::writesMade(), 4);
  EXPECT_EQ(contents(path), "NEW1NEW2");
}

}  // namespace
}  // namespace store
