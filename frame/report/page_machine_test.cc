#include "frame/report/page_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame/frame_fixture.h"
#include "frame/keyboard.h"
#include "frame/report/channel.h"
#include "frame/report/report_run.h"

namespace frame {
namespace {

using testing::FrameFixture;

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool countPlusNeededReaches(int line_count, int needed, int lines_per_page) {
  return line_count + needed >= lines_per_page;
}

struct PagingCase {
  const char* name;
  PageBreakTest breaks;
  int heading_counted_as;  // 0: as printed (2 lines)
  std::vector<int> details_per_page;  // worked out by hand for 100 detail lines
};

// 100 one-line details after a two-line heading, on a disk file of 60 lines a page.
TEST(PageMachine, CountsThePrintedLinesAndBreaksWhereTheReportsTestSays) {
  const PagingCase cases[] = {
      // 60 - 2 heading lines = 58 details, then 42.
      {"exceeds", countPlusNeededExceeds, 0, {58, 42}},
      // A break already when the page would be full: 57 a page.
      {"reaches", countPlusNeededReaches, 0, {57, 43}},
      // A heading that counts for 5 lines leaves 55.
      {"heading of five", countPlusNeededExceeds, 5, {55, 45}},
  };
  for (const PagingCase& c : cases) {
    FrameFixture f;
    f.createFiles();
    f.run("D<Enter>PAGES<Enter>", [&](ProgramContext& ctx) {
      ChooseDestination(ctx);
      PageMachine pages(
          ctx,
          [&](PageMachine& m) {
            PrintLine(ctx.report, "Page " + std::to_string(m.page()));
            PrintFromColumn(ctx.report, 5, "heading");
            PrintLine(ctx.report);
            if (c.heading_counted_as) m.countHeadingAs(c.heading_counted_as);
          },
          c.breaks);
      pages.newPage();
      for (int i = 1; i <= 100; ++i) {
        pages.makeRoom(1);
        PrintLine(ctx.report, "detail " + std::to_string(i));
      }
      EndReport(ctx);
    });
    std::string expected;
    int detail = 0;
    for (size_t p = 0; p < c.details_per_page.size(); ++p) {
      if (p > 0) expected += "\f";
      expected += "Page " + std::to_string(p + 1) + "\r\n    heading\r\n";
      for (int i = 0; i < c.details_per_page[p]; ++i) expected += "detail " + std::to_string(++detail) + "\r\n";
    }
    EXPECT_EQ(slurp(f.install().companyDir() / "PAGES.OUT"), expected) << c.name;
  }
}

TEST(PageMachine, ScreenPagesAre22LinesAndTheEndWaitsForEnter) {
  FrameFixture f;
  f.createFiles();
  int lines_before_second_page = 0;
  f.run("S<F10>x<Enter>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    PageMachine pages(ctx, [&](PageMachine& m) { PrintLine(ctx.report, "Heading " + std::to_string(m.page())); });
    pages.newPage();
    for (int i = 1; i <= 22; ++i) {
      pages.makeRoom(1);
      if (pages.page() == 2) break;
      lines_before_second_page = pages.lineCount() + 1;
      PrintLine(ctx.report, "line " + std::to_string(i));
    }
    PrintLine(ctx.report, "two");
    pages.endSection();
    EndReport(ctx);
  });
  EXPECT_EQ(lines_before_second_page, 22);  // heading and 21 lines filled the first page
  EXPECT_EQ(f.row(1), "Heading 2");
  EXPECT_EQ(f.row(2), "two");
  EXPECT_EQ(f.row(25), "                           Press <ENTER> to continue.");
  EXPECT_EQ(f.console().keysRead(), 4u);  // "x" at the end was not Enter
}

// A heading of three rows counted as one: after 18 details the count (19) still
// has room for a block of three, but the cursor on row 22 has not, and the block's
// last line end would scroll the heading off the screen.
TEST(PageMachine, OnTheScreenABlockThatWouldScrollTheHeadingAwayStartsANewPage) {
  FrameFixture f;
  f.createFiles();
  f.run("S<F10><Enter>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    PageMachine pages(ctx, [&](PageMachine& m) {
      PrintLine(ctx.report, "Heading " + std::to_string(m.page()));
      PrintLine(ctx.report, "--");
      PrintLine(ctx.report, "--");
      m.countHeadingAs(1);
    });
    pages.newPage();
    for (int i = 1; i <= 18; ++i) {
      pages.makeRoom(1);
      PrintLine(ctx.report, "line " + std::to_string(i));
    }
    pages.makeRoom(1);
    pages.keepOnScreen(3);
    for (const char* line : {"total a", "total b", "total c"}) PrintLine(ctx.report, line);
    pages.endSection();
    EndReport(ctx);
  });
  EXPECT_EQ(f.row(1), "Heading 2");
  EXPECT_EQ(f.row(4), "total a");
  EXPECT_EQ(f.row(6), "total c");
}

// On a disk file the same block keeps the layout's one line: no new page.
TEST(PageMachine, OnADiskFileABlockKeepsTheRoomItsLayoutAsks) {
  FrameFixture f;
  f.createFiles();
  f.run("D<Enter>ROOM<Enter>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    PageMachine pages(ctx, [&](PageMachine& m) { PrintLine(ctx.report, "Page " + std::to_string(m.page())); });
    pages.newPage();
    for (int i = 1; i <= 58; ++i) PrintLine(ctx.report, "d");
    pages.makeRoom(1);
    pages.keepOnScreen(3);
    PrintLine(ctx.report, "t");
    EndReport(ctx);
  });
  std::string expected = "Page 1\r\n";
  for (int i = 1; i <= 58; ++i) expected += "d\r\n";
  EXPECT_EQ(slurp(f.install().companyDir() / "ROOM.OUT"), expected + "t\r\n");
}

TEST(PageMachine, ASectionEndsWithAFormFeedAndTheNextStartsWithoutOne) {
  FrameFixture f;
  f.createFiles();
  f.run("D<Enter>OUT<Enter>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    PageMachine pages(ctx, [&](PageMachine& m) { PrintLine(ctx.report, "Page " + std::to_string(m.page())); });
    pages.newPage();
    PrintLine(ctx.report, "detail");
    pages.newPage();
    pages.endSection();
    pages.startSection();
    pages.newPage();
    EndReport(ctx);
  });
  EXPECT_EQ(slurp(f.install().companyDir() / "OUT.OUT"), "Page 1\r\ndetail\r\n\fPage 2\r\n\fPage 3\r\n");
  EXPECT_EQ(f.row(25), std::string(kStatusLine));
  EXPECT_EQ(f.screen().at(25, 80).attr, console::kReverse);
}

TEST(RunReport, EscTypedAheadAbandonsTheReportWithTheAbortLine) {
  FrameFixture f;
  f.createFiles();
  std::vector<ReportOutcome> outcomes;
  f.run("D<Enter>ESC<Enter>~<Esc>D<Enter>DONE<Enter>", [&](ProgramContext& ctx) {
    const auto body = [&] {
      PageMachine pages(ctx, [&](PageMachine&) { PrintLine(ctx.report, "heading"); });
      pages.newPage();
    };
    outcomes.push_back(RunReport(ctx, ' ', body));
    outcomes.push_back(RunReport(ctx, ' ', body));
    EXPECT_EQ(ctx.report.OutputKind, 0);  // the channel is closed after either
  });
  EXPECT_EQ(outcomes, (std::vector{ReportOutcome::Abandoned, ReportOutcome::Finished}));
  EXPECT_EQ(slurp(f.install().companyDir() / "ESC.OUT"), "** PRINTING ABORTED **\r\n\f");
  EXPECT_EQ(slurp(f.install().companyDir() / "DONE.OUT"), "heading\r\n");
}

}  // namespace
}  // namespace frame

namespace frame {
namespace {

TEST(RunReport, KeysTypedAheadAreDiscardedWhenTheReportIsAbandoned) {
  testing::FrameFixture f;
  f.createFiles();
  std::optional<uint8_t> waiting = 0;
  f.run("D<Enter>ESC<Enter>~<Esc>~x~y", [&](ProgramContext& ctx) {
    const auto outcome = RunReport(ctx, ' ', [&] {
      PageMachine pages(ctx, [&](PageMachine&) { PrintLine(ctx.report, "heading"); });
      pages.newPage();
    });
    EXPECT_EQ(outcome, ReportOutcome::Abandoned);
    waiting = LookForKey(ctx);
  });
  EXPECT_EQ(waiting, std::nullopt);  // "x" and "y" went with the report
}

}  // namespace
}  // namespace frame
