/*
 * Checks typed dates, converts them between the screen and record forms, and supplies the time of
 * day. AskDate reads no key itself: it takes an answer already typed, turns it into six digits,
 * and lets isCalendarDate decide whether to show it or report it. The conversions move characters
 * by position and check nothing but the length.
 */
#include "frame/dates.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "frame/aging.h"
#include "frame/keyboard.h"
#include "frame/screen_text.h"
#include "records/calendar.h"

namespace frame {

namespace {
// Both characters must be digits already; isCalendarDate makes sure of that before it calls.
int twoDigits(const std::string& s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }
}  // namespace

bool isCalendarDate(const std::string& d) {
  if (d.size() != 6) return false;
  for (char c : d)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return records::isCalendarDay(twoDigits(d, 0), twoDigits(d, 2), twoDigits(d, 4));
}

DateAnswer AskDate(ProgramContext& ctx, const std::string& answer, int row, int column, int prompt_length,
                   BareEnter bare_enter, const std::string& default_date) {
  // A prompt of 20 characters at column 5 puts the field at column 27.
  const int field = column + prompt_length + 2;
  std::string typed = answer;
  // Enter and Esc arrive as one-character answers. With DefaultDate the caller must pass a full
  // MM/DD/YY, since substr throws on an empty string.
  if (answer == std::string(1, static_cast<char>(key::kEnter))) {
    if (bare_enter == BareEnter::NoLimit) {
      WriteScreenText(ctx.screen(), "99/99/99", row, field, console::kNormal);
      return {"99/99/99", false};
    }
    // The default is already MM/DD/YY; it is checked like a typed date.
    typed = default_date.substr(0, 2) + default_date.substr(3, 2) + default_date.substr(6, 2);
  } else if (answer == std::string(1, static_cast<char>(key::kEsc))) {
    return {answer, false};
  }
  // Characters after the sixth are ignored; fewer than six count as an invalid date.
  if (typed.size() >= 6 && isCalendarDate(typed.substr(0, 6))) {
    const std::string shown = typed.substr(0, 2) + "/" + typed.substr(2, 2) + "/" + typed.substr(4, 2);
    WriteScreenText(ctx.screen(), shown, row, field, console::kNormal);
    return {shown, false};
  }
  ctx.console.beep();
  WriteScreenText(ctx.screen(), "Invalid Date", row + 1, column + prompt_length, console::kReverse);
  ctx.console.pause(200);
  // Twelve blanks cover exactly the length of "Invalid Date".
  WriteScreenText(ctx.screen(), std::string(12, ' '), row + 1, column + prompt_length, console::kNormal);
  return {answer, true};
}

void FixStoredDateInPlace(std::string& date) {
  // "88 615" becomes "880615"; a blank first character marks a date to leave alone, so an empty
  // date stays blank.
  if (date.size() >= 3 && date[2] == ' ' && date[0] != ' ') date[2] = '0';
}

std::string FixStoredDate(std::string date) {
  FixStoredDateInPlace(date);
  return date;
}

long DayNumber(const std::string& d) { return DayNumberBy(d, MonthTable::ThroughDecember).value_or(0); }

std::string TrimRight(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? text : text.substr(0, last + 1);
}

std::string TimeOfDay(const ProgramContext& ctx) {
  if (ctx.settings.time) return *ctx.settings.time;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Eight characters of HH:MM:SS and the closing zero byte.
  char text[9];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string storedToShown(const std::string& s) {
  // A text too short to be a date comes back unchanged rather than making substr throw.
  if (s.size() < 6) return s;
  return s.substr(2, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 2);
}

std::string shownToStored(const std::string& s) {
  if (s.size() < 8) return s;
  return s.substr(6, 2) + s.substr(0, 2) + s.substr(3, 2);
}

}  // namespace frame
