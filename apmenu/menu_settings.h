#pragma once
// What the menu sets over the settings file without editing it: the working date
// and the company for the rest of the session, and the ledger posting's run
// parameters for one run. They travel to each program in AP_MENU_SETTINGS and are
// checked there by the same settings reader as the file itself, so the menu asks
// that reader before it starts anything.

#include <optional>
#include <string>

#include "settings/settings.h"

namespace apmenu {

// The ledger posting's run parameters as the operator answered them: the numbers
// as typed (the settings' checks refuse what is not one of their values), the
// posting date YYMMDD.
struct GlpostAnswers {
  std::string cash_account;
  std::string posting_date;
  bool all_dates = false;
  std::string expense_mode;
  std::string payment_mode;
};

class MenuSettings {
 public:
  // What an earlier menu of this session set (the menu starts itself again after a
  // change, to run on the new date or company from its own start-up on).
  static MenuSettings fromEnvironment();

  MenuSettings withDate(const std::string& mm_dd_yy) const;
  MenuSettings withCompany(const std::string& code) const;

  // The TOML text of these values, "" when the menu set none.
  const std::string& text() const { return text_; }
  // The same with the ledger posting's run parameters added, for one run.
  std::string textWithGlpost(const GlpostAnswers& answers) const;

  // Makes these values the menu's own, for itself and every program it starts.
  void exportToEnvironment() const;

 private:
  std::string text_;
};

// The problem the settings reader finds in the settings file with `overlay` over
// it ("glpost.cash_account: must be from 0 to 4"), or nothing when all is usable.
std::optional<std::string> settingsRefusal(const std::string& overlay);

}  // namespace apmenu
