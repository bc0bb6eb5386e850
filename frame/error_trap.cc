#include "frame/error_trap.h"

#include <cerrno>
#include <system_error>

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"

namespace frame {

namespace {

const std::string kEnter(1, static_cast<char>(key::kEnter));
const std::string kEsc(1, static_cast<char>(key::kEsc));

bool isGlpost(const ProgramContext& ctx) { return ctx.kind == ProgramKind::Glpost; }
bool isPayrun(const ProgramContext& ctx) { return ctx.kind == ProgramKind::Payrun; }

std::string showLines(ProgramContext& ctx, std::initializer_list<std::pair<int, std::string>> lines, int answer_row,
                      const std::string& answer_text) {
  ShowTitle(ctx);
  for (const auto& [row, text] : lines) ShowMessage(ctx, {.text = text, .row = row});
  return ShowMessage(ctx, {.text = answer_text, .row = answer_row, .input_length = 1});
}

// Returns true to retry the output, false to end the program.
bool printerScreen(ProgramContext& ctx) {
  if (isGlpost(ctx)) {
    const uint8_t k = ShowOldMessage(
        ctx, {.text = "Prepare the printer and press ENTER to resume printing or ESC to quit.", .attention = true});
    if (k == key::kEsc) return false;
    for (int r = 18; r <= 25; ++r) ctx.console.screen().write(r, 1, std::string(80, ' '), console::kNormal);
    const std::string line = "Printing Property/Company " + ctx.CurrentCompany;
    WriteScreenText(ctx, line, 18, CentreColumn(line, 80), console::kBlinkingBright);
    return true;
  }
  const std::string answer =
      isPayrun(ctx)
          ? showLines(ctx, {{13, " Your printer is not ready "}, {15, "Prepare the printer and press <ENTER>"}, {17, "- or -"}},
                      19, "Press <ESC> to return to the system menu")
          : showLines(ctx, {{13, "Your printer is not ready"},
                            {15, "Prepare the printer and press ENTER or press ESC to return to the menu."}},
                      21, " ");
  if (answer == kEsc) return false;
  ShowTitle(ctx);
  ShowMessage(ctx, {.text = "PRINTING", .centre = true, .blink = true});
  return true;
}

bool diskFullScreen(ProgramContext& ctx) {
  if (isGlpost(ctx)) {
    ShowOldMessage(ctx, {.text = "Disk Full Error", .attention = true});
    return false;
  }
  for (;;) {
    const std::string answer =
        isPayrun(ctx) ? showLines(ctx,
                                  {{13, " Disk Full Error "},
                                   {14, "Insert a formatted data diskette"},
                                   {15, "Press <ENTER> to attempt recovery"},
                                   {16, "- or -"}},
                                  17, "<ESC> to return to Menu")
                      : showLines(ctx,
                                  {{13, "Disk Full Error"},
                                   {14, "Insert a formatted data diskette"},
                                   {15, "Press ENTER to attempt recovery"},
                                   {16, "- or -"}},
                                  17, "ESC to return to Menu");
    if (answer == kEnter) return true;
    if (answer == kEsc) return false;
  }
}

void configurationScreen(ProgramContext& ctx) {
  if (isGlpost(ctx)) {
    ShowOldMessage(ctx, {.text = "Config.sys file is not in system root directory.", .attention = true});
    return;
  }
  showLines(ctx,
            {{13, "Config.sys file is not in system root directory."},
             {14, "Follow implementation guide to create it and reboot your system."}},
            16, isPayrun(ctx) ? "Press <ENTER> to return to DOS" : "Press ENTER to return to DOS");
}

void programErrorScreen(ProgramContext& ctx, int number, int position) {
  const std::string tail = signedNumber(number) + " in line " + signedNumber(position);
  if (isGlpost(ctx)) {
    ShowOldMessage(ctx, {.text = "Basic Error " + tail, .attention = true});
    return;
  }
  showLines(ctx, {{13, (isPayrun(ctx) ? "Error " : "Basic Error ") + tail}}, 15,
            isPayrun(ctx) ? "Press <ENTER> to return to the system menu" : "Press ENTER to return to the system menu");
}

}  // namespace

int errorNumberOf(const std::exception& e) {
  if (auto* f = dynamic_cast<const ProgramFailure*>(&e)) return f->error_number;
  if (auto* s = dynamic_cast<const std::system_error*>(&e)) {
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
      return printer_channel ? FailureClass::Printer : FailureClass::ProgramError;
    case error::kFileNotFound: return FailureClass::ProgramDisk;
    case error::kDiskFull: return FailureClass::DiskFull;
    default: return FailureClass::ProgramError;
  }
}

void withRetry(ProgramContext& ctx, bool printer_channel, const std::function<void()>& output) {
  for (;;) {
    try {
      output();
      return;
    } catch (const std::exception& e) {
      if (ctx.ending) throw;  // the program is leaving: no screen asks to try again
      const FailureClass c = classify(errorNumberOf(e), printer_channel);
      if (c == FailureClass::Printer) {
        if (!printerScreen(ctx)) throw EndOfProgram{kExitFatal};
      } else if (c == FailureClass::DiskFull) {
        if (!diskFullScreen(ctx)) throw EndOfProgram{kExitFatal};
      } else {
        throw;
      }
    }
  }
}

void showProgramDiskMessage(ProgramContext& ctx) {
  if (isGlpost(ctx)) {
    ShowOldMessage(ctx, {.text = "Mount the proper program disk in default drive.", .attention = true});
    return;
  }
  if (isPayrun(ctx))
    showLines(ctx, {{13, " Mount the proper program disk in default drive "}}, 15, "Press <ENTER> when ready");
  else
    showLines(ctx, {{13, "Mount the proper program disk in default drive."}}, 15, "Press ENTER when ready");
}

int showProgramError(ProgramContext& ctx, const std::exception& e) {
  const int n = errorNumberOf(e);
  const auto* failure = dynamic_cast<const ProgramFailure*>(&e);
  switch (classify(n, false)) {
    case FailureClass::Configuration: configurationScreen(ctx); break;
    case FailureClass::ProgramDisk: showProgramDiskMessage(ctx); break;
    case FailureClass::DiskFull: diskFullScreen(ctx); break;
    case FailureClass::Printer: printerScreen(ctx); break;
    case FailureClass::ProgramError: programErrorScreen(ctx, n, failure ? failure->position : 0); break;
  }
  return kExitFatal;
}

}  // namespace frame
