#include "frame/call.h"

#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"
#include "frame/error_trap.h"

namespace frame {

namespace {

using store::Op;
namespace st = store::status;

int dispatch(ProgramContext& ctx, Op op, FileEntry& f, std::string& key, int key_number) {
  switch (op) {
    case Op::Open: return ctx.record_manager.open(f.FileHandle, key);
    case Op::Close: return f.FileHandle.close();
    case Op::SetDirectory: return ctx.record_manager.setDirectory(key);
    case Op::GetDirectory: return ctx.record_manager.getDirectory(key, key_number);
    default: break;
  }
  if (!f.isOpen()) return st::kFileNotOpen;
  // The data buffer is the file's record buffer, whatever its record length.
  std::string data = f.RecordBuffer;
  const int status = ctx.record_manager.call(op, f.FileHandle, data, key, key_number);
  const bool read = op != Op::Insert && op != Op::Update && op != Op::Delete;
  if (read && (status == st::kOk || status == st::kDataBufferTooShort))
    f.RecordBuffer.replace(0, std::min(data.size(), f.RecordBuffer.size()), data, 0,
                           std::min(data.size(), f.RecordBuffer.size()));
  return status;
}

bool returnedToCaller(int status) {
  switch (status) {
    case 0: case 4: case 5: case 8: case 9: case 10: case 17: return true;
    default: return false;
  }
}

}  // namespace

int CallRecordManager(ProgramContext& ctx, Op op, int file_number, std::string& key_buffer, int key_number) {
  FileEntry& f = ctx.file(file_number);
  const int status = dispatch(ctx, op, f, key_buffer, key_number);
  if (op == Op::Close && status == st::kFileNotOpen) return status;
  if (ctx.wording.file_5_may_be_missing && file_number == 5 &&
      (status == st::kIoError || status == st::kFileNotOpen || status == st::kFileNotFound))
    return status;
  if (op == Op::SetDirectory && status != st::kOk) ShowDirectoryFailure(ctx);
  if (returnedToCaller(status)) return status;
  ShowRecordManagerError(ctx, status, file_number);
}

void ShowDirectoryFailure(ProgramContext& ctx) {
  if (ctx.ending) throw EndOfProgram{kExitFatal};  // no second screen while the program ends
  // The attention form waits for any key; the full screen asks until Enter.
  while (showTrapScreen(ctx, ctx.wording.directory) != std::string(1, static_cast<char>(key::kEnter)) &&
         !ctx.wording.attention_form) {
  }
  throw EndOfProgram{kExitFatal};
}

void ShowRecordManagerError(ProgramContext& ctx, int status, int file_number) {
  if (ctx.ending) throw EndOfProgram{kExitFatal};
  const std::string line = "Btrieve Error - " + signedNumber(status) + " on " + ctx.file(file_number).FileName;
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
