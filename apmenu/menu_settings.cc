/*
 * Holds the menu's overrides as TOML text. Each change parses that text, sets its keys and writes
 * a new text into a new object, so earlier values survive and the original is untouched. The text
 * passes between programs through one environment variable, and settingsRefusal tries it over the
 * settings file before anything relies on it.
 */
#include "apmenu/menu_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <toml++/toml.h>

namespace apmenu {

namespace {

toml::table parsed(const std::string& text) { return text.empty() ? toml::table{} : toml::parse(text); }

std::string written(const toml::table& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

// A number answer becomes a number when it is one, and stays text otherwise, so the
// reader's own check names what is wrong with it.
void putNumber(toml::table& t, const char* key, const std::string& answer) {
  // Nine digits at most fit a 32-bit long, so stol cannot overflow. "2" is stored as the number 2;
  // "x", an empty answer or ten digits stay text.
  const bool digits = !answer.empty() && answer.size() <= 9 &&
                      std::all_of(answer.begin(), answer.end(), [](unsigned char c) { return std::isdigit(c); });
  if (digits)
    t.insert_or_assign(key, static_cast<int64_t>(std::stol(answer)));
  else
    t.insert_or_assign(key, answer);
}

}  // namespace

MenuSettings MenuSettings::fromEnvironment() {
  MenuSettings m;
  // A variable set to nothing counts as unset.
  if (const char* text = std::getenv(settings::kMenuSettingsVariable); text && *text) m.text_ = text;
  return m;
}

MenuSettings MenuSettings::withDate(const std::string& mm_dd_yy) const {
  toml::table t = parsed(text_);
  t.insert_or_assign("date", mm_dd_yy);
  MenuSettings m;
  m.text_ = written(t);
  return m;
}

MenuSettings MenuSettings::withCompany(const std::string& code) const {
  toml::table t = parsed(text_);
  t.insert_or_assign("company", code);
  MenuSettings m;
  m.text_ = written(t);
  return m;
}

std::string MenuSettings::textWithGlpost(const GlpostAnswers& a) const {
  toml::table t = parsed(text_);
  // Built from nothing, so it replaces a whole earlier glpost table rather than mixing with it.
  toml::table run;
  putNumber(run, "cash_account", a.cash_account);
  run.insert_or_assign("posting_date", a.posting_date);
  run.insert_or_assign("all_dates", a.all_dates);
  putNumber(run, "expense_mode", a.expense_mode);
  putNumber(run, "payment_mode", a.payment_mode);
  t.insert_or_assign("glpost", std::move(run));
  return written(t);
}

void MenuSettings::exportToEnvironment() const {
  // Removing the variable keeps an older value from outliving an empty session.
  if (text_.empty())
    unsetenv(settings::kMenuSettingsVariable);
  else
    setenv(settings::kMenuSettingsVariable, text_.c_str(), 1);
}

std::optional<std::string> settingsRefusal(const std::string& overlay) {
  const auto file = settings::settingsPath();
  try {
    // The settings read are dropped; only whether reading throws matters. Exceptions other than
    // SettingsError pass through to the caller.
    settings::readSettings(file, overlay);
    return std::nullopt;
  } catch (const settings::SettingsError& e) {
    // The message names the file first; the operator at the menu needs the problem.
    std::string message = e.what();
    const std::string prefix = std::filesystem::absolute(file).string() + ": ";
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
    return message;
  }
}

}  // namespace apmenu
