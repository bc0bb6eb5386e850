#include "frame/program_end.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <tuple>

#include "frame/call.h"
#include "frame/error_trap.h"
#include "frame/message.h"
#include "frame/program_folder.h"
#include "frame/report/channel.h"
#include "frame/screen_text.h"
#include "frame/startup.h"
#include "store/fault_injection.h"

namespace frame {

void EndProgram() { throw EndOfProgram{kExitNormal}; }

namespace {

// Starts the next program of the cycle in place of this one. Returns only when its
// file cannot be started.
void startNextProgram(ProgramContext& ctx) {
  const auto folder = ProgramFolder();
  if (folder.empty()) return;
  const auto next = folder / ctx.NextProgram;
  ctx.console.exportForNextProgram();
  std::string path = next.string();
  char* argv[] = {path.data(), nullptr};
  store::fault::beforeExec();
  execv(path.c_str(), argv);
}

}  // namespace

int finishProgram(ProgramContext& ctx, int exit_code, int from_step) {
  ctx.ending = true;
  if (from_step <= 1) {
    try {
      EndReport(ctx);
    } catch (...) {
    }
  }
  if (from_step <= 2) {
    if (ctx.wording.cursor_on_at_end) {
      CursorOn(ctx.screen());
      Locate(ctx.screen(), 1, 1);
    } else {
      CursorOff(ctx.screen());
    }
  }
  if (from_step <= 3) {
    for (int n = 1; n <= kFileNumbers; ++n) {
      if (!ctx.file(n).isOpen()) continue;
      try {
        std::string key;
        std::ignore = CallRecordManager(ctx, store::Op::Close, n, key, 0);
      } catch (const EndOfProgram&) {
      }
    }
  }
  auto deleteWorkFiles = [&ctx] {
    if (!ctx.deleteWorkFiles) return;
    try {
      ctx.deleteWorkFiles(ctx);
    } catch (...) {
    }
  };
  if (from_step <= 4) deleteWorkFiles();
  for (;;) {
    try {
      std::string start = ctx.StartPath + '\0';
      std::ignore = CallRecordManager(ctx, store::Op::SetDirectory, 1, start, 0);
    } catch (const EndOfProgram&) {
    }
    for (auto& f : ctx.files) {
      try {
        if (f.WorkFile) f.WorkFile->close();
      } catch (const std::exception&) {
      }
    }
    if (ctx.clear_screen_at_end) ShowMessage(ctx, {.clear = true});
    if (ctx.NextProgram.empty()) break;
    startNextProgram(ctx);
    // The next program's file could not be started: the program-disk message, then
    // the directory is restored and the start tried again.
    showProgramDiskMessage(ctx);
    if (ctx.wording.program_disk_redoes_work_file_deletions) deleteWorkFiles();
  }
  ctx.console.finish();
  return exit_code;
}

namespace {

// Runs one stage of the program and turns each way out of it into an exit status.
int exitStatusOf(const std::function<int()>& stage) {
  try {
    return stage();
  } catch (const EndOfProgram& end) {
    return end.exit_code;
  } catch (const console::ScriptExhausted&) {
    return kExitScriptExhausted;
  } catch (const std::exception&) {
    return kExitFatal;  // a failure while ending: the program still ends, never with a raw crash
  }
}

}  // namespace

int runProgram(ProgramContext& ctx, const std::function<void(ProgramContext&)>& dialogue) {
  const int exit_code = exitStatusOf([&] {
    try {
      startUp(ctx);
      dialogue(ctx);
      return kExitNormal;
    } catch (const EndOfProgram&) {
      throw;
    } catch (const console::ScriptExhausted&) {
      throw;
    } catch (const std::exception& e) {
      return showProgramError(ctx, e);  // its screen may end the program itself
    } catch (...) {
      return showProgramError(ctx, std::runtime_error("unknown failure"));
    }
  });
  const int status = exitStatusOf([&] { return finishProgram(ctx, exit_code, 1); });
  ctx.console.finish();
  return status;
}

}  // namespace frame
