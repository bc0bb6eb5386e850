/*
 * Runs the report channel and the error trap under scripted keys and checks the screen rows, the
 * bytes that reached the sink and the exit code. A test gives FrameFixture its printer settings
 * and passes run a key script with a program body, then reads back the screen, a file or a string.
 * FlakySink takes the place of a device that throws a set number of times, which lets the
 * error-trap tests reach a retry or Esc without hardware. The printer tests near the end use a
 * real shell command and a pseudo-terminal.
 */
#include "frame/report/channel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "frame/call.h"
#include "frame/dates.h"
#include "frame/data_files.h"
#include "frame/error_trap.h"
#include "frame/frame_fixture.h"
#include "tests/support/pdf_text.h"

namespace frame {
namespace {

using testing::centred;
using testing::FrameFixture;

// Printer 1 writes to a plain file that can be read back, printer 2 is there to be refused, and
// printer 3's set-up string is the one a disk file begins with.
const char* kPrinters = R"(
[printer.1]
type = "parallel"
device = "lpt1.prn"
setup = "N1"
setup_wide = "W1"

[printer.2]
type = "unusable"

[printer.3]
type = "screen"
setup = "\\e@"
)";

// Reads in binary so that CR LF can be compared byte for byte; a file that is not there reads as
// an empty string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ChooseDestination, TheDialogueScreenAndItsKeys) {
  FrameFixture f("ACME", kPrinters);
  f.createFiles();
  int destination = 0;
  // Left from "1" is Disk File; Enter there asks for the name; Esc goes back to the
  // dialogue with 1 chosen; Enter on "1" is ignored; "2" is unusable; F10 on "1".
  f.run("<Left><Enter><Esc><Enter>2<F10><Right><Right><Left><Left><Left><F10>", [&](ProgramContext& ctx) {
    ctx.report.PaperType = 'W';
    ChooseDestination(ctx);
    destination = ctx.report.Destination;
    EndReport(ctx);
  });
  // F10 on printer 2 is refused with 2 still chosen; two Rights then lead to 4 and three Lefts
  // back to 1, where F10 opens the printer.
  EXPECT_EQ(destination, 1);
  // The box side stands in column 1 and the text fills columns 10 to 62, so 8 blanks come before
  // it and 16 after it, up to the side in column 79.
  EXPECT_EQ(f.row(13), "\xB3        Report Destination   : 1 / 2 / 3 / Screen / Disk File" + std::string(16, ' ') + "\xB3");
  EXPECT_EQ(f.row(15), "\xB3        Suggested Paper Type : Standard 132 Columns" + std::string(26, ' ') + "\xB3");
  EXPECT_EQ(f.row(18), centred("Printing"));
  EXPECT_EQ(f.row(11), "\xDA" + std::string(77, '\xC4') + "\xBF");
  EXPECT_EQ(f.row(14).substr(0, 1), "\xB3");
  EXPECT_EQ(slurp(f.install().root() / "lpt1.prn"), "W1");  // the wide set-up string, no line end
}

TEST(ChooseDestination, HighlightFollowsTheChoice) {
  FrameFixture f("ACME", kPrinters);
  f.createFiles();
  // The keys run out while the dialogue is still up, so the screen shows it as it stood after the
  // one Left, which goes round from 1 to 5.
  f.run("<Left>", [&](ProgramContext& ctx) { ChooseDestination(ctx); });
  const uint8_t highlight = console::attribute(24, 7);
  EXPECT_EQ(f.screen().at(13, 54).attr, highlight);  // Disk File
  // The choice that was left must be repainted in the normal attribute, or two would seem chosen.
  EXPECT_EQ(f.screen().at(13, 33).attr, console::kNormal);
  EXPECT_EQ(f.row(14), "\xB3        Disk File Name       :" + std::string(47, ' ') + "\xB3");
  EXPECT_EQ(f.row(18), "               Press <F10> to start printing.    <Esc> to quit.");
}

TEST(ChooseDestination, ADiskFileGetsAPlainDosNameAndPrinterThreesSetUp) {
  FrameFixture f("ACME", kPrinters);
  f.createFiles();
  // "../x" and a blank answer are refused at the prompt; "jul89" is taken as JUL89.
  f.run("d<F10>../x<Enter><Enter>jul89<Enter>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    PrintLine(ctx.report, "First line");
    PrintFromColumn(ctx.report, 5, "at five");
    PrintFromColumn(ctx.report, 3, "next line");
    PrintLine(ctx.report);
    EndReport(ctx);
  });
  // "d" and F10 are 2 keys, "../x" with Enter 5, the blank Enter 1, and "jul89" with Enter 6.
  EXPECT_EQ(f.console().keysRead(), 14u);
  EXPECT_FALSE(std::filesystem::exists(f.install().companyDir().parent_path() / "x.OUT"));
  // "at five" ends with the position at column 12, so asking for column 3 begins a new line. The
  // set-up string stands directly before the first line.
  EXPECT_EQ(slurp(f.install().companyDir() / "JUL89.OUT"), "\x1b@First line\r\n    at five\r\n  next line\r\n");
}

TEST(ChooseDestination, EscEndsTheProgram) {
  FrameFixture f("ACME", kPrinters);
  f.createFiles();
  bool after = false;
  EXPECT_EQ(f.run("<Esc>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    after = true;
  }), kExitNormal);
  // Esc must leave the program body altogether, not just the dialogue.
  EXPECT_FALSE(after);
}

// A printer that fails a number of times and then works.
class FlakySink : public OutputSink {
 public:
  // `failures` is how many writes throw before one succeeds, and `err` is the errno value they
  // carry; `out` must outlive the sink, which keeps a reference to it.
  FlakySink(int failures, int err, std::string& out) : failures_(failures), err_(err), out_(out) {}
  void write(std::string_view bytes) override {
    if (failures_ > 0) {
      // Throws before anything is added, so `out` holds only the bytes of writes that succeeded.
      --failures_;
      throw std::system_error(err_, std::generic_category(), "device");
    }
    out_ += bytes;
  }
  void close() override {}

 private:
  int failures_, err_;
  std::string& out_;
};

TEST(ErrorTrap, APrinterThatFailsAndThenWorksPrintsTheLineOnce) {
  FrameFixture f;
  std::string out;
  f.run("<Enter>", [&](ProgramContext& ctx) {
    // The channel is set up by hand, without the dialogue; kind 1 is what brings up the printer's
    // error screen and not the disk's.
    ctx.report.OutputKind = 1;
    ctx.report.sink = std::make_unique<FlakySink>(1, EIO, out);
    PrintLine(ctx.report, "line one");
    // Closed by hand as well, so that no channel is left open when the body ends.
    ctx.report.sink.reset();
    ctx.report.OutputKind = 0;
  });
  // The failed write and its retry both carry the whole line, yet it must arrive once.
  EXPECT_EQ(out, "line one\r\n");
  EXPECT_EQ(f.console().keysRead(), 1u);
  EXPECT_EQ(f.row(13), centred("PRINTING"));  // the retry's screen
}

TEST(ErrorTrap, ThePrinterScreenAndEsc) {
  FrameFixture f;
  std::string out;
  const int code = f.run("<Esc>", [&](ProgramContext& ctx) {
    ctx.report.OutputKind = 1;
    // Five failures are more than the script can retry; its single key is Esc, which gives up.
    ctx.report.sink = std::make_unique<FlakySink>(5, ETIMEDOUT, out);
    PrintLine(ctx.report, "never");
  });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(out, "");
  EXPECT_EQ(f.row(13), centred("Your printer is not ready"));
  EXPECT_EQ(f.row(15), centred("Prepare the printer and press ENTER or press ESC to return to the menu."));
}

const char* kPdfPrinter = R"(
[printer.1]
type = "pdf"
device = "pdf"
text = "lpt1.prn"
setup = "N1"
setup_wide = "\\e\\x0fW1"
)";

TEST(PdfPrinter, AReportIsAPdfNamedByProgramDateAndTimeAndTheTextCopyKeepsTheSetUp) {
  FrameFixture f("ACME", kPdfPrinter);
  f.createFiles();
  // The printer's folder has to exist before the report opens; the next test leaves it out to get
  // the failure.
  std::filesystem::create_directories(f.install().root() / "pdf");
  f.run("<F10>", [&](ProgramContext& ctx) {
    ctx.ProgramName = "VOUCHRPT";
    ctx.report.PaperType = 'W';
    ChooseDestination(ctx);
    PrintFromColumn(ctx.report, 125, "Page 1");
    PrintLine(ctx.report);
    PrintFormFeed(ctx.report);
    EndReport(ctx);
  });
  // The name joins the program's name, the working date 07/15/89 as 890715 and the time of day as
  // 101530.
  const auto pdf = f.install().root() / "pdf" / "VOUCHRPT-890715-101530.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(testsupport::pdfPages(pdf), (testsupport::PageLines{{"Page 1"}}));  // no set-up string on paper
  const auto words = testsupport::pdfWords(pdf, 17);  // condensed for the wide report
  // "Page" and "1" are found as separate words, the first of them at column 125.
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].column, 125);
  EXPECT_TRUE(words[1].on_page);
  // Column 125 is reached from column 1 with 124 blanks. The text copy also keeps the set-up
  // string, line end and form feed.
  EXPECT_EQ(slurp(f.install().root() / "lpt1.prn"), "\x1b\x0fW1" + std::string(124, ' ') + "Page 1\r\n\f");
}

TEST(PdfPrinter, AFolderThatIsNotThereIsAPrinterThatIsNotReady) {
  FrameFixture f("ACME", kPdfPrinter);
  f.createFiles();
  // F10 tries to open the PDF in the missing folder, and Esc answers the error screen that
  // follows.
  const int code = f.run("<F10><Esc>", [&](ProgramContext& ctx) {
    ctx.ProgramName = "PAYLOG";
    ChooseDestination(ctx);
  });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.row(13), centred("Your printer is not ready"));
}

TEST(ErrorTrap, ADiskFullOffersRecoveryUntilEnterOrEsc) {
  FrameFixture f;
  std::string out;
  f.run("x<Enter><Enter>", [&](ProgramContext& ctx) {
    // Kind 3 makes the same failing sink count as a disk file, so the disk screen appears and not
    // the printer's.
    ctx.report.OutputKind = 3;
    ctx.report.sink = std::make_unique<FlakySink>(1, ENOSPC, out);
    PrintLine(ctx.report, "kept");
    ctx.report.sink.reset();
    ctx.report.OutputKind = 0;
  });
  EXPECT_EQ(out, "kept\r\n");
  EXPECT_EQ(f.console().keysRead(), 3u);  // "x" then Enter asks again; Enter retries

  // A second program with other wording checks that the text of the screen follows the wording it
  // was given; Esc then ends it with the line unwritten.
  FrameFixture g("ACME", "", kPayrunWording);
  const int code = g.run("<Esc>", [&](ProgramContext& ctx) {
    ctx.report.OutputKind = 3;
    ctx.report.sink = std::make_unique<FlakySink>(9, ENOSPC, out);
    PrintLine(ctx.report, "lost");
  });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(g.row(13), TrimRight(centred(" Disk Full Error ")));
  EXPECT_EQ(g.row(17), centred("<ESC> to return to Menu", 1) + "  .");
}

TEST(ErrorTrap, AnUnexpectedFailureShowsItsNumberAndEndsNormally) {
  FrameFixture f;
  f.createFiles();
  const int code = f.run("<Enter>", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 2, "VENDOR");
    // Thrown from the body itself and not from an output, so no retry is offered. The 5 and the
    // 120 come back on the screen as the error number and the line.
    throw ProgramFailure(5, 120, "illegal function call");
  });
  EXPECT_EQ(code, kExitFatal);
  EXPECT_EQ(f.row(13), centred("Basic Error  5 in line  120"));
  EXPECT_EQ(f.row(15), centred("Press ENTER to return to the system menu", 1) + "  .");
  EXPECT_FALSE(f.ctx().file(2).isOpen());  // program end closed it
}

}  // namespace
}  // namespace frame

namespace frame {
namespace {

TEST(Printers, ACapturedPrinterHandsTheReportToItsCommandAtTheEnd) {
  // The command turns letters into capitals, so capitals in the result prove that the report went
  // through it. The set-up "<" passes through the same pipe ahead of the text.
  FrameFixture f("ACME", "[printer.1]\ntype = \"captured\"\ncommand = \"tr a-z A-Z > captured.txt\"\nsetup = \"<\"\n");
  f.createFiles();
  f.run("<F10>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    EXPECT_TRUE(ctx.report.CaptureActive);
    PrintLine(ctx.report, "spooled line");
    EXPECT_FALSE(std::filesystem::exists(f.install().root() / "captured.txt"));  // not before the end
    EndReport(ctx);
    EXPECT_FALSE(ctx.report.CaptureActive);
  });
  EXPECT_EQ(slurp(f.install().root() / "captured.txt"), "<SPOOLED LINE\r\n");
}

TEST(Printers, ASerialPrinterRunsAt1200BaudEightBitsNoParity) {
  // A pseudo-terminal stands in for the serial line: the program opens the slave end as its
  // device, and the test reads from the master end what was printed.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  FrameFixture f("ACME", "[printer.1]\ntype = \"serial\"\ndevice = \"" + slave + "\"\n");
  f.createFiles();
  speed_t speed = 0;
  tcflag_t cflag = 0;
  f.run("<F10>", [&](ProgramContext& ctx) {
    ChooseDestination(ctx);
    // Terminal settings belong to the terminal and not to one descriptor, so a second one opened
    // during the report sees the speed and format the channel has set.
    const int probe = open(slave.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(probe, &t);
    speed = cfgetospeed(&t);
    cflag = t.c_cflag;
    close(probe);
    PrintLine(ctx.report, "to the line");
    EndReport(ctx);
  });
  EXPECT_EQ(speed, static_cast<speed_t>(B1200));
  EXPECT_EQ(cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(cflag & PARENB, 0u);
  char buffer[64] = {};
  const ssize_t n = read(master, buffer, sizeof buffer - 1);
  // The line end must arrive as it was sent: a terminal that still turned LF into CR LF would
  // deliver a second CR.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "to the line\r\n");
  close(master);
}

}  // namespace
}  // namespace frame
