// A program reading from snapshots gives them up whenever it waits for the
// operator: while it waits, another workstation writes and folds the log back into
// the database without waiting for it (on a server: the program holds no read
// transaction, so the server keeps no old rows for it), and the next read sees what
// was written.

#include <gtest/gtest.h>

#include <fstream>

#include "frame/context.h"
#include "frame/keyboard.h"
#include "frame/snapshot_memo.h"
#include "store/installation_store.h"
#include "store/sqlite_database.h"
#include "tests/env/testenv.h"
#include "tests/support/process.h"

namespace frame {
namespace {

// A console whose key wait runs what another workstation does meanwhile.
class WaitingConsole : public console::Console {
 public:
  std::function<void()> meanwhile;
  std::optional<console::RawKey> pollKey() override { return std::nullopt; }
  void discardTypeAhead() override {}
  void beep() override {}
  void show() override {}
  void finish() override {}
  void exportForNextProgram() override {}
  void resumeAfterChild(const std::string&) override {}

 protected:
  console::RawKey readKey() override {
    meanwhile();
    return console::RawKey::character('x');
  }
  void sleep(int) override {}
};

store::FileSpec smallFile() { return {"SMALL", 8, {store::KeySpec{{{1, 3}}, false}}}; }

// Another workstation's write, then a checkpoint that must empty the log at once:
// any reader still holding a snapshot makes it busy.
int writeAndTruncateLog(store::Handle& h, const std::string& record) {
  std::string data = record, key;
  if (int st = h.call(store::Op::Insert, data, key, 0); st != 0) return st;
  sqlite3_busy_timeout(static_cast<store::SqliteDatabase*>(h.database())->handle(), 0);
  return sqlite3_wal_checkpoint_v2(static_cast<store::SqliteDatabase*>(h.database())->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

TEST(SnapshotReads, AKeyWaitGivesUpTheSnapshotSoOthersAreNotHeldUpAndTheNextReadIsFresh) {
  if (testenv::onPostgres()) GTEST_SKIP() << "the log and its checkpoint are an SQLite file's; the server's twin follows";
  testsupport::Installation inst;
  std::ofstream(inst.settingsFile()) << "date = \"07/15/89\"\ncompany = \"ACME\"\nsystem_drive = \"C\"\n"
                                        "start_directory = \"\\\\AP\"\n[drives]\nC = \"c\"\n";
  std::filesystem::create_directories(inst.systemDir());
  int st = 0;
  auto other = store::Database::open(inst.systemDir(), true, st);
  ASSERT_EQ(other->createFile(smallFile()), 0);
  store::Handle theirs;
  ASSERT_EQ(theirs.open(*other, "SMALL"), 0);

  const settings::Settings s = settings::readSettings(inst.settingsFile());
  WaitingConsole console;
  ProgramContext ctx(kStandardWording, " Test ", s, console);
  ctx.record_manager.setSnapshotReads(true);
  store::Handle ours;
  ASSERT_EQ(ctx.record_manager.open(ours, std::string("C:SMALL") + '\0'), 0);
  std::string data(8, ' '), key;
  auto find = [&](const std::string& k0) {
    key = k0;
    return ctx.record_manager.call(store::Op::GetEqual, ours, data, key, 0);
  };

  ASSERT_EQ(find("AAA"), store::status::kKeyNotFound);  // takes the snapshot
  EXPECT_EQ(writeAndTruncateLog(theirs, "AAAfirst"), SQLITE_BUSY);  // held: the log cannot be emptied
  EXPECT_EQ(find("AAA"), store::status::kKeyNotFound);              // and the snapshot does not see it
  int during_wait = -1;
  console.meanwhile = [&] { during_wait = writeAndTruncateLog(theirs, "BBBother"); };
  ReadKey(ctx);
  EXPECT_EQ(during_wait, SQLITE_OK);
  EXPECT_EQ(find("AAA"), 0);
  EXPECT_EQ(find("BBB"), 0);
}

// The client connections of the store's database that hold a snapshot (their
// backend_xmin), other than the one asking.
std::string connectionsHoldingASnapshot(const std::string& conninfo) {
  return testenv::query(conninfo,
                        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                        "AND backend_type = 'client backend' AND pid <> pg_backend_pid() AND backend_xmin IS NOT NULL")
      .at(0);
}

TEST(SnapshotReads, OnAServerAKeyWaitEndsTheReadTransactionAndTheNextReadIsFresh) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "needs the run's PostgreSQL cluster";
  testsupport::Installation inst;
  std::filesystem::create_directories(inst.systemDir());
  const settings::Settings s = settings::readSettings(inst.settingsFile());
  int st = 0;
  auto other = store::openStore(settings::Installation(s), inst.systemDir(), true, st);
  ASSERT_TRUE(other) << st;
  ASSERT_EQ(other->createFile(smallFile()), 0);
  store::Handle theirs;
  ASSERT_EQ(theirs.open(*other, "SMALL"), 0);
  auto write = [&](const std::string& record) {
    std::string data = record, key;
    return theirs.call(store::Op::Insert, data, key, 0);
  };

  WaitingConsole console;
  ProgramContext ctx(kStandardWording, " Test ", s, console);
  ctx.record_manager.setSnapshotReads(true);
  store::Handle ours;
  ASSERT_EQ(ctx.record_manager.open(ours, std::string("C:SMALL") + '\0'), 0);
  std::string data(8, ' '), key;
  auto find = [&](const std::string& k0) {
    key = k0;
    return ctx.record_manager.call(store::Op::GetEqual, ours, data, key, 0);
  };

  EXPECT_EQ(connectionsHoldingASnapshot(inst.conninfo()), "0");
  ASSERT_EQ(find("AAA"), store::status::kKeyNotFound);  // takes the snapshot
  EXPECT_EQ(connectionsHoldingASnapshot(inst.conninfo()), "1");
  EXPECT_EQ(write("AAAfirst"), 0);                       // a writer never waits for the reader
  EXPECT_EQ(find("AAA"), store::status::kKeyNotFound);  // and the snapshot does not see it
  std::string during_wait;
  console.meanwhile = [&] {
    during_wait = connectionsHoldingASnapshot(inst.conninfo());
    EXPECT_EQ(write("BBBother"), 0);
  };
  ReadKey(ctx);
  EXPECT_EQ(during_wait, "0");
  EXPECT_EQ(find("AAA"), 0);
  EXPECT_EQ(find("BBB"), 0);
}

// A looked-up value kept in a snapshot stands for the record only as long as that
// snapshot: a key wait (where another workstation may change the record) forgets
// it, and outside snapshot reads nothing is kept at all.
TEST(SnapshotReads, AKeptLookupLastsUntilTheNextWaitAndOnlyInSnapshotReads) {
  testsupport::Installation inst;
  std::filesystem::create_directories(inst.systemDir());
  const settings::Settings s = settings::readSettings(inst.settingsFile());
  WaitingConsole console;
  console.meanwhile = [] {};
  ProgramContext ctx(kStandardWording, " Test ", s, console);
  SnapshotMemo payees(ctx.record_manager, 2);

  payees.keep("00010", "ACME SUPPLY");
  EXPECT_EQ(payees.find("00010"), nullptr);  // no snapshot reads: every lookup reads afresh

  ctx.record_manager.setSnapshotReads(true);
  payees.keep("00010", "ACME SUPPLY");
  payees.keep("00020", "BAKER & SONS");
  ASSERT_NE(payees.find("00010"), nullptr);
  EXPECT_EQ(*payees.find("00010"), "ACME SUPPLY");
  EXPECT_EQ(*payees.find("00020"), "BAKER & SONS");
  payees.keep("00030", "CARTER");  // at its most: it keeps what it has and grows no more
  EXPECT_EQ(payees.find("00030"), nullptr);
  EXPECT_EQ(*payees.find("00010"), "ACME SUPPLY");

  ReadKey(ctx);
  EXPECT_EQ(payees.find("00010"), nullptr);
  payees.keep("00030", "CARTER & DAUGHTER");
  EXPECT_EQ(*payees.find("00030"), "CARTER & DAUGHTER");
  ctx.record_manager.setSnapshotReads(false);
  EXPECT_EQ(payees.find("00030"), nullptr);
}

}  // namespace
}  // namespace frame
