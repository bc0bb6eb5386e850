/*
 * Reads the TOML settings file into a Settings value and refuses anything it cannot accept with a
 * SettingsError that names the source and the key or line. readSettingsFromEnvironment finds the
 * file and the menu's overlay, readSettings parses both and merges the overlay over the file, and
 * only then does Reader check the result, so overlay values pass the same checks as those of the
 * file. Reader goes through the tables in a fixed order, because drive groups can be checked only
 * once the drives are known. AP_MASTERS_SCREEN is applied last and wins over both sources.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string_view>
#include <memory>
#include <toml++/toml.h>

#include "records/calendar.h"
#include "records/numbers.h"
#include "store/server_engine.h"

namespace settings {

namespace {

// Never returns, which is why the callers can go on to use a pointer or value right after their
// check without an else branch.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& key, const std::string& problem) {
  throw SettingsError(file.string() + ": " + key + ": " + problem);
}

// Checks one parsed table and builds the Settings from it. It keeps only a reference to the table,
// so the table must outlive the reader; readSettings meets this by calling read() while its own
// root is still in scope.
class Reader {
 public:
  Reader(std::filesystem::path file, const toml::table& root) : file_(std::move(file)), root_(root) {}

  // The order matters: system_drive must be set before readDrives, which checks that it is among
  // the drives, and before readGroups, which uses it as the default. The first problem found ends
  // the reading, so one error is reported at a time.
  Settings read() {
    Settings s;
    s.file = file_;
    checkKeys(root_, "", {"date", "company", "system_drive", "start_directory", "time", "masters_screen",
                          "checkbook_link", "drives", "groups", "printer", "glpost", "store",
                          "positive_pay"});
    s.date = requiredString(root_, "date");
    checkDate(s.date);
    s.company = requiredString(root_, "company");
    checkCompany(s.company);
    s.system_drive = driveLetter(requiredString(root_, "system_drive"), "system_drive");
    s.start_directory = requiredString(root_, "start_directory");
    checkDosPath(s.start_directory, "start_directory");
    // Without the key, time stays as Settings initializes it.
    if (auto t = optionalString(root_, "time")) {
      checkTime(*t);
      s.time = *t;
    }
    s.masters_screen = static_cast<int>(optionalInteger(root_, "masters_screen", 1, 0, 255));
    s.checkbook_link = optionalBool(root_, "checkbook_link", false);
    readDrives(s);
    readGroups(s);
    readPrinters(s);
    readGlpost(s);
    readPositivePay(s);
    readStore(s);
    return s;
  }

 private:
  // Refuses unknown keys, because a misspelled optional key would otherwise go unnoticed and its
  // default would be used.
  void checkKeys(const toml::table& t, const std::string& prefix, std::set<std::string> allowed) {
    for (const auto& [k, v] : t) {
      (void)v;
      if (!allowed.count(std::string(k.str()))) fail(file_, prefix + std::string(k.str()), "unknown key");
    }
  }
  // The prefix is used only in the error text, such as "printer.1." before "type"; the lookup
  // itself is by the bare key in the table given.
  std::string requiredString(const toml::table& t, const std::string& key, const std::string& prefix = "") {
    const toml::node* n = t.get(key);
    if (!n) fail(file_, prefix + key, "missing");
    if (!n->is_string()) fail(file_, prefix + key, "must be a string");
    // The first star gives the TOML value node, the second the string it holds.
    return **n->as_string();
  }
  std::optional<std::string> optionalString(const toml::table& t, const std::string& key,
                                            const std::string& prefix = "") {
    const toml::node* n = t.get(key);
    if (!n) return std::nullopt;
    if (!n->is_string()) fail(file_, prefix + key, "must be a string");
    return **n->as_string();
  }
  // Both limits are included. The fallback is returned without the range check, so a caller must
  // pass one that is valid.
  int64_t optionalInteger(const toml::table& t, const std::string& key, int64_t fallback, int64_t low,
                          int64_t high, const std::string& prefix = "") {
    const toml::node* n = t.get(key);
    if (!n) return fallback;
    if (!n->is_integer()) fail(file_, prefix + key, "must be a whole number");
    const int64_t v = **n->as_integer();
    if (v < low || v > high)
      fail(file_, prefix + key, "must be from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
  }
  bool optionalBool(const toml::table& t, const std::string& key, bool fallback, const std::string& prefix = "") {
    const toml::node* n = t.get(key);
    if (!n) return fallback;
    if (!n->is_boolean()) fail(file_, prefix + key, "must be true or false");
    return **n->as_boolean();
  }
  // Gives nullptr only when the key is absent; a value of another type is an error, not a missing
  // table.
  const toml::table* optionalTable(const toml::table& t, const std::string& key, const std::string& prefix = "") {
    const toml::node* n = t.get(key);
    if (!n) return nullptr;
    if (!n->is_table()) fail(file_, prefix + key, "must be a table");
    return n->as_table();
  }

  void checkDate(const std::string& date) {
    // A one-digit number may have a blank on either side: "07", " 7" and "7 " are accepted, two
    // blanks are not.
    auto part = [](std::string_view p) {
      const bool d0 = std::isdigit(static_cast<unsigned char>(p[0])), d1 = std::isdigit(static_cast<unsigned char>(p[1]));
      return (d0 && d1) || (d0 && p[1] == ' ') || (p[0] == ' ' && d1);
    };
    // The length is tested first, so the fixed positions read after it exist.
    if (date.size() != 8 || date[2] != '/' || date[5] != '/' || !part(date.substr(0, 2)) ||
        !part(date.substr(3, 2)) || !part(date.substr(6, 2)))
      fail(file_, "date", "must be MM/DD/YY");
    // Reports print the working date and the date prompts offer it, so it must be a
    // day the programs' own calendar accepts.
    auto value = [&](size_t at) { return static_cast<int>(records::numericValue(date.substr(at, 2))); };
    // Month, day and year start at 0, 3 and 6: "02/29/88" is checked as 2, 29, 88.
    if (!records::isCalendarDay(value(0), value(3), value(6)))
      fail(file_, "date", "\"" + date + "\" is not a day of the calendar from 1980 to 1999");
  }
  // Letters and digits only, six at most, so the code also passes isPlainDosName when Installation
  // uses it as a directory name.
  void checkCompany(const std::string& company) {
    if (company.empty() || company.size() > 6) fail(file_, "company", "must be 1 to 6 letters or digits");
    for (char c : company)
      if (!std::isalnum(static_cast<unsigned char>(c))) fail(file_, "company", "must be 1 to 6 letters or digits");
  }
  void checkTime(const std::string& t) {
    bool ok = t.size() == 8 && t[2] == ':' && t[5] == ':';
    // Once ok is false the && no longer reads t, so a text that is too short is never indexed past
    // its end.
    for (int i : {0, 1, 3, 4, 6, 7}) ok = ok && std::isdigit(static_cast<unsigned char>(t[static_cast<size_t>(i)]));
    // Runs only after the six positions are known to be digits, since std::stoi would throw on
    // other text. "23:59:59" passes, "24:00:00" does not.
    if (ok) ok = std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3, 2)) < 60 && std::stoi(t.substr(6, 2)) < 60;
    if (!ok) fail(file_, "time", "must be HH:MM:SS");
  }
  // Returns the letter in upper case, so that drives, groups and the system drive are compared in
  // one form.
  char driveLetter(const std::string& text, const std::string& key) {
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) fail(file_, key, "must be a drive letter");
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  // Each part must be a plain name without an extension. "\" alone and one trailing backslash
  // pass, because nothing is left to check after them; a doubled backslash gives an empty part and
  // is refused. Installation relies on this when it builds its directories from the start
  // directory.
  void checkDosPath(const std::string& path, const std::string& key) {
    if (path.empty() || path[0] != '\\') fail(file_, key, "must be a DOS path starting with \\");
    std::string_view rest(path);
    rest.remove_prefix(1);
    while (!rest.empty()) {
      const size_t cut = rest.find('\\');
      std::string_view part = rest.substr(0, cut);
      if (!isPlainDosName(part)) fail(file_, key, "\"" + std::string(part) + "\" is not a plain DOS directory name");
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  // A relative path is taken from the folder of the settings file, not from the current folder.
  // This works because readSettings hands over an absolute file name.
  std::filesystem::path hostPath(const std::string& text) {
    std::filesystem::path p(text);
    return p.is_absolute() ? p : file_.parent_path() / p;
  }

  void readDrives(Settings& s) {
    const toml::table* drives = optionalTable(root_, "drives");
    if (!drives) fail(file_, "drives", "missing");
    for (const auto& [k, v] : *drives) {
      const std::string key = "drives." + std::string(k.str());
      const char letter = driveLetter(std::string(k.str()), key);
      if (!v.is_string()) fail(file_, key, "must be a string");
      // "c" and "C" are one drive; taking either would silently drop the other.
      if (s.drives.count(letter)) fail(file_, key, std::string("drive ") + letter + " is given twice");
      s.drives[letter] = hostPath(**v.as_string());
    }
    // Can be checked only after the loop, when all the drives have been gathered.
    if (!s.drives.count(s.system_drive))
      fail(file_, "system_drive", std::string("drive ") + s.system_drive + " is not in [drives]");
  }
  void readGroups(Settings& s) {
    // Filled before the table is looked up, so a group that is not listed, or a file with no
    // [groups] at all, uses the system drive.
    s.group_drives.fill(s.system_drive);
    const toml::table* groups = optionalTable(root_, "groups");
    if (!groups) return;
    std::set<int> seen;
    for (const auto& [k, v] : *groups) {
      const std::string name(k.str());
      const std::string key = "groups." + name;
      int g = -1;
      // At most two digits, so std::stoi cannot overflow; any other name leaves g at -1 and fails
      // the range check.
      if (!name.empty() && name.size() <= 2 && std::all_of(name.begin(), name.end(), ::isdigit)) g = std::stoi(name);
      if (g < 0 || g > 35) fail(file_, key, "file groups are numbered 0 to 35");
      // Compares the numbers and not the key texts: "7" and "07" are different TOML keys but the
      // same group.
      if (!seen.insert(g).second) fail(file_, key, "file group " + std::to_string(g) + " is given twice");
      if (!v.is_string()) fail(file_, key, "must be a string");
      const char letter = driveLetter(**v.as_string(), key);
      if (!s.drives.count(letter)) fail(file_, key, std::string("drive ") + letter + " is not in [drives]");
      s.group_drives[static_cast<size_t>(g)] = letter;
    }
  }
  void readPrinters(Settings& s) {
    const toml::table* printers = optionalTable(root_, "printer");
    if (!printers) return;
    checkKeys(*printers, "printer.", {"1", "2", "3"});
    for (int i = 1; i <= 3; ++i) {
      const std::string prefix = "printer." + std::to_string(i) + ".";
      const toml::table* p = optionalTable(*printers, std::to_string(i), "printer.");
      // A printer that is not described keeps what Settings gives it; printer 1 is stored at index
      // 0.
      if (!p) continue;
      checkKeys(*p, prefix, {"type", "device", "command", "setup", "setup_wide", "text"});
      Printer& out = s.printers[static_cast<size_t>(i - 1)];
      const std::string type = requiredString(*p, "type", prefix);
      static const std::map<std::string, PrinterType> kTypes = {{"parallel", PrinterType::Parallel},
                                                                {"serial", PrinterType::Serial},
                                                                {"screen", PrinterType::Screen},
                                                                {"captured", PrinterType::Captured},
                                                                {"pdf", PrinterType::Pdf},
                                                                {"unusable", PrinterType::Unusable}};
      auto it = kTypes.find(type);
      if (it == kTypes.end()) fail(file_, prefix + "type", "must be parallel, serial, screen, captured, pdf or unusable");
      out.type = it->second;
      if (out.type == PrinterType::Parallel || out.type == PrinterType::Serial)
        out.device = hostPath(requiredString(*p, "device", prefix));
      if (out.type == PrinterType::Captured) {
        out.command = requiredString(*p, "command", prefix);
        // True for an empty command as well as for one made of blanks.
        if (out.command.find_first_not_of(' ') == std::string::npos) fail(file_, prefix + "command", "is empty");
      }
      if (out.type == PrinterType::Pdf) readPdfPrinter(*p, prefix, out);
      else if (p->contains("text")) fail(file_, prefix + "text", "is only for a pdf printer");
      out.setup = setupString(*p, "setup", prefix);
      out.setup_wide = setupString(*p, "setup_wide", prefix);
    }
  }
  // A PDF printer writes its files into a folder that must be there when a report
  // is printed; one that is not is a printer that is not ready, which the operator
  // can put right and retry, so the data tool and a first `apdata init` never
  // depend on it.
  void readPdfPrinter(const toml::table& p, const std::string& prefix, Printer& out) {
    out.device = hostPath(requiredString(p, "device", prefix));
    // Unlike a captured printer, a PDF printer may do without a command, but one that is given
    // must not be blank.
    if (auto command = optionalString(p, "command", prefix)) {
      if (command->find_first_not_of(' ') == std::string::npos) fail(file_, prefix + "command", "is empty");
      out.command = *command;
    }
    if (auto text = optionalString(p, "text", prefix)) out.text = hostPath(*text);
  }
  std::string setupString(const toml::table& p, const std::string& key, const std::string& prefix) {
    auto text = optionalString(p, key, prefix);
    if (!text) return "";
    std::string decoded;
    try {
      decoded = decodeSetupString(*text);
    } catch (const std::invalid_argument& e) {
      // Turns the decoder's exception into a SettingsError that names the key, so callers have one
      // type to catch for a bad setting.
      fail(file_, prefix + key, e.what());
    }
    // The limit is on the decoded characters: "\x1b" is four characters as typed but counts as
    // one.
    if (decoded.size() > 19) fail(file_, prefix + key, "is longer than 19 characters");
    return decoded;
  }
  // Without the table glpost is left unset. Once the table is there posting_date is required,
  // though it may come from the file or from the overlay, since the two are merged before this
  // runs.
  void readGlpost(Settings& s) {
    const toml::table* g = optionalTable(root_, "glpost");
    if (!g) return;
    const std::string prefix = "glpost.";
    checkKeys(*g, prefix, {"cash_account", "posting_date", "all_dates", "expense_mode", "payment_mode"});
    GlpostRun run;
    run.cash_account = static_cast<int>(optionalInteger(*g, "cash_account", 0, 0, 4, prefix));
    run.posting_date = requiredString(*g, "posting_date", prefix);
    if (run.posting_date.size() != 6 ||
        !std::all_of(run.posting_date.begin(), run.posting_date.end(), ::isdigit))
      fail(file_, prefix + "posting_date", "must be YYMMDD");
    run.all_dates = optionalBool(*g, "all_dates", false, prefix);
    // Only modes 0 and 1 write the expense totals they gather; any other would
    // post the payments without their expenses.
    run.expense_mode = static_cast<int>(optionalInteger(*g, "expense_mode", 0, 0, 1, prefix));
    run.payment_mode = static_cast<int>(optionalInteger(*g, "payment_mode", 0, 0, 9, prefix));
    // Assigned only after every key has passed.
    s.glpost = run;
  }

  void readStore(Settings& s) {
    const toml::table* t = optionalTable(root_, "store");
    if (!t) return;
    const std::string prefix = "store.";
    checkKeys(*t, prefix, {"engine", "conninfo"});
    if (auto engine = optionalString(*t, "engine", prefix)) s.store.engine = *engine;
    // Tests the value in s.store, whether it was given or is the default.
    if (s.store.engine != "sqlite" && s.store.engine != "postgresql")
      fail(file_, prefix + "engine", "must be sqlite or postgresql");
    if (auto conninfo = optionalString(*t, "conninfo", prefix)) {
      checkConninfo(*conninfo);
      s.store.conninfo = *conninfo;
    }
    // Run after both keys are read; an empty conninfo counts as missing.
    if (s.store.engine == "postgresql" && s.store.conninfo.empty())
      fail(file_, prefix + "conninfo", "missing (the postgresql engine needs a libpq connection string)");
  }
  // The server engine's own client reads the string, so what it says is decided as
  // the server will decide it; loading the engine here also tells an installation
  // that names it at once when the engine is not installed.
  void checkConninfo(const std::string& conninfo) {
    std::string problem;
    try {
      problem = store::serverEngine().conninfoProblem(conninfo);
    } catch (const std::runtime_error& e) {
      problem = e.what();
    }
    if (!problem.empty()) fail(file_, "store.conninfo", problem);
  }

  void readPositivePay(Settings& s) {
    const toml::table* p = optionalTable(root_, "positive_pay");
    if (!p) return;
    checkKeys(*p, "positive_pay.", {"folder"});
    const std::string folder = requiredString(*p, "folder", "positive_pay.");
    if (folder.empty()) fail(file_, "positive_pay.folder", "is empty");
    s.positive_pay_folder = hostPath(folder);
  }

  // Names the file in error messages and gives the folder that relative paths start from.
  std::filesystem::path file_;
  const toml::table& root_;
};

}  // namespace

std::string decodeSetupString(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Must come before the next character is read, as there is none after a backslash at the end.
    if (i + 1 >= text.size()) throw std::invalid_argument("ends with a lone backslash");
    const char c = text[++i];
    if (c == 'e') {
      out += '\x1b';
    } else if (c == '\\') {
      // Here i stands on the "x", so i + 2 must still be inside the text. With only one digit, as
      // in "\x1", this branch is passed over and the escape is refused as unknown.
      out += '\\';
    } else if (c == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Steps over the two digits; the loop's own ++i then moves to the character after them.
      i += 2;
    } else {
      throw std::invalid_argument(std::string("unknown escape \\") + c + " (use \\e, \\xNN or \\\\)");
    }
  }
  return out;
}

// Takes one name of 1 to 8 characters without its extension. Dots, blanks, slashes and backslashes
// are not in the accepted set, so ".." and names holding a separator fail, and a caller that
// allows extensions must split at the dot first.
bool isPlainDosName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  static constexpr std::string_view kSpecial = "$%'-_@~!(){}^#&";
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && kSpecial.find(c) == std::string_view::npos) return false;
  return true;
}

namespace {

// Gives syntax errors the same type as bad values, with a line number; source is the file or the
// name of the overlay's variable.
[[noreturn]] void failParsing(const std::string& source, const toml::parse_error& e) {
  throw SettingsError(source + ": line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
}

// The overlay's keys replace the file's; a table in both is merged key by key, so
// the menu's [glpost] may give some run parameters and leave the rest to the file.
void mergeOver(toml::table& base, const toml::table& over) {
  // With cash_account 1 and payment_mode 2 in the base and payment_mode 3 in the overlay, the
  // result is 1 and 3. If only one side is a table, the overlay's value replaces the base's whole.
  for (const auto& [k, v] : over) {
    toml::node* mine = base.get(k.str());
    if (mine && mine->is_table() && v.is_table()) {
      mergeOver(*mine->as_table(), *v.as_table());
    } else {
      base.insert_or_assign(k, v);
    }
  }
}

}  // namespace

Settings readSettings(const std::filesystem::path& file, std::string_view overlay) {
  std::error_code ec;
  // The form with an error_code does not throw, so a path that cannot be examined ends in the same
  // SettingsError as a missing file.
  if (!std::filesystem::is_regular_file(file, ec)) throw SettingsError(file.string() + ": cannot be read");
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    failParsing(file.string(), e);
  }
  if (!overlay.empty()) {
    try {
      mergeOver(root, toml::parse(overlay, std::string_view(kMenuSettingsVariable)));
    } catch (const toml::parse_error& e) {
      failParsing(kMenuSettingsVariable, e);
    }
  }
  // The path is made absolute first because Reader resolves relative paths against its parent
  // folder, which is empty for a bare file name.
  return Reader(std::filesystem::absolute(file), root).read();
}

// An empty AP_SYSTEM counts as not set, and the file is then looked for in the current folder.
std::filesystem::path settingsPath() {
  const char* env = std::getenv("AP_SYSTEM");
  return (env && *env) ? std::filesystem::path(env) : std::filesystem::path("apsystem.toml");
}

Settings readSettingsFromEnvironment() {
  const char* overlay = std::getenv(kMenuSettingsVariable);
  const std::filesystem::path file = settingsPath();
  std::error_code ec;
  // A missing file is found through AP_SYSTEM or in the current folder: the line
  // says which, so the operator knows where to put it or what to set.
  if (!std::filesystem::is_regular_file(file, ec)) {
    // Tests for an empty value as settingsPath does, so the message agrees with the way the path
    // was chosen.
    const char* named = std::getenv("AP_SYSTEM");
    throw SettingsError(file.string() + ": cannot be read" +
                        (named && *named ? " (the settings file AP_SYSTEM names)"
                                         : " (AP_SYSTEM is not set, and this folder has no apsystem.toml)"));
  }
  // An unset overlay variable becomes an empty text, which readSettings takes as no overlay.
  Settings s = readSettings(file, overlay ? overlay : "");
  // The menu starts MASTERS on the screen of the entry chosen, as the resident menu
  // set it for the run, without touching the settings file.
  if (const char* screen = std::getenv("AP_MASTERS_SCREEN"); screen && *screen) {
    try {
      const int n = std::stoi(screen);
      // A number outside 0 to 255, or text std::stoi cannot read, is ignored without an error and
      // the screen from the settings stays.
      if (n >= 0 && n <= 255) s.masters_screen = n;
    } catch (const std::exception&) {
    }
  }
  return s;
}

}  // namespace settings
