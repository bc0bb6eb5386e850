#pragma once
// A program's change of several records as one act (a check recorded in its
// vouchers, a posting run), under the record-manager call policy: a begin or a
// commit that fails ends the program on the record-manager error screen, and
// leaving the scope without commit() (Esc, a fatal screen, a program error)
// undoes every change made since the begin. A fatal screen undoes it before it
// waits for the operator's key.
//
// The transaction covers the record files of one directory, the one that holds
// the file of the number given. Keep operator dialogue out of it: while it is
// open, other programs wait to write there.

#include "frame/context.h"
#include "store/transaction.h"

namespace frame {

class RecordTransaction {
 public:
  RecordTransaction(ProgramContext& ctx, int file_number);
  // Makes every change since the begin durable together.
  void commit();

 private:
  ProgramContext& ctx_;
  int file_number_;
  store::Transaction transaction_;
};

}  // namespace frame
