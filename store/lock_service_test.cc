/*
 * Tests the request block's layout and the local lock service against real lock files in a
 * temporary folder. Several services in one process stand for competing programs, since each opens
 * its own file description, and a forked child stands for a holder that dies. Byte 0 of the block
 * and the list from lockHolders are what the tests judge by.
 */
#include "store/lock_service.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "store/test_support.h"

namespace store {
namespace {

using namespace std::chrono_literals;

TEST(LockService, TheRequestBlockCarriesTheThreeHashesLowByteFirst) {
  EXPECT_EQ(lockNameHash("CHKACCT"), 2021u);
  EXPECT_EQ(lockNameHash(""), 0u);
  const LockRequestBlock b = lockRequest("C:\\AP", "CHKACCT", "BANK1");
  // "C:\AP": 1*67 + 2*58 + 3*92 + 4*65 + 5*80 = 1119; "BANK1": 66+130+234+300+245 = 975.
  const LockRequestBlock want = {12, 0x5F, 0x04, 0, 0, 229, 7, 0, 0, 0xCF, 0x03, 0, 0};
  // 2021 is 0x07E5, hence the bytes 229 and 7 for the middle name.
  EXPECT_EQ(b, want);
  EXPECT_EQ(lockId(b), "5F040000E5070000CF030000");
}

TEST(LockService, AHeldLockRefusesOthersUntilReleasedAndShowsItsHolder) {
  testing::TempDir dir;
  LocalLockService first(dir.path(), "PAYRUN ACME", 0ms), second(dir.path(), "PAYRUN BETA", 50ms);
  LockRequestBlock a = lockRequest("C:\\AP", "CHKACCT", "BANK1");
  LockRequestBlock b = a, other = lockRequest("C:\\AP", "CHKACCT", "BANK2");
  first.lock(a);
  EXPECT_NE(a[0], 0);
  // The second service retries for its 50 ms before byte 0 becomes 0.
  second.lock(b);
  EXPECT_EQ(b[0], 0);
  second.lock(other);  // another account is free
  EXPECT_NE(other[0], 0);
  // Without this the list below would show two locks instead of one.
  second.unlock();
  const auto held = lockHolders(dir.path());
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].lock_id, lockId(a));
  EXPECT_EQ(held[0].holder.rfind("PAYRUN ACME pid ", 0), 0u);
  first.unlock();
  b[0] = 12;
  second.lock(b);
  EXPECT_NE(b[0], 0);
}

TEST(LockService, AFatalScreenFreesOnlyTheLocksMadeToBeReleasedWhileItWaits) {
  testing::TempDir dir;
  LockRequestBlock account = lockRequest("C:\\AP", "CHKACCT", "BANK1"), batch = lockRequest("C:\\AP", "CHKBATCH", "ACME");
  constexpr auto kRelease = WhileAFatalScreenWaits::Release;
  auto gone = std::make_unique<LocalLockService>(dir.path(), "gone", 0ms, kRelease);
  LocalLockService checks(dir.path(), "PAYRUN checks", 0ms, kRelease), batches(dir.path(), "PAYRUN batch", 0ms);
  // The destructor takes the service out of the set; otherwise the release below would call
  // through a dangling pointer.
  gone.reset();  // a service already ended is not reached
  checks.lock(account);
  batches.lock(batch);
  ASSERT_EQ(lockHolders(dir.path()).size(), 2u);
  releaseLocksBeforeAFatalScreen();
  const auto held = lockHolders(dir.path());
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].lock_id, lockId(batch));
  LocalLockService other(dir.path(), "other", 0ms);
  account[0] = 12;
  other.lock(account);
  EXPECT_NE(account[0], 0);
  checks.unlock();  // the owner's own release afterwards does no harm
  // The two are the account, now held by other, and the batch, which was made to hold.
  EXPECT_EQ(lockHolders(dir.path()).size(), 2u);
}

TEST(LockService, ALockWhoseHolderDiesIsFreeAtOnce) {
  testing::TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  // The child leaves through _exit or a signal, so it runs none of the destructors or test code it
  // shares with the parent.
  if (child == 0) {
    LocalLockService s(dir.path(), "child", 0ms);
    LockRequestBlock b = lockRequest("C:\\AP", "CHKACCT", "BANK1");
    s.lock(b);
    char c = b[0] ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child reports its result, so the parent's attempt cannot come before the
  // child's lock.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  LocalLockService s(dir.path(), "parent", 0ms);
  LockRequestBlock b = lockRequest("C:\\AP", "CHKACCT", "BANK1");
  s.lock(b);
  EXPECT_EQ(b[0], 0);
  kill(child, SIGKILL);
  // Waiting for the child's end ensures its descriptors are closed before the next attempt, which
  // has no waiting time of its own.
  waitpid(child, nullptr, 0);
  b[0] = 12;
  s.lock(b);
  EXPECT_NE(b[0], 0);
}

}  // namespace
}  // namespace store
