/*
 * Checks journal records by byte offset, then drives the writer against a journal held in memory.
 * FakeJournal answers each insert with 0 or 5 as the record manager would, and a test seeds its
 * taken numbers to force the writer to skip.
 */
#include "glpost/journal.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "records/mbf.h"

namespace glpost {
namespace {

using records::Cents;

TEST(JournalRecord, SourceAndNumberTwiceAccountsZeroFilled) {
  const std::string r = journalRecord({"890731", "00012", "ACME SUPPLY", "12  ", " 3", Cents(-9800)}, "AP", 42);
  ASSERT_EQ(r.size(), 59u);
  EXPECT_EQ(r.substr(0, 51), "AP0042AP89073100012ACME SUPPLY         001200030042");
  // The amount fills the last 8 of the 59 bytes; -98.00 is exact in a double, so both encodings
  // agree.
  const auto amount = records::encodeAmount(Cents(-9800));
  EXPECT_EQ(r.substr(51), std::string(amount.begin(), amount.end()));
  EXPECT_EQ(journalRecord({}, "AP", 10000).substr(2, 4), "0000");
  EXPECT_EQ(journalRecord({}, "AP", 10001).substr(2, 4), "0001");
}

TEST(JournalRecord, TheAmountReadsAsItsCentsInADouble) {
  // 17.34 three times: the 8-byte real nearest 52.02 reads as 52.019999999999996.
  for (const int64_t cents : {5202, -5202, 1, 10, 99999999, -1734}) {
    const std::string r = journalRecord({.amount = Cents(cents)}, "AP", 1);
    const double read = records::decodeMbfDouble(records::mbfDoubleFrom(r.substr(51)));
    // The comparison is exact on purpose: a tolerance would let 52.019999999999996 pass for 52.02.
    EXPECT_EQ(read, static_cast<double>(cents) / 100.0) << cents;
    EXPECT_EQ(records::readAmount(records::mbfDoubleFrom(r.substr(51))).value, cents);
  }
}

TEST(JournalRecord, TheNextNumberFollowsTheLastOnFile) {
  EXPECT_EQ(nextEntryNumber(nullptr), 1);
  const std::string last = journalRecord({}, "AP", 42);
  EXPECT_EQ(nextEntryNumber(&last), 43);
}

// A journal in memory whose insert refuses a number already taken.
struct FakeJournal {
  // May hold numbers that have no entry in records, which is how a test marks them as taken.
  std::set<std::string> numbers;
  std::vector<std::string> records;
  JournalWriter::Insert insert() {
    // Captures this, so the journal must outlive the writer that holds the function.
    return [this](const std::string& r) {
      if (!numbers.insert(r.substr(2, 4)).second) return 5;
      records.push_back(r);
      return 0;
    };
  }
};

TEST(JournalWriter, TakenNumbersAreSkippedAndNumbersWrapAfter9999) {
  FakeJournal j;
  j.numbers = {"0044", "0000"};
  // The first entry takes 43; the second finds 44 taken and goes on to 45.
  JournalWriter w("AP", 43, "890630", "890731", j.insert());
  w.write({"890701", "", "A", "1", "1", Cents(100)});
  w.write({"890701", "", "B", "1", "1", Cents(-100)});
  ASSERT_EQ(j.records.size(), 2u);
  EXPECT_EQ(j.records[0].substr(2, 4), "0043");
  EXPECT_EQ(j.records[1].substr(2, 4), "0045");
  EXPECT_EQ(w.entries(), 2);
  EXPECT_EQ(w.debits(), Cents(100));
  EXPECT_EQ(w.credits(), Cents(-100));

  // The same journal is used again, so these two entries land at records 2 and 3.
  JournalWriter wrap("AP", 9999, "890630", "890731", j.insert());
  wrap.write({"890701", "", "C", "1", "1", Cents(1)});
  wrap.write({"890701", "", "D", "1", "1", Cents(1)});
  EXPECT_EQ(j.records[2].substr(2, 4), "9999");
  EXPECT_EQ(j.records[3].substr(2, 4), "0001");  // 0000 is taken
}

TEST(JournalWriter, AnEntryDatedIntoTheClosedPeriodCarriesThePostingDate) {
  FakeJournal j;
  JournalWriter w("AP", 1, "890630", "890731", j.insert());
  // A date equal to the previous period end still counts as closed; the day after keeps its own
  // date.
  w.write({"890630", "", "", "1", "1", Cents(1)});
  w.write({"890701", "", "", "1", "1", Cents(1)});
  EXPECT_EQ(j.records[0].substr(8, 6), "890731");
  EXPECT_EQ(j.records[1].substr(8, 6), "890701");
}

TEST(JournalWriter, AFullJournalStopsTheWriterWithNothingWritten) {
  FakeJournal j;
  for (int n = 0; n < 10000; ++n) j.numbers.insert(journalRecord({}, "AP", n).substr(2, 4));
  // Starting at 17, the 10,000 tries wrap round and meet each number once before the writer
  // throws.
  JournalWriter w("AP", 17, "890630", "890731", j.insert());
  EXPECT_THROW(w.write({"890701", "", "", "1", "1", Cents(1)}), NoFreeEntryNumber);
  EXPECT_TRUE(j.records.empty());
  EXPECT_EQ(w.entries(), 0);
}

}  // namespace
}  // namespace glpost
