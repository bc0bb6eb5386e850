#include "frame/call.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "frame/data_files.h"
#include "frame/frame_fixture.h"
#include "frame/message.h"
#include "records/catalogue.h"
#include "store/sqlite_database.h"
#include "store/lock_service.h"
#include "tests/env/testenv.h"

namespace frame {
namespace {

using testing::centred;
using testing::FrameFixture;

TEST(StartUp, WorkingValuesFromTheSettings) {
  FrameFixture f("F12");
  f.run("", [](ProgramContext&) {});
  const ProgramContext& ctx = f.ctx();
  EXPECT_EQ(ctx.WorkingDate, "07/15/89");
  EXPECT_EQ(ctx.CurrentCompany, "F12");
  EXPECT_EQ(ctx.SystemDrive, "C:");
  EXPECT_EQ(ctx.StartDirectory, "\\AP");
  EXPECT_EQ(ctx.StartPath, "C:\\AP");
  EXPECT_TRUE(ctx.SingleFund);
  EXPECT_EQ(workingDateFrom("7 /5 /89"), "07/05/89");
  EXPECT_EQ(workingDateFrom(" 1/ 9/89"), "01/09/89");
}

TEST(DataFiles, OpensCompanyAndSystemFilesWithTheProgressLineGrowing) {
  FrameFixture h("ABC");
  h.createFiles();
  Status vendor_status{-1}, missing_on_5{-1}, close_status{-1};
  const int code = h.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 2, "VENDOR");
    EXPECT_EQ(h.row(25), "     Preparing Your Selection  . . . .");
    ctx.file(3).FileName = "CHKACCT";
    OpenDataFile(ctx, 3, "Q:");  // never consulted for a system file
    EXPECT_EQ(ctx.files.lastDataDrive(), "C:");
    EXPECT_EQ(h.row(25), "     Preparing Your Selection  . . . . .");
    OpenRecordFile(ctx, 3, "CHKACCT");  // reopened: one more dot
    EXPECT_EQ(h.row(25), "     Preparing Your Selection  . . . . . .");
    ctx.file(1).FileName = "APNAME";
    ctx.file(1).RecordLength = 0;
    OpenDataFile(ctx, 1, DriveForGroup(ctx, 4));
    EXPECT_EQ(ctx.file(1).RecordBuffer.size(), 255u);
    std::string key = "00001";
    vendor_status = CallRecordManager(ctx, store::Op::GetEqual, 2, key, 0);
    ctx.file(5).FileName = "NOFILE";
    OpenDataFile(ctx, 5, "C:");  // a file on number 5 may be missing
    std::string none;
    missing_on_5 = CallRecordManager(ctx, store::Op::GetFirst, 5, none, 0);
    close_status = CallRecordManager(ctx, store::Op::Close, 7, none, 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vendor_status, 4);  // not found goes back to the caller
  EXPECT_EQ(missing_on_5, 3);
  EXPECT_EQ(close_status, 3);
  EXPECT_EQ(h.screen().at(25, 6).attr, console::kBright);
  EXPECT_EQ(h.screen().at(25, 31).attr, console::kBlinkingBright);
  EXPECT_EQ(h.screen().at(25, 79).attr, console::kBlinkingBright);
  EXPECT_EQ(h.screen().at(25, 80).attr, console::kNormal);
}

TEST(CallRecordManager, AMissingFileEndsOnTheErrorScreen) {
  FrameFixture f("ABC");
  f.createFiles();
  std::filesystem::remove_all(f.install().companyDir());
  std::filesystem::create_directories(f.install().companyDir());
  // On a server the company's files are its directory's schema.
  if (testenv::onPostgres()) testenv::query(f.install().conninfo(), "DROP SCHEMA \"C:\\AP\\ABC\" CASCADE");
  bool returned = false;
  const int code = f.run("<Enter>", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 2, "VENDOR");
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.console().keysRead(), 1u);
  EXPECT_EQ(f.row(1), centred(" Test Program").substr(0, 46));
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  12 on VENDOR"));
  // The check line belongs to a damaged store only, on no row at all here.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(f.row(r).find("Check to see"), std::string::npos) << "row " << r;
  EXPECT_EQ(f.row(16), centred("Press ENTER to return to the menu."));
  EXPECT_EQ(f.row(17), centred(" ", 1) + "  .");
}

TEST(CallRecordManager, ADamagedStoreAddsTheCheckLineAndPayrunHasItsOwnWording) {
  if (testenv::onPostgres()) GTEST_SKIP() << "a database file of garbage exists only on the embedded engine";
  FrameFixture f("ABC", "", kPayrunWording);
  std::filesystem::create_directories(f.install().companyDir());
  std::ofstream(f.install().companyDir() / store::kDatabaseFileName)
      << "not a database, only text long enough to fill the header of one";
  const int code = f.run("<Enter>", [&](ProgramContext& ctx) { OpenRecordFile(ctx, 2, "VENDOR"); });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  2 on VENDOR"));
  EXPECT_EQ(f.row(14), centred("Check to see that file exists on specified drive"));
  EXPECT_EQ(f.row(16), centred("Press <ENTER> to return to the system menu"));
}

TEST(CallRecordManager, AMissingCompanyDirectoryAsksUntilEnter) {
  FrameFixture f("NOCO");
  std::filesystem::create_directories(f.install().systemDir());
  const int code = f.run("x<Esc><Enter>", [&](ProgramContext& ctx) { OpenRecordFile(ctx, 2, "VENDOR"); });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.console().keysRead(), 3u);
  EXPECT_EQ(f.row(13), centred("Attempt to access data files in a non existent sub-directory"));
  EXPECT_EQ(f.row(14), centred("or an error occured while setting directory path."));
  EXPECT_EQ(f.row(16), centred("Press <Enter> then refer to you system manual.", 1) + "  .");
}

TEST(CallRecordManager, GlpostShowsTheShortAttentionForm) {
  FrameFixture f("NOCO", "", kGlpostWording);
  std::filesystem::create_directories(f.install().systemDir());
  const int code = f.run("x", [&](ProgramContext& ctx) { OpenRecordFile(ctx, 2, "VENDOR"); });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.row(18), centred("Property/Company NOCO"));
  EXPECT_EQ(f.row(20), centred("Attempt to access data in a non existent sub-directory."));
  EXPECT_EQ(f.screen().at(20, 12).attr, console::kBright);
}

TEST(CallRecordManager, ADuplicateKeyGoesBackToTheCaller) {
  FrameFixture f;
  f.createFiles();
  Status first{-1}, second{-1};
  bool went_on = false;
  const int code = f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 2, "VENDOR");
    ctx.file(2).RecordBuffer.replace(0, 5, "00100");
    std::string key;
    first = CallRecordManager(ctx, store::Op::Insert, 2, key, 0);
    second = CallRecordManager(ctx, store::Op::Insert, 2, key, 0);
    went_on = true;
  });
  EXPECT_EQ(code, kExitNormal);
  EXPECT_TRUE(first.ok());
  EXPECT_TRUE(second.duplicateKey());
  EXPECT_TRUE(went_on);
  EXPECT_EQ(f.row(13), "");  // no error screen
}

// A read fills the program's record buffer up to the file's record length and
// leaves the rest of a longer buffer as it was; a read that finds nothing, and a
// write, leave it all as it was.
TEST(CallRecordManager, AReadFillsTheRecordBufferAndAMissLeavesItAsItWas) {
  FrameFixture f;
  f.createFiles();
  const size_t length = records::findRecordFile("VENDOR")->layout->length;
  const int code = f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 2, "VENDOR");
    OpenRecordFile(ctx, 3, "VENDOR", static_cast<int>(length) + 10);
    std::string& written = ctx.file(2).RecordBuffer;
    written.replace(0, 5, "00100");
    const std::string record = written;
    std::string key;
    WriteRecord(ctx, store::Op::Insert, 2, key, 0);
    EXPECT_EQ(written, record);
    for (const int n : {2, 3}) {
      SCOPED_TRACE(n);
      std::string& buffer = ctx.file(n).RecordBuffer;
      buffer.assign(buffer.size(), 'x');
      key = "00100";
      ASSERT_TRUE(CallRecordManager(ctx, store::Op::GetEqual, n, key, 0).ok());
      EXPECT_EQ(buffer, record + std::string(buffer.size() - length, 'x'));
      buffer.assign(buffer.size(), 'y');
      EXPECT_EQ(CallRecordManager(ctx, store::Op::GetNext, n, key, 0), store::status::kEndOfFile);
      EXPECT_EQ(buffer, std::string(buffer.size(), 'y'));
    }
  });
  EXPECT_EQ(code, kExitNormal);
}

// A write the records depend on never loses a record quietly: the duplicate that
// the plain call hands back ends the program on the error screen instead.
TEST(WriteRecord, ADuplicateKeyEndsOnTheRecordManagerScreen) {
  FrameFixture f;
  f.createFiles();
  bool went_on = false;
  const int code = f.run("<Enter>", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 2, "VENDOR");
    ctx.file(2).RecordBuffer.replace(0, 5, "00100");
    std::string key;
    WriteRecord(ctx, store::Op::Insert, 2, key, 0);
    WriteRecord(ctx, store::Op::Insert, 2, key, 0);
    went_on = true;
  });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_FALSE(went_on);
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  5 on VENDOR"));
}

// Whether another process gets the check book's lock at once.
bool anotherProcessGetsTheLock(const std::filesystem::path& lock_directory) {
  const pid_t child = fork();
  if (child == 0) {
    store::LocalLockService other(lock_directory, "PAYRUN OTHER", std::chrono::milliseconds(0));
    store::LockRequestBlock block = store::lockRequest("C:\\AP", "CHKACCT", "BANK1");
    other.lock(block);
    _exit(block[0] != 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The check book stays free for other workstations while the screen waits: the
// program ends anyway and posts nothing more.
TEST(WriteRecord, TheRecordManagerScreenLetsGoOfTheLocksBeforeItWaits) {
  FrameFixture f;
  f.createFiles();
  const auto lock_directory = store::lockDirectory(f.install().systemDir());
  bool taken_before = true;
  std::vector<bool> taken_while_waiting;
  const int code = f.run("<Enter>", [&](ProgramContext& ctx) {
    store::LocalLockService locks(lock_directory, "PAYRUN ACME", std::chrono::milliseconds(0),
                                  store::WhileAFatalScreenWaits::Release);
    store::LockRequestBlock block = store::lockRequest("C:\\AP", "CHKACCT", "BANK1");
    locks.lock(block);
    ASSERT_NE(block[0], 0);
    taken_before = anotherProcessGetsTheLock(lock_directory);
    ctx.console.setWaitHook([&] { taken_while_waiting.push_back(anotherProcessGetsTheLock(lock_directory)); });
    OpenRecordFile(ctx, 2, "VENDOR");
    ctx.file(2).RecordBuffer.replace(0, 5, "00100");
    std::string key;
    WriteRecord(ctx, store::Op::Insert, 2, key, 0);
    WriteRecord(ctx, store::Op::Insert, 2, key, 0);  // the duplicate: the record-manager screen
  });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  5 on VENDOR"));
  EXPECT_FALSE(taken_before) << "the lock was not held to begin with";
  ASSERT_FALSE(taken_while_waiting.empty()) << "the screen did not wait for a key";
  EXPECT_TRUE(taken_while_waiting.front());
}

TEST(CallRecordManager, TheScriptRunningOutEndsWithStatusThree) {
  FrameFixture f;
  f.createFiles();
  const int code = f.run("", [&](ProgramContext& ctx) { ShowMessage(ctx, {.text = "Answer", .input_length = 1}); });
  EXPECT_EQ(code, kExitScriptExhausted);
}
}  // namespace
}  // namespace frame

namespace frame {
namespace {

using store::Op;

// Which statuses go back to the caller and which end the program, for each program
// form: the whole policy of the one call, status by status.
TEST(CallRecordManager, ThePolicyStatusByStatus) {
  constexpr auto kCaller = CallOutcome::ToCaller, kFatal = CallOutcome::RecordManagerScreen,
                 kDirectory = CallOutcome::DirectoryScreen;
  struct Row {
    Op op;
    int file_number;
    int status;
    CallOutcome standard, glpost;
  };
  const Row rows[] = {
      // The statuses a caller interprets, on any file and operation.
      {Op::GetEqual, 1, 0, kCaller, kCaller},
      {Op::GetEqual, 1, 4, kCaller, kCaller},
      {Op::Insert, 2, 5, kCaller, kCaller},
      {Op::GetNext, 3, 8, kCaller, kCaller},
      {Op::GetNext, 3, 9, kCaller, kCaller},
      {Op::Update, 3, 10, kCaller, kCaller},
      {Op::Close, 3, 17, kCaller, kCaller},
      // Every other status is fatal.
      {Op::GetEqual, 1, 2, kFatal, kFatal},
      {Op::GetEqual, 1, 3, kFatal, kFatal},
      {Op::GetEqual, 1, 6, kFatal, kFatal},
      {Op::Open, 1, 12, kFatal, kFatal},
      {Op::Open, 1, 20, kFatal, kFatal},
      {Op::GetEqual, 1, 22, kFatal, kFatal},
      {Op::Insert, 1, 85, kFatal, kFatal},
      // Close of a file that is not open is harmless, on any number.
      {Op::Close, 7, 3, kCaller, kCaller},
      // A check batch file on number 5 may be missing, damaged or unopened, except
      // in the ledger posting; other statuses on 5 follow the rule.
      {Op::Open, 5, 12, kCaller, kFatal},
      {Op::Open, 5, 2, kCaller, kFatal},
      {Op::GetFirst, 5, 3, kCaller, kFatal},
      {Op::GetFirst, 5, 20, kFatal, kFatal},
      {Op::Open, 4, 12, kFatal, kFatal},
      // A failed Set Directory has its own screen; a failed Get Directory does not.
      {Op::SetDirectory, 1, 35, kDirectory, kDirectory},
      {Op::SetDirectory, 1, 4, kDirectory, kDirectory},
      {Op::SetDirectory, 1, 0, kCaller, kCaller},
      {Op::GetDirectory, 1, 35, kFatal, kFatal},
  };
  for (const Row& r : rows) {
    const Status s(r.status);
    EXPECT_EQ(callOutcome(kStandardWording, r.op, r.file_number, s), r.standard)
        << "op " << static_cast<int>(r.op) << " file " << r.file_number << " status " << r.status;
    EXPECT_EQ(callOutcome(kPayrunWording, r.op, r.file_number, s), r.standard) << "PAYRUN, status " << r.status;
    EXPECT_EQ(callOutcome(kGlpostWording, r.op, r.file_number, s), r.glpost) << "GLPOST, status " << r.status;
  }
}
}  // namespace
}  // namespace frame
