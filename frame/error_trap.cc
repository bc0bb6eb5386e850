/*
 * Turns exceptions into operator screens and decides whether the failed work is tried again.
 * errorNumberOf reduces an exception to an error number and classify maps that to a class.
 * withRetry handles the printer and disk-full classes around a piece of output and passes the
 * others on, while showProgramError shows the last screen for a failure that ends the program.
 * Both draw through showScreen, which follows the program's wording table.
 */
#include "frame/error_trap.h"

#include <cerrno>
#include <system_error>

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"
#include "store/lock_service.h"

namespace frame {

namespace {

const std::string kEnter(1, static_cast<char>(key::kEnter));
const std::string kEsc(1, static_cast<char>(key::kEsc));

// Shows the screen in the program's form; returns the answer (the key waited for in
// the attention form).
std::string showScreen(ProgramContext& ctx, const TrapScreen& screen, const std::string& first_line) {
  // The attention form shows just the first line; the screen's other lines and its answer text are
  // not used.
  if (ctx.wording.attention_form) {
    const uint8_t k = ShowOldMessage(ctx, {.text = first_line, .attention = true});
    return std::string(1, static_cast<char>(k));
  }
  ShowTitle(ctx);
  bool first = true;
  for (const auto& [row, text] : screen.lines) {
    // The first line comes from the parameter, so a caller can put in a text of its own.
    ShowMessage(ctx, {.text = first ? first_line : text, .row = row});
    first = false;
  }
  return ShowMessage(ctx, {.text = screen.answer, .row = screen.answer_row, .input_length = 1});
}

std::string showScreen(ProgramContext& ctx, const TrapScreen& screen) {
  return showScreen(ctx, screen, screen.lines.empty() ? "" : screen.lines.front().second);
}

// Returns true to retry the output, false to end the program.
bool printerScreen(ProgramContext& ctx) {
  // Any answer other than Esc means retry.
  if (showScreen(ctx, ctx.wording.printer) == kEsc) return false;
  if (ctx.wording.attention_form) {
    // The attention form clears rows 18 to 25 before it says that printing goes on.
    for (int r = 18; r <= 25; ++r) ctx.console.screen().write(r, 1, std::string(80, ' '), console::kNormal);
    const std::string line = "Printing Property/Company " + ctx.CurrentCompany;
    WriteScreenText(ctx.screen(), line, 18, CentreColumn(line, 80), console::kBlinkingBright);
  } else {
    ShowTitle(ctx);
    ShowMessage(ctx, {.text = "PRINTING", .centre = true, .blink = true});
  }
  return true;
}

bool diskFullScreen(ProgramContext& ctx) {
  // Where retries are offered, an answer other than Enter or Esc brings the screen up again.
  for (;;) {
    const std::string answer = showScreen(ctx, ctx.wording.disk_full);
    if (!ctx.wording.disk_full_retries) return false;
    if (answer == kEnter) return true;
    if (answer == kEsc) return false;
  }
}

void programErrorScreen(ProgramContext& ctx, int number, int position) {
  const ProgramWording& w = ctx.wording;
  const std::string line = w.program_error_prefix + signedNumber(number) + " in line " + signedNumber(position);
  showScreen(ctx, {{{13, line}}, 15, w.program_error_answer}, line);
}

}  // namespace

int errorNumberOf(const std::exception& e) {
  if (auto* f = dynamic_cast<const ProgramFailure*>(&e)) return f->error_number;
  if (auto* s = dynamic_cast<const std::system_error*>(&e)) {
    // Error values have errno's meaning in these two categories alone; the same number from
    // another category could mean something else.
    if (s->code().category() != std::generic_category() && s->code().category() != std::system_category())
      return error::kInternalError;
    switch (s->code().value()) {
      case ENOSPC: case EDQUOT: return error::kDiskFull;
      case EMFILE: case ENFILE: return error::kTooManyFiles;
      case ENOENT: return error::kFileNotFound;
      case ETIMEDOUT: case EAGAIN: return error::kDeviceTimeout;
      case EIO: case ENXIO: case ENODEV: case EPIPE: return error::kDiskMediaError;
      default: return error::kInternalError;
    }
  }
  return error::kInternalError;
}

FailureClass classify(int n, bool printer_channel) {
  switch (n) {
    case error::kTooManyFiles: return FailureClass::Configuration;
    case error::kDeviceTimeout: case error::kDeviceFault: case error::kOutOfPaper: return FailureClass::Printer;
    case error::kDiskNotReady: case error::kDiskMediaError:
      // The same disk error belongs to the printer when the output was going there. EIO, for
      // example, becomes 72, which asks for a retry on a printer channel and is a program error
      // elsewhere.
      return printer_channel ? FailureClass::Printer : FailureClass::ProgramError;
    case error::kFileNotFound: return FailureClass::ProgramDisk;
    case error::kDiskFull: return FailureClass::DiskFull;
    default: return FailureClass::ProgramError;
  }
}

// A retry calls output again from its beginning, so it must be fit to run more than once.
// EndOfProgram is not a std::exception, so one thrown inside output passes straight through.
void withRetry(ProgramContext& ctx, bool printer_channel, const std::function<void()>& output) {
  for (;;) {
    try {
      output();
      return;
    } catch (const std::exception& e) {
      if (ctx.ending) throw;  // the program is leaving: no screen asks to try again
      const FailureClass c = classify(errorNumberOf(e), printer_channel);
      if (c == FailureClass::Printer) {
        // Esc leaves with status 1 by way of program end.
        if (!printerScreen(ctx)) throw EndOfProgram{kExitFatal};
      } else if (c == FailureClass::DiskFull) {
        if (!diskFullScreen(ctx)) throw EndOfProgram{kExitFatal};
      } else {
        throw;
      }
    }
  }
}

void showProgramDiskMessage(ProgramContext& ctx) { showScreen(ctx, ctx.wording.program_disk); }

std::string showTrapScreen(ProgramContext& ctx, const TrapScreen& screen) { return showScreen(ctx, screen); }

void letGoBeforeFatalScreen(ProgramContext& ctx) {
  // This has to come before the screen: the console's wait hook throws when a write transaction is
  // still held.
  ctx.record_manager.rollBackOpenTransactions();
  store::releaseLocksBeforeAFatalScreen();
}

int showProgramError(ProgramContext& ctx, const std::exception& e) {
  letGoBeforeFatalScreen(ctx);
  const int n = errorNumberOf(e);
  const auto* failure = dynamic_cast<const ProgramFailure*>(&e);
  // No printer channel is assumed here, so errors 71 and 72 show as program errors.
  switch (classify(n, false)) {
    case FailureClass::Configuration: showScreen(ctx, ctx.wording.configuration); break;
    case FailureClass::ProgramDisk: showProgramDiskMessage(ctx); break;
    // The answer is dropped for disk full and printer alike: at this point Enter and Esc both end
    // the program.
    case FailureClass::DiskFull: diskFullScreen(ctx); break;
    case FailureClass::Printer: printerScreen(ctx); break;
    case FailureClass::ProgramError: programErrorScreen(ctx, n, failure ? failure->position : 0); break;
  }
  return kExitFatal;
}

}  // namespace frame
