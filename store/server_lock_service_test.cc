/*
 * Runs lock services against a live PostgreSQL database and checks who gets a lock, who is refused
 * and whom the holder list names. The fixture's SetUp obtains a database for the test, or skips it
 * where the run has no cluster. lock() leaves its answer in element 0 of the block, 1 for granted
 * and 0 for refused, and the tests read it there. The connection string test needs no server.
 */
#include "store/server_lock_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "store/postgres_connection.h"
#include "tests/env/testenv.h"

namespace store {
namespace {

using namespace std::chrono_literals;

class ServerLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testenv::onPostgres()) GTEST_SKIP() << "needs the run's PostgreSQL cluster";
    conninfo_ = testenv::freshDatabase();
  }
  std::string conninfo_;
};

const LockRequestBlock kBook = lockRequest("C:\\AP", "CHKACCT", "BANK1          ");
const LockRequestBlock kBatch = lockRequest("C:\\AP", "CHKFILE.1", "ACME");

// Two services are two workstations: each holds its lock on a session of its own.
TEST_F(ServerLocks, AHeldLockRefusesOthersShowsItsHolderAndIsWaitedFor) {
  ServerLockService first(conninfo_, "PAYRUN ACME", 0ms);
  ServerLockService second(conninfo_, "PRESELCT ACME", 0ms);
  // Neither service has connected yet, so nothing has made the holders' table; its absence counts
  // as an empty list.
  EXPECT_TRUE(serverLockHolders(conninfo_).empty()) << "no lock was ever taken";
  LockRequestBlock a = kBatch;
  first.lock(a);
  ASSERT_EQ(a[0], 1);
  LockRequestBlock b = kBatch;
  second.lock(b);
  EXPECT_EQ(b[0], 0) << "the batch is held at the other workstation";
  LockRequestBlock other = kBook;
  second.lock(other);
  EXPECT_EQ(other[0], 1) << "another lock is free";

  const auto held = serverLockHolders(conninfo_);
  ASSERT_EQ(held.size(), 2u);
  const auto& batch = held[0].lock_id == lockId(kBatch) ? held[0] : held[1];
  EXPECT_EQ(batch.lock_id, lockId(kBatch));
  EXPECT_EQ(batch.holder, "PAYRUN ACME pid " + std::to_string(getpid()));

  // A service that waits gets the lock once its holder lets go within the wait.
  ServerLockService patient(conninfo_, "CHKVOID ACME", 5000ms);
  // The waiting service tries again about every 20 ms, so it gets the lock soon after the 200 ms,
  // far inside its 5 s.
  std::thread letGo([&] {
    std::this_thread::sleep_for(200ms);
    first.unlock();
  });
  LockRequestBlock c = kBatch;
  patient.lock(c);
  letGo.join();
  EXPECT_EQ(c[0], 1);
  for (const LockHolder& h : serverLockHolders(conninfo_)) {
    if (h.lock_id == lockId(kBatch)) {
      EXPECT_EQ(h.holder, "CHKVOID ACME pid " + std::to_string(getpid()));
    }
  }
  patient.unlock();
  second.unlock();
  // unlock() leaves the rows in the table; the join with pg_locks hides them.
  EXPECT_TRUE(serverLockHolders(conninfo_).empty()) << "a row without its lock lists nothing";
}

// A workstation killed while its session runs a statement holds nothing for long:
// the server finds the client gone at its next connection check and ends the
// session, and the lock with it, well within a minute.
TEST_F(ServerLocks, AHolderKilledInTheMiddleOfAStatementLetsGoWithinAMinute) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Made after fork(), so that the session belongs to the child alone and dies with it.
    ServerLockService s(conninfo_, "PAYRUN ACME", 0ms);
    LockRequestBlock b = kBook;
    s.lock(b);
    const char c = b[0] ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    // Sleeps far past the 60 s allowed below, so the lock cannot come free just because the
    // statement ended.
    s.session()->exec("SELECT pg_sleep(600)");
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  bool sleeping = false;
  // Polls for about 5 s (200 times 25 ms). The full query text is compared, so this query does not
  // find itself.
  for (int i = 0; i < 200 && !sleeping; ++i) {
    sleeping = !testenv::query(conninfo_, "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query = "
                                          "'SELECT pg_sleep(600)'").empty();
    if (!sleeping) std::this_thread::sleep_for(25ms);
  }
  ASSERT_TRUE(sleeping) << "the holder never started its statement";
  ServerLockService s(conninfo_, "PAYRUN OTHER", 0ms);
  LockRequestBlock b = kBook;
  s.lock(b);
  EXPECT_EQ(b[0], 0) << "held while its holder lives";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  const auto killed = std::chrono::steady_clock::now();
  do {
    std::this_thread::sleep_for(250ms);
    // A value lock() never writes, so a stale answer cannot pass for a new one. Element 0 is not
    // part of the key, so the same lock is asked for.
    b[0] = 12;
    s.lock(b);
  } while (b[0] == 0 && std::chrono::steady_clock::now() - killed < 60s);
  EXPECT_EQ(b[0], 1) << "the dead holder's lock outlived a minute";
  // The new holder's row replaced the dead one's, as the table keeps one row per key.
  ASSERT_EQ(serverLockHolders(conninfo_).size(), 1u);
  EXPECT_EQ(serverLockHolders(conninfo_)[0].holder, "PAYRUN OTHER pid " + std::to_string(getpid()));
}

// A fatal screen lets go of the server locks made to be released while it waits,
// and of no other.
TEST_F(ServerLocks, AFatalScreenFreesOnlyTheServerLocksMadeToBeReleased) {
  ServerLockService checks(conninfo_, "PAYRUN ACME", 0ms, WhileAFatalScreenWaits::Release);
  // Takes the default, Hold, so it is not registered for release.
  ServerLockService batch(conninfo_, "PAYRUN ACME", 0ms);
  LockRequestBlock a = kBook, b = kBatch;
  checks.lock(a);
  batch.lock(b);
  ASSERT_EQ(a[0], 1);
  ASSERT_EQ(b[0], 1);
  releaseLocksBeforeAFatalScreen();
  const auto held = serverLockHolders(conninfo_);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].lock_id, lockId(kBatch));
  ServerLockService other(conninfo_, "CHKVOID ACME", 0ms);
  a[0] = 12;
  other.lock(a);
  EXPECT_EQ(a[0], 1) << "the check book is free while the screen waits";
}

TEST(ServerLockKeepalives, AreAddedToBothFormsOfConnectionString) {
  // Keyword strings are extended after a space, URIs after ? or, when they already have a query,
  // &.
  EXPECT_EQ(withKeepalives("dbname=ap host=/run/pg"),
            "dbname=ap host=/run/pg keepalives=1 keepalives_idle=20 keepalives_interval=5 keepalives_count=4");
  EXPECT_EQ(withKeepalives("postgresql://h/ap"),
            "postgresql://h/ap?keepalives=1&keepalives_idle=20&keepalives_interval=5&keepalives_count=4");
  EXPECT_EQ(withKeepalives("postgresql://h/ap?sslmode=require"),
            "postgresql://h/ap?sslmode=require&keepalives=1&keepalives_idle=20&keepalives_interval=5&keepalives_count=4");
}

}  // namespace
}  // namespace store
