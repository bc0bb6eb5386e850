// The PDF printer's file on its own: its pages are the printed pages, set-up
// strings and control bytes never reach the paper, a taken name gets the next
// number, an unfinished report leaves nothing behind, and the printer's command
// receives the finished file.

#include "frame/report/pdf_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "store/test_support.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"

namespace frame {
namespace {

namespace fs = std::filesystem;
using testsupport::PageLines;

class PdfSinkTest : public ::testing::Test {
 protected:
  PdfReport report(const std::string& name = "PAYLOG-890715-101530") {
    return {.folder = dir_.path(), .name = name, .command_folder = dir_.path()};
  }
  // Prints `bytes` as one report and returns the pages its PDF shows.
  PageLines print(const std::string& bytes, PdfReport r) {
    auto sink = openPdfSink(r);
    sink->write(bytes);
    sink->close();
    return testsupport::pdfPages(dir_.path() / (r.name + ".pdf"));
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  store::testing::TempDir dir_;
};

std::string lines(int n, const std::string& text) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += text + std::to_string(i) + "\r\n";
  return out;
}

TEST_F(PdfSinkTest, AFormFeedOrTheEndOfA66LinePageStartsTheNextPage) {
  EXPECT_EQ(print("ONE\r\n\fTWO\r\n\f", report()), (PageLines{{"ONE"}, {"TWO"}}));
  // 70 lines without a form feed run onto a second sheet at line 67.
  const PageLines run_on = print(lines(70, "L"), report("A"));
  ASSERT_EQ(run_on.size(), 2u);
  EXPECT_EQ(run_on[0].size(), 66u);
  EXPECT_EQ(run_on[1], (std::vector<std::string>{"L67", "L68", "L69", "L70"}));
  // A form feed right after a full page ends that page only: no blank sheet.
  EXPECT_EQ(print(lines(66, "L") + "\fNEXT\r\n", report("B")).size(), 2u);
  // Two form feeds in a row leave a blank sheet, as a printer would.
  EXPECT_EQ(print("ONE\r\n\f\fTHREE\r\n", report("C")), (PageLines{{"ONE"}, {}, {"THREE"}}));
}

TEST_F(PdfSinkTest, ACheckFormIsAPageOfItsOwnLength) {
  PdfReport r = report();
  r.form_lines = 42;
  const PageLines forms = print(lines(42, "A") + lines(42, "B"), r);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].front(), "A1");
  EXPECT_EQ(forms[1].front(), "B1");
  // The first line of each form is the top line of its page.
  for (const auto& w : testsupport::pdfWords(dir_.path() / (r.name + ".pdf"), 10)) {
    if (w.text != "B1") continue;
    EXPECT_EQ(w.page, 2);
    EXPECT_EQ(w.line, 1);
  }
}

TEST_F(PdfSinkTest, SetUpStringsAndControlBytesNeverReachThePaper) {
  auto sink = openPdfSink(report());
  sink->writeSetup("\x1b@\x1b\x0fSETUP");
  sink->write("A\x07" "B\x0e" "C\r\n\x1b");
  sink->close();
  EXPECT_EQ(testsupport::pdfPages(dir_.path() / "PAYLOG-890715-101530.pdf"), (PageLines{{"ABC"}}));
}

// The text map of the PDF gives back the character each printer byte stands for
// in the printer's character set (code page 437), not only plain letters.
TEST_F(PdfSinkTest, ThePrintersOwnCharactersReadBackAsThemselves) {
  EXPECT_EQ(print("CAF\x90 \x9c" "5 \xe6" "m 90\xf8 \xab\r\n\xda\xc4\xc4\xbf\r\n", report()),
            (PageLines{{"CAF\u00c9 \u00a35 \u00b5m 90\u00b0 \u00bd", "\u250c\u2500\u2500\u2510"}}));
}

TEST_F(PdfSinkTest, CarriageReturnPrintsOverTheLineAndColumnsStayOnTheGrid) {
  print("12345\rAB\r\n      X\r\n", report());
  const auto words = testsupport::pdfWords(dir_.path() / "PAYLOG-890715-101530.pdf", 10);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, "AB345");
  EXPECT_EQ(words[1].text, "X");
  EXPECT_EQ(words[1].line, 2);
  EXPECT_EQ(words[1].column, 7);
  EXPECT_LT(std::abs(words[1].column_offset), 0.05);
}

TEST_F(PdfSinkTest, ATakenNameGetsTheNextNumberAndAnUnfinishedReportLeavesNothing) {
  print("FIRST\r\n", report());
  print("SECOND\r\n", report());
  auto third = openPdfSink(report());
  third->write("THIRD\r\n");
  third->close();
  {
    auto abandoned = openPdfSink(report());
    abandoned->write("NEVER FINISHED\r\n");
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"PAYLOG-890715-101530-2.pdf", "PAYLOG-890715-101530-3.pdf",
                                               "PAYLOG-890715-101530.pdf"}));
  EXPECT_EQ(testsupport::pdfPages(dir_.path() / "PAYLOG-890715-101530-3.pdf"), (PageLines{{"THIRD"}}));
}

TEST_F(PdfSinkTest, ThePrintersCommandReceivesTheFinishedFile) {
  PdfReport r = report();
  r.command = "cat > received.pdf && printf '%s' \"$1\" > name.txt";
  print("MAIL ME\r\n", r);
  const fs::path pdf = dir_.path() / "PAYLOG-890715-101530.pdf";
  EXPECT_EQ(testsupport::readFile(dir_.path() / "received.pdf"), testsupport::readFile(pdf));
  EXPECT_EQ(testsupport::readFile(dir_.path() / "name.txt"), pdf.string());

  // A command that fails throws; the operator's retry hands the same file to it
  // again, without naming the report a second time.
  r.name = "RETRY";
  r.command = "echo run >> runs.txt; test -f ok";
  auto failing = openPdfSink(r);
  failing->write("X\r\n");
  EXPECT_THROW(failing->close(), std::system_error);
  std::ofstream(dir_.path() / "ok").put('\n');
  failing->close();
  EXPECT_EQ(testsupport::readFile(dir_.path() / "runs.txt"), "run\nrun\n");
  EXPECT_TRUE(fs::exists(dir_.path() / "RETRY.pdf"));
  EXPECT_FALSE(fs::exists(dir_.path() / "RETRY-2.pdf"));
}

TEST_F(PdfSinkTest, AFolderThatIsNotThereIsRefused) {
  PdfReport r = report();
  r.folder = dir_.path() / "missing";
  EXPECT_THROW(openPdfSink(r), std::system_error);
}

TEST(PdfReportName, IsProgramWorkingDateAndTimeOfDay) {
  EXPECT_EQ(pdfReportName("PAYLOG", "07/15/89", "10:15:30"), "PAYLOG-890715-101530");
  EXPECT_EQ(pdfReportName("AGING", " 7/4 /89", "09:05:01"), "AGING-890704-090501");
}

}  // namespace
}  // namespace frame
