#include "frame/program_end.h"

#include <gtest/gtest.h>

#include "frame/exit_status.h"
#include "frame/frame_fixture.h"
#include "frame/message.h"

namespace frame {
namespace {

using testing::centred;
using testing::FrameFixture;

// Program end as each program's table has it: the cursor left off, or on at row 1,
// column 1 in the ledger posting.
TEST(ProgramEnd, TheCursorIsLeftAsTheWordingTableSays) {
  const std::pair<const ProgramWording*, bool> rows[] = {
      {&kStandardWording, false}, {&kPayrunWording, false}, {&kGlpostWording, true}};
  for (const auto& [wording, cursor_on] : rows) {
    FrameFixture f("ACME", "", *wording);
    const int code = f.run("x<Enter>", [&](ProgramContext& ctx) {
      ShowMessage(ctx, {.text = "Answer", .row = 10, .column = 40, .input_length = 1});  // cursor on, row 10
    });
    EXPECT_EQ(code, kExitNormal);
    EXPECT_EQ(f.screen().cursorVisible(), cursor_on);
    if (cursor_on) {
      EXPECT_EQ(f.screen().cursorRow(), 1);
      EXPECT_EQ(f.screen().cursorColumn(), 1);
    }
  }
}

TEST(ProgramEnd, AMissingNextProgramAsksForTheProgramDisk) {
  FrameFixture f;
  const int code = f.run("<Enter>", [&](ProgramContext& ctx) { ctx.NextProgram = "NOSUCHPROGRAM"; });
  EXPECT_EQ(code, kExitScriptExhausted);  // asked again after Enter, until the script ran out
  EXPECT_EQ(f.row(13), centred("Mount the proper program disk in default drive."));
  EXPECT_EQ(f.row(15), centred("Press ENTER when ready", 1) + "  .");
}

// A next program that cannot be started asks for the program disk and tries again;
// the check printing deletes its work files again before each new try.
TEST(ProgramEnd, AMissingNextProgramRedoesTheWorkFileDeletionsOnlyWhereTheTableSays) {
  const std::pair<const ProgramWording*, int> rows[] = {{&kStandardWording, 1}, {&kPayrunWording, 2}};
  for (const auto& [wording, deletions_expected] : rows) {
    FrameFixture f("ACME", "", *wording);
    int deletions = 0;
    const int code = f.run("<Enter>", [&](ProgramContext& ctx) {
      ctx.deleteWorkFiles = [&](ProgramContext&) { ++deletions; };
      ctx.NextProgram = "NOSUCHPROGRAM";
    });
    EXPECT_EQ(code, kExitScriptExhausted);  // asked again after Enter, until the script ran out
    EXPECT_EQ(deletions, deletions_expected);
  }
}

}  // namespace
}  // namespace frame
