#pragma once
// The journal entries of a run as JOURTRAN records: each carries the ledger's
// source code and a four-digit entry number twice, and an entry dated into a
// closed period takes the date of the summaries instead. Entry numbers follow the
// last one on file and wrap after 9999 to 0000; a number already taken is skipped.
// When every one of the 10,000 numbers is taken the writer refuses, rather than
// searching for ever.

#include <functional>
#include <stdexcept>
#include <string>

#include "records/money.h"

namespace glpost {

struct JournalEntry {
  std::string date;         // YYMMDD
  std::string reference;    // five characters or blanks
  std::string description;  // up to 20 characters
  std::string account, sub; // as read; zero-filled when written
  records::Cents amount;    // debit positive, credit negative
};

struct NoFreeEntryNumber : std::runtime_error {
  NoFreeEntryNumber() : std::runtime_error("no free journal entry number") {}
};

// The record of an entry with its number (taken modulo 10,000).
std::string journalRecord(const JournalEntry& e, const std::string& source, long number);

// The entry number after the last one on file: positions 3-6 of the last record
// in key order plus 1, or 1 for an empty journal.
long nextEntryNumber(const std::string* last_record);

class JournalWriter {
 public:
  // `insert` stores a record and returns the record manager's status: 0 stored,
  // 5 its entry number is taken.
  using Insert = std::function<int(const std::string& record)>;

  JournalWriter(std::string source, long first_number, std::string previous_period_end, std::string summary_date,
                Insert insert)
      : source_(std::move(source)), number_(first_number), previous_period_end_(std::move(previous_period_end)),
        summary_date_(std::move(summary_date)), insert_(std::move(insert)) {}

  // Writes the entry; throws NoFreeEntryNumber when no number is left.
  void write(JournalEntry e);

  long entries() const { return entries_; }
  records::Cents debits() const { return debits_; }
  records::Cents credits() const { return credits_; }

 private:
  std::string source_;
  long number_;
  std::string previous_period_end_, summary_date_;
  Insert insert_;
  long entries_ = 0;
  records::Cents debits_, credits_;
};

}  // namespace glpost
