#include "frame/record_transaction.h"

#include "frame/call.h"

namespace frame {

RecordTransaction::RecordTransaction(ProgramContext& ctx, int file_number)
    : ctx_(ctx),
      file_number_(file_number),
      transaction_(ctx.record_manager.beginTransaction(ctx.file(file_number).FileHandle)) {
  if (transaction_.status() != store::status::kOk)
    ShowRecordManagerError(ctx_, Status(transaction_.status()), file_number_);
}

void RecordTransaction::commit() {
  if (const int st = transaction_.commit(); st != store::status::kOk) {
    // Undone before the screen waits for the operator, so no other program waits too.
    transaction_.rollback();
    ShowRecordManagerError(ctx_, Status(st), file_number_);
  }
}

}  // namespace frame
