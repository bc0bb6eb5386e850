#include "glpost/posting_transaction.h"

#include "frame/call.h"

namespace glpost {

PostingTransaction::PostingTransaction(frame::ProgramContext& ctx, int file_number)
    : ctx_(ctx), file_number_(file_number) {
  std::string key;
  const int st = frame::CallRecordManager(ctx_, store::Op::BeginTransaction, file_number_, key, 0);
  if (st != store::status::kOk) frame::ShowRecordManagerError(ctx_, st, file_number_);
  open_ = true;
}

PostingTransaction::~PostingTransaction() { abort(); }

void PostingTransaction::abort() {
  if (!open_) return;
  open_ = false;
  // Straight to the store: an abort that fails leaves nothing to show, since the
  // store undoes an unfinished transaction itself.
  std::string key;
  ctx_.file(file_number_).FileHandle.call(store::Op::AbortTransaction, ctx_.file(file_number_).RecordBuffer, key, 0);
}

void PostingTransaction::commit() {
  std::string key;
  const int st = frame::CallRecordManager(ctx_, store::Op::EndTransaction, file_number_, key, 0);
  if (st != store::status::kOk) frame::ShowRecordManagerError(ctx_, st, file_number_);
  open_ = false;
}

}  // namespace glpost
