#pragma once
// One posting run is one store transaction over the journal, the vouchers, their
// distributions and the ledger's company record: after a crash at any moment they
// are as before the run or as after it, so a new run posts each amount exactly
// once. Begun on construction; undone on destruction unless committed.

#include "frame/context.h"

namespace glpost {

class PostingTransaction {
 public:
  // Begins the transaction on the store of the open record file `file_number`.
  PostingTransaction(frame::ProgramContext& ctx, int file_number);
  ~PostingTransaction();
  PostingTransaction(const PostingTransaction&) = delete;
  PostingTransaction& operator=(const PostingTransaction&) = delete;

  void commit();
  // Undoes every change of the run now.
  void abort();

 private:
  frame::ProgramContext& ctx_;
  int file_number_;
  bool open_ = false;
};

}  // namespace glpost
