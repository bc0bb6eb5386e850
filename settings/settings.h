#pragma once
// The working context every program starts from: the working date, the company,
// the drives, the printers and the run parameters of the ledger posting. It is read
// from a TOML file (the path in AP_SYSTEM, else apsystem.toml in the current
// folder) and validated whole before anything else happens; a bad file gives one
// line naming the file, the key and the problem.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {

struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class PrinterType { Parallel, Serial, Screen, Captured, Pdf, Unusable };

struct Printer {
  PrinterType type = PrinterType::Unusable;
  std::filesystem::path device;  // parallel and serial: the host path written to; pdf: the folder
  std::string command;           // captured: receives the report on its standard input;
                                 // pdf (optional): receives the finished file
  std::filesystem::path text;    // pdf (optional): a file the printed text is appended to as well
  std::string setup;             // escapes decoded; at most 19 characters
  std::string setup_wide;
};

struct GlpostRun {
  int cash_account = 0;  // 0 all, 1-4 one cash account
  std::string posting_date;  // YYMMDD
  bool all_dates = false;
  int expense_mode = 0;
  int payment_mode = 0;
};

// Where the record files are kept: SQLite database files in each directory (the
// default), or one PostgreSQL database shared by every workstation. The password
// never stands here: libpq takes it from its password file or the environment.
struct StoreSettings {
  std::string engine = "sqlite";  // "sqlite" or "postgresql"
  std::string conninfo;           // libpq connection string; required with postgresql
};

struct Settings {
  std::filesystem::path file;   // the settings file itself
  std::string date;             // MM/DD/YY as written (a part may be one digit and a blank)
  std::string company;          // 1 to 6 letters or digits, as written
  char system_drive = 'C';
  std::string start_directory;  // DOS path, e.g. "\AP"
  std::optional<std::string> time;  // HH:MM:SS, fixes the time of day for run stamps
  int masters_screen = 1;
  bool checkbook_link = false;
  std::map<char, std::filesystem::path> drives;  // absolute host folders
  std::array<char, 36> group_drives{};           // drive letter of each file group
  std::array<Printer, 3> printers;
  std::optional<GlpostRun> glpost;
  StoreSettings store;
  // [positive_pay] folder: where every check run and void puts its bank file; none
  // when unset. Whether it exists is asked when a file is to go there.
  std::optional<std::filesystem::path> positive_pay_folder;
};

// The variable in which the system menu hands its programs the values it set over
// the settings file, for the session (working date, company) or for one run (the
// ledger posting's parameters): TOML text of the file's own keys, which replace the
// file's values before the whole is validated, so they pass the same checks.
inline constexpr const char* kMenuSettingsVariable = "AP_MENU_SETTINGS";

// Reads and validates a settings file, with the keys of `overlay` (TOML text of the
// same keys, "" for none) over the file's; throws SettingsError.
Settings readSettings(const std::filesystem::path& file, std::string_view overlay = "");
// The settings of this run: AP_SYSTEM, or apsystem.toml in the current folder, with
// the menu's values of AP_MENU_SETTINGS over them.
Settings readSettingsFromEnvironment();
// The settings file this run would use.
std::filesystem::path settingsPath();

// Decodes a set-up string's escapes: \e (Esc), \xNN (a byte), \\ (a backslash).
// Throws std::invalid_argument for any other escape.
std::string decodeSetupString(const std::string& text);

// True for a plain DOS name of 1 to 8 characters without extension: letters,
// digits and $ % ' - _ @ ~ ! ( ) { } ^ # &.
bool isPlainDosName(std::string_view name);

}  // namespace settings
