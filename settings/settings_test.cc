/*
 * Checks how the settings file is read, validated and turned into paths. A complete good text is
 * written to a temporary folder and read back through readSettings, and the result is either
 * compared field by field or expected to be a SettingsError with a known message. The failing
 * cases are mostly made by changing one place in the good text or laying a second text over it, so
 * the change under test is what gives the message. The good settings are also handed to
 * Installation, which resolves DOS paths to host folders from them. Two last tests call the string
 * helpers directly and need no file.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "settings/installation.h"
#include "store/test_support.h"

namespace settings {
namespace {

// A raw string, so each doubled backslash reaches the TOML parser as two characters and leaves it
// as one: start_directory becomes \AP, and setup becomes \e@, which is then decoded to Esc and @.
// The tests below search for pieces of this text, so rewording a line here means changing the
// cases that look for it. It ends with a newline, which lets a test append a further table after
// it.
const char* kGood = R"(
date = "07/15/89"
company = "ACME"
system_drive = "C"
start_directory = "\\AP"
time = "10:15:30"
checkbook_link = true

[drives]
C = "data/c"
D = "/srv/d"

[groups]
"3" = "D"

[printer.1]
type = "parallel"
device = "out/lpt1.prn"
setup = "\\e@"
setup_wide = "\\e\\x0f"

[printer.2]
type = "captured"
command = "lp -d office"

[glpost]
cash_account = 2
posting_date = "890731"
payment_mode = 1

[positive_pay]
folder = "out/positive-pay"
)";

class SettingsTest : public ::testing::Test {
 protected:
  // Uses the same file name at every call, so a second write in a test replaces the first file.
  // The stream is a temporary that closes at the end of its statement; the text is therefore on
  // disk before the path is returned to a reader.
  std::filesystem::path write(const std::string& text) {
    auto path = dir_.path() / "apsystem.toml";
    std::ofstream(path) << text;
    return path;
  }
  // The base that relative paths in the file are expected to resolve against. GoogleTest builds a
  // new fixture for each test, so no test sees a file written by another.
  store::testing::TempDir dir_;
};

TEST_F(SettingsTest, AGoodFileGivesEveryValue) {
  Settings s = readSettings(write(kGood));
  EXPECT_EQ(s.date, "07/15/89");
  EXPECT_EQ(s.company, "ACME");
  EXPECT_EQ(s.system_drive, 'C');
  EXPECT_EQ(s.time, "10:15:30");
  // The good text does not set masters_screen, so this is the default.
  EXPECT_EQ(s.masters_screen, 1);
  EXPECT_TRUE(s.checkbook_link);
  EXPECT_EQ(s.drives.at('C'), dir_.path() / "data/c");  // relative to the file's folder
  EXPECT_EQ(s.drives.at('D'), "/srv/d");
  EXPECT_EQ(s.group_drives[3], 'D');
  EXPECT_EQ(s.group_drives[1], 'C');  // not listed: the system drive
  // Printers are stored from 0 while their tables count from 1: [printer.1] is printers[0]. The
  // file groups above need no such shift, since group 3 is group_drives[3].
  EXPECT_EQ(s.printers[0].type, PrinterType::Parallel);
  EXPECT_EQ(s.printers[0].setup, "\x1b@");
  EXPECT_EQ(s.printers[0].setup_wide, "\x1b\x0f");
  EXPECT_EQ(s.printers[1].command, "lp -d office");
  EXPECT_EQ(s.printers[2].type, PrinterType::Unusable);  // left out
  // ASSERT rather than EXPECT, because the next lines dereference the optional.
  ASSERT_TRUE(s.glpost.has_value());
  EXPECT_EQ(s.glpost->cash_account, 2);
  EXPECT_EQ(s.glpost->payment_mode, 1);
  EXPECT_EQ(s.positive_pay_folder, dir_.path() / "out/positive-pay");

  Installation inst(s);
  EXPECT_EQ(inst.systemDirectory(), dir_.path() / "data/c/AP");
  // Built from three settings: group 3 lies on drive D (/srv/d), then come the start directory AP
  // and the company ACME. The system directory stops before the company and lies on the system
  // drive.
  EXPECT_EQ(inst.companyDirectory(3), "/srv/d/AP/ACME");
  EXPECT_EQ(inst.directoryOfRecordFile("CHKACCT"), dir_.path() / "data/c/AP");
  EXPECT_EQ(inst.directoryOfRecordFile("INVOICE"), "/srv/d/AP/ACME");
  // A path with a ".." step gives no host path, even though this one would still end inside the
  // drive's folder. A drive that is not in [drives] gives none either.
  EXPECT_EQ(inst.hostPath('C', "\\AP\\..\\X"), std::nullopt);
  EXPECT_EQ(inst.hostPath('Q', "\\AP"), std::nullopt);
  EXPECT_EQ(*inst.hostPath('C', "\\AP\\ACME\\CHKFILE.1"), dir_.path() / "data/c/AP/ACME/CHKFILE.1");
}

struct BadCase {
  const char* from;  // text replaced in the good file
  const char* to;
  const char* message;  // what follows "FILE: "
};

// Each case starts again from the good text, so changes never add up. Several sit just past a
// limit: 02/29/89 fails because 1989 is no leap year, group 36 is one above the last, and the long
// setup has 20 characters where 19 are allowed. "3" and "03" are different TOML keys but the same
// group, hence the duplicate error, as with drives C and c.
TEST_F(SettingsTest, ABadFileNamesTheKeyAndTheProblem) {
  const BadCase cases[] = {
      {"date = \"07/15/89\"", "date = \"7/15/1989\"", "date: must be MM/DD/YY"},
      {"date = \"07/15/89\"\n", "", "date: missing"},
      {"date = \"07/15/89\"", "date = \"99/99/99\"", "date: \"99/99/99\" is not a day of the calendar from 1980 to 1999"},
      {"date = \"07/15/89\"", "date = \"02/30/89\"", "date: \"02/30/89\" is not a day of the calendar from 1980 to 1999"},
      {"date = \"07/15/89\"", "date = \"00/00/00\"", "date: \"00/00/00\" is not a day of the calendar from 1980 to 1999"},
      {"date = \"07/15/89\"", "date = \"02/29/89\"", "date: \"02/29/89\" is not a day of the calendar from 1980 to 1999"},
      {"date = \"07/15/89\"", "date = \"07/15/79\"", "date: \"07/15/79\" is not a day of the calendar from 1980 to 1999"},
      {"C = \"data/c\"", "C = \"data/c\"\nc = \"/srv/c\"", "drives.c: drive C is given twice"},
      {"\"3\" = \"D\"", "\"3\" = \"D\"\n\"03\" = \"C\"", "groups.3: file group 3 is given twice"},
      {"company = \"ACME\"", "company = \"AC ME\"", "company: must be 1 to 6 letters or digits"},
      {"company = \"ACME\"", "company = \"ACMECORP\"", "company: must be 1 to 6 letters or digits"},
      {"system_drive = \"C\"", "system_drive = \"E\"", "system_drive: drive E is not in [drives]"},
      {"start_directory = \"\\\\AP\"", "start_directory = \"\\\\..\"",
       "start_directory: \"..\" is not a plain DOS directory name"},
      {"time = \"10:15:30\"", "time = \"25:00:00\"", "time: must be HH:MM:SS"},
      {"checkbook_link = true", "checkbook_link = \"y\"", "checkbook_link: must be true or false"},
      {"\"3\" = \"D\"", "\"36\" = \"D\"", "groups.36: file groups are numbered 0 to 35"},
      {"\"3\" = \"D\"", "\"3\" = \"Q\"", "groups.3: drive Q is not in [drives]"},
      {"type = \"parallel\"", "type = \"laser\"",
       "printer.1.type: must be parallel, serial, screen, captured, pdf or unusable"},
      {"command = \"lp -d office\"", "command = \"lp -d office\"\ntext = \"out/copy.prn\"",
       "printer.2.text: is only for a pdf printer"},
      {"device = \"out/lpt1.prn\"\n", "", "printer.1.device: missing"},
      {"setup = \"\\\\e@\"", "setup = \"\\\\q\"", "printer.1.setup: unknown escape \\q (use \\e, \\xNN or \\\\)"},
      {"setup = \"\\\\e@\"", "setup = \"12345678901234567890\"", "printer.1.setup: is longer than 19 characters"},
      {"posting_date = \"890731\"", "posting_date = \"7/31/89\"", "glpost.posting_date: must be YYMMDD"},
      {"cash_account = 2", "cash_account = 5", "glpost.cash_account: must be from 0 to 4"},
      {"payment_mode = 1", "payment_mode = 1\nexpense_mode = 2", "glpost.expense_mode: must be from 0 to 1"},
      {"checkbook_link = true", "checkbook_lnik = true", "checkbook_lnik: unknown key"},
      {"folder = \"out/positive-pay\"", "folder = \"\"", "positive_pay.folder: is empty"},
      {"folder = \"out/positive-pay\"", "folder = 1", "positive_pay.folder: must be a string"},
      {"folder = \"out/positive-pay\"", "folder = \"a\"\nformat = \"csv\"", "positive_pay.format: unknown key"},
  };
  for (const auto& c : cases) {
    std::string text = kGood;
    // Finds the first occurrence only, so `from` must be long enough to hit the intended line. The
    // check after it stops the test if the good text no longer holds the piece; otherwise a case
    // could not make its change.
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    // The length is that of the old piece, so the new one may be longer or shorter; an empty one
    // deletes the line, which is how the "missing" cases are made.
    text.replace(at, std::string(c.from).size(), c.to);
    const auto path = write(text);
    try {
      readSettings(path);
      ADD_FAILURE() << "accepted: " << c.to;
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), path.string() + ": " + c.message);
    }
  }
}

TEST_F(SettingsTest, APdfPrinterWritesIntoAFolderAndMayKeepTheTextAndHandTheFileOn) {
  std::string text = kGood;
  // The new table goes in front of [printer.2] and the header is put back after it, so the keys of
  // printer 2 stay its own. It also shows that the number in the header, not the order in the
  // file, picks the slot.
  text.replace(text.find("[printer.2]"), std::string("[printer.2]").size(),
               "[printer.3]\ntype = \"pdf\"\ndevice = \"out/pdf\"\ntext = \"out/lpt3.prn\"\n"
               "command = \"lp -d office\"\n[printer.2]");
  const Settings s = readSettings(write(text));
  EXPECT_EQ(s.printers[2].type, PrinterType::Pdf);
  EXPECT_EQ(s.printers[2].device, dir_.path() / "out" / "pdf");
  EXPECT_EQ(s.printers[2].text, dir_.path() / "out" / "lpt3.prn");
  EXPECT_EQ(s.printers[2].command, "lp -d office");
}

TEST_F(SettingsTest, EveryDayOfTheCalendarIsAWorkingDate) {
  // A leap day, the first and last days accepted, and a date whose one-digit parts are filled with
  // blanks. Each is 8 characters long, like the text it replaces, and must come back unchanged,
  // blanks included.
  for (const char* date : {"02/29/88", "01/01/80", "12/31/99", " 7/4 /89"}) {
    std::string text = kGood;
    text.replace(text.find("07/15/89"), 8, date);
    EXPECT_EQ(readSettings(write(text)).date, date);
  }
}

TEST_F(SettingsTest, AMissingOrBrokenFileIsNamed) {
  const auto missing = dir_.path() / "none.toml";
  // The inner catch checks the message and then rethrows, so that EXPECT_THROW can still see the
  // type; without the rethrow it would report that nothing was thrown.
  EXPECT_THROW(
      {
        try {
          readSettings(missing);
        } catch (const SettingsError& e) {
          EXPECT_EQ(std::string(e.what()), missing.string() + ": cannot be read");
          throw;
        }
      },
      SettingsError);
  const auto broken = write("date = \n");
  try {
    readSettings(broken);
    ADD_FAILURE();
  } catch (const SettingsError& e) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // file and line are fixed, while the parser's own wording after them is left open.
    EXPECT_EQ(std::string(e.what()).rfind(broken.string() + ": line 1: ", 0), 0u) << e.what();
  }
}

// The menu's values replace the file's before the whole is checked: a table is
// merged key by key, and a value the file could not hold is refused as in the file.
TEST_F(SettingsTest, TheMenusValuesReplaceTheFilesAndPassTheSameChecks) {
  const auto path = write(kGood);
  const Settings s = readSettings(path, "date = \"12/16/89\"\ncompany = \"F100\"\n[glpost]\nexpense_mode = 1\n");
  EXPECT_EQ(s.date, "12/16/89");
  EXPECT_EQ(s.company, "F100");
  ASSERT_TRUE(s.glpost.has_value());
  EXPECT_EQ(s.glpost->expense_mode, 1);
  EXPECT_EQ(s.glpost->cash_account, 2) << "kept from the file";
  EXPECT_EQ(s.glpost->posting_date, "890731") << "kept from the file";
  EXPECT_EQ(s.drives.at('C'), dir_.path() / "data/c") << "paths stay relative to the file";

  // A bad value is reported under the settings file's name even when the overlay supplied it. Only
  // overlay text that does not parse is reported under the variable's name, with the line counted
  // within the overlay.
  struct Case {
    const char* overlay;
    std::string message;
  } cases[] = {
      {"date = \"02/30/89\"", path.string() + ": date: \"02/30/89\" is not a day of the calendar from 1980 to 1999"},
      {"company = \"AC-ME\"", path.string() + ": company: must be 1 to 6 letters or digits"},
      {"[glpost]\ncash_account = 5", path.string() + ": glpost.cash_account: must be from 0 to 4"},
      {"[glpost]\ncash_account = \"x\"", path.string() + ": glpost.cash_account: must be a whole number"},
      {"[glpost]\nposting_date = \"8907\"", path.string() + ": glpost.posting_date: must be YYMMDD"},
      {"colour = 1", path.string() + ": colour: unknown key"},
      {"date = ", "AP_MENU_SETTINGS: line 1: "},
  };
  for (const auto& c : cases) {
    try {
      readSettings(path, c.overlay);
      ADD_FAILURE() << "accepted: " << c.overlay;
    } catch (const SettingsError& e) {
      // Compares just the length of the expected text, since the last case ends where the parser's
      // own words begin. A shorter message still fails.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
    }
  }
}

// The record store's engine: SQLite unless the file names the server, and a
// connection string that libpq itself reads, never one that carries a password.
TEST_F(SettingsTest, TheStoreIsSqliteUnlessTheFileNamesTheServer) {
  EXPECT_EQ(readSettings(write(kGood)).store.engine, "sqlite");
  EXPECT_EQ(readSettings(write(kGood)).store.conninfo, "");
  for (const char* conninfo : {"host=/run/ap dbname=books user=clerk", "postgresql:///books?host=/run/ap",
                               "postgresql://clerk@server.example/books"}) {
    const Settings s = readSettings(write(std::string(kGood) + "[store]\nengine = \"postgresql\"\nconninfo = \"" +
                                          conninfo + "\"\n"));
    EXPECT_EQ(s.store.engine, "postgresql");
    EXPECT_EQ(s.store.conninfo, conninfo);
  }

  const std::string password_problem =
      "store.conninfo: holds a password: give it in libpq's password file (PGPASSFILE, ~/.pgpass) or the environment";
  // The password is looked for in both forms libpq accepts: as a keyword, also with blanks around
  // the equals sign and a quoted value, and in a URI, either after the user name or as a query
  // parameter. The two "is not a libpq connection string" cases end in libpq's own words, so they
  // depend on that library's wording.
  struct Case {
    const char* table;
    std::string message;
  } cases[] = {
      {"engine = \"mysql\"", "store.engine: must be sqlite or postgresql"},
      {"engine = \"postgresql\"", "store.conninfo: missing (the postgresql engine needs a libpq connection string)"},
      {"engine = \"postgresql\"\nconninfo = \"\"",
       "store.conninfo: missing (the postgresql engine needs a libpq connection string)"},
      {"engine = \"postgresql\"\nconninfo = \"dbname=ap password=secret\"", password_problem},
      {"engine = \"postgresql\"\nconninfo = \"dbname=ap  password = 'se cret'\"", password_problem},
      {"engine = \"postgresql\"\nconninfo = \"postgresql://clerk:secret@/ap?host=/run/ap\"", password_problem},
      {"engine = \"postgresql\"\nconninfo = \"postgres:///ap?password=secret\"", password_problem},
      // Refused whatever the engine: the file would still hold it.
      {"conninfo = \"password=secret\"", password_problem},
      {"engine = \"postgresql\"\nconninfo = \"dbname\"",
       "store.conninfo: is not a libpq connection string: missing \"=\" after \"dbname\" in connection info string"},
      {"engine = \"postgresql\"\nconninfo = \"colour=blue\"",
       "store.conninfo: is not a libpq connection string: invalid connection option \"colour\""},
      {"engine = \"postgresql\"\nconninfo = \"dbname=ap\"\nuser = \"clerk\"", "store.user: unknown key"},
      {"engine = 1", "store.engine: must be a string"},
  };
  for (const auto& c : cases) {
    const auto path = write(std::string(kGood) + "[store]\n" + c.table + "\n");
    try {
      readSettings(path);
      ADD_FAILURE() << "accepted: " << c.table;
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), path.string() + ": " + c.message);
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the password is never echoed";
    }
  }
}

TEST(SetupStrings, Escapes) {
  EXPECT_EQ(decodeSetupString("\\e@"), "\x1b@");
  EXPECT_EQ(decodeSetupString("\\x1b\\x0F\\\\"), "\x1b\x0f\\");
  // \x needs two hex digits, in either case as the line above shows; one digit is refused, and so
  // is a backslash with nothing after it.
  EXPECT_THROW(decodeSetupString("\\x1"), std::invalid_argument);
  EXPECT_THROW(decodeSetupString("abc\\"), std::invalid_argument);
}

TEST(DosNames, OnlyPlainNamesPass) {
  // The two names of punctuation together cover every special character allowed, and both are
  // exactly 8 characters long, the upper limit.
  for (auto ok : {"REPORT", "A", "$%'-_@~!", "(){}^#&1", "12345678"}) EXPECT_TRUE(isPlainDosName(ok)) << ok;
  // Besides the empty name and one of 9 characters, these hold a dot, a blank, a colon or a path
  // separator, so a name that passes cannot lead into another folder or drive.
  for (auto bad : {"", "123456789", "A.B", "..", "A/B", "A\\B", "A B", "A:"}) EXPECT_FALSE(isPlainDosName(bad)) << bad;
}

}  // namespace
}  // namespace settings
