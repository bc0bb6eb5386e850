#pragma once
// What one posting run works from: the settings' run parameters turned into the
// cut-off and the date of summary entries, the ledger's previous period end (an
// entry dated on or before it would fall into a closed period), the accounting
// method and the run stamp.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/posting_rules.h"
#include "settings/settings.h"

namespace glpost {

using Method = records::Method;
using records::methodOf;

// The method and the cut-off are the posting period the shared rules test against.
struct RunValues : records::PostingPeriod {
  char cash_selection = 0;          // 0 every cash account, '1'..'4' only that one
  std::string summary_date;         // entry date of summaries, YYMMDD
  bool detail_expenses = false;     // expense mode 1: one entry per distribution
  bool payments_per_part = false;   // payment mode 1: payment entries per voucher part
  std::string previous_period_end;  // YYMMDD
  std::string run_stamp;            // HH:MM:SS
};

// The parameters of the settings' [glpost] table; method, period and stamp are
// left for start-up to fill.
RunValues fromParameters(const settings::GlpostRun& run);


// The ledger's PeriodEndDate (MMDDYY) one month back as YYMMDD, the day lowered up
// to three times when that month is shorter; nothing when the date is no valid
// period end (month 1-12, day 1-31, year from 80) or no day of the month before
// is a calendar date.
std::optional<std::string> previousPeriodEnd(std::string_view period_end);

// The run stamp: the time of day at start, or the first second after it that no
// voucher's PostingStamp holds yet, since a part counts as reached by this run
// once it carries the run's stamp. `taken` has one flag per second of the day.
std::string freeRunStamp(const std::string& start, const std::vector<bool>& taken);
// The second of the day of an HH:MM:SS stamp, or nothing when it is no time.
std::optional<int> secondOfDay(std::string_view stamp);

// A stored date with blanks in the tens of its month or day read as "0".
std::string zeroFilledDate(std::string date);

}  // namespace glpost
