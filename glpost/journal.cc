#include "glpost/journal.h"

#include "records/fields.h"
#include "records/ledger_layouts.h"
#include "records/numbers.h"
#include "store/status.h"

namespace glpost {

namespace {

constexpr const records::Layout& L = records::kJournalLayout;

std::string fourDigits(long number) {
  const long n = ((number % 10000) + 10000) % 10000;
  std::string s = std::to_string(10000 + n);
  return s.substr(1);
}

}  // namespace

std::string journalRecord(const JournalEntry& e, const std::string& source, long number) {
  std::string r = L.blankRecord();
  const std::string no = fourDigits(number);
  records::setText(r, L.field("JournalSource"), source);
  records::setText(r, L.field("JournalEntryNo"), no);
  records::setText(r, L.field("JournalSource2"), source);
  records::setText(r, L.field("JournalDate"), e.date);
  records::setText(r, L.field("JournalReference"), e.reference);
  records::setText(r, L.field("JournalDescription"), e.description);
  records::setText(r, L.field("JournalAccount"), records::ZeroFill(e.account, 4));
  records::setText(r, L.field("JournalSub"), records::ZeroFill(e.sub, 4));
  records::setText(r, L.field("JournalEntryNo2"), no);
  // The ledger reads the amount as a double: it gets the double nearest the cents,
  // written exactly. The 8-byte real nearest the decimal amount is finer than a
  // double, and taken as one it can read a hair off the cent (52.019999999999996).
  records::setReal(r, L.field("JournalAmount"), e.amount.toDouble());
  return r;
}

long nextEntryNumber(const std::string* last_record) {
  if (!last_record) return 1;
  return static_cast<long>(records::numericValue(records::getText(*last_record, L.field("JournalEntryNo")))) + 1;
}

void JournalWriter::write(JournalEntry e) {
  if (e.date <= previous_period_end_) e.date = summary_date_;
  for (int tried = 0;; ++tried) {
    if (tried == 10000) throw NoFreeEntryNumber();
    const int status = insert_(journalRecord(e, source_, number_));
    ++number_;
    if (status == store::status::kOk) break;
    if (status != store::status::kDuplicateKey) throw std::logic_error("journal insert returned a failing status");
  }
  ++entries_;
  if (e.amount > records::Cents(0)) debits_ += e.amount;
  else credits_ += e.amount;
}

}  // namespace glpost
