#include "frame/call.h"

#include <cctype>

#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"
#include "frame/error_trap.h"

namespace frame {

namespace {

using store::Op;
namespace st = store::status;

Status dispatch(ProgramContext& ctx, Op op, FileEntry& f, std::string& key, int key_number) {
  switch (op) {
    case Op::Open: return ctx.record_manager.open(f.FileHandle, key);
    case Op::Close: return Status(f.FileHandle.close());
    case Op::SetDirectory: return ctx.record_manager.setDirectory(key);
    case Op::GetDirectory: return ctx.record_manager.getDirectory(key, key_number);
    default: break;
  }
  if (!f.isOpen()) return Status(st::kFileNotOpen);
  // The data buffer is the file's record buffer, whatever its record length. One of
  // the file's own length the handle fills whole, or leaves as it was, so it goes
  // to the handle as it is: a scan then copies no record twice and allocates none.
  if (f.RecordBuffer.size() == static_cast<size_t>(f.FileHandle.spec()->record_length))
    return ctx.record_manager.call(op, f.FileHandle, f.RecordBuffer, key, key_number);
  std::string data = f.RecordBuffer;
  const Status status = ctx.record_manager.call(op, f.FileHandle, data, key, key_number);
  const bool read = op != Op::Insert && op != Op::Update && op != Op::Delete;
  if (read && (status.ok() || status == st::kDataBufferTooShort))
    f.RecordBuffer.replace(0, std::min(data.size(), f.RecordBuffer.size()), data, 0,
                           std::min(data.size(), f.RecordBuffer.size()));
  return status;
}

bool returnedToCaller(Status s) {
  for (const Status r : {status::kOk, status::kKeyNotFound, status::kDuplicateKey, status::kInvalidPositioning,
                         status::kEndOfFile, status::kKeyNotModifiable, status::kCloseError})
    if (s == r) return true;
  return false;
}

// The directory failure screen says nothing of the host: the line for standard error
// names the host folder the DOS path stood for and the setting its drive came from.
std::string directoryFailureLine(const ProgramContext& ctx, const std::string& key_buffer) {
  std::string path = key_buffer.substr(0, key_buffer.find('\0'));
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.size() < 2 || path[1] != ':') return "the directory " + path + " cannot be set";
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  const std::string key = std::string("drives.") + drive, file = ctx.settings.file.string();
  if (!ctx.settings.drives.count(drive))
    return "the directory " + path + " is on drive " + drive + ", and " + key + " is not set in " + file;
  const auto host = ctx.installation.hostPath(drive, path.substr(2));
  if (!host) return "the directory " + path + " is no plain DOS path";
  return "the directory " + path + " is the folder " + host->string() + ", which does not exist (drive " + drive +
         " is " + key + " in " + file + ")";
}

}  // namespace

CallOutcome callOutcome(const ProgramWording& wording, Op op, int file_number, Status s) {
  if (op == Op::Close && s == st::kFileNotOpen) return CallOutcome::ToCaller;
  // A check batch file on number 5 may be missing: the caller finds out by the status.
  if (wording.file_5_may_be_missing && file_number == 5 &&
      (s == st::kIoError || s == st::kFileNotOpen || s == st::kFileNotFound))
    return CallOutcome::ToCaller;
  if (op == Op::SetDirectory && !s.ok()) return CallOutcome::DirectoryScreen;
  return returnedToCaller(s) ? CallOutcome::ToCaller : CallOutcome::RecordManagerScreen;
}

Status CallRecordManager(ProgramContext& ctx, Op op, int file_number, std::string& key_buffer, int key_number) {
  FileEntry& f = ctx.file(file_number);
  const Status status = dispatch(ctx, op, f, key_buffer, key_number);
  switch (callOutcome(ctx.wording, op, file_number, status)) {
    case CallOutcome::ToCaller: return status;
    case CallOutcome::DirectoryScreen:
      ctx.standard_error_line = directoryFailureLine(ctx, key_buffer);
      ShowDirectoryFailure(ctx);
    case CallOutcome::RecordManagerScreen: break;
  }
  ShowRecordManagerError(ctx, status, file_number);
}

Status TryRecordManager(ProgramContext& ctx, Op op, int file_number, std::string& key_buffer, int key_number) {
  return dispatch(ctx, op, ctx.file(file_number), key_buffer, key_number);
}

void WriteRecord(ProgramContext& ctx, Op op, int file_number, std::string& key_buffer, int key_number) {
  const Status status = CallRecordManager(ctx, op, file_number, key_buffer, key_number);
  if (!status.ok()) ShowRecordManagerError(ctx, status, file_number);
}

void ShowDirectoryFailure(ProgramContext& ctx) {
  if (ctx.ending) throw EndOfProgram{kExitFatal};  // no second screen while the program ends
  letGoBeforeFatalScreen(ctx);
  // The attention form waits for any key; the full screen asks until Enter.
  while (showTrapScreen(ctx, ctx.wording.directory) != std::string(1, static_cast<char>(key::kEnter)) &&
         !ctx.wording.attention_form) {
  }
  throw EndOfProgram{kExitFatal};
}

void ShowRecordManagerError(ProgramContext& ctx, Status status, int file_number) {
  if (ctx.ending) throw EndOfProgram{kExitFatal};
  letGoBeforeFatalScreen(ctx);
  const std::string line = "Btrieve Error - " + signedNumber(status.code()) + " on " + ctx.file(file_number).FileName;
  if (ctx.wording.attention_form) {
    ShowOldMessage(ctx, {.text = line, .attention = true});
    throw EndOfProgram{kExitFatal};
  }
  ShowTitle(ctx);
  ShowMessage(ctx, {.text = line, .row = 13});
  if (status == store::status::kIoError)
    ShowMessage(ctx, {.text = "Check to see that file exists on specified drive", .row = 14});
  ShowMessage(ctx, {.text = ctx.wording.record_manager_answer, .row = 16});
  ShowMessage(ctx, {.text = " ", .row = 17, .input_length = 1});
  throw EndOfProgram{kExitFatal};
}

}  // namespace frame
