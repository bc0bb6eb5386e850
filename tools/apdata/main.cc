// apdata: the administrator's data tool. It creates the record files of an
// installation, loads and dumps records as JSON lines or CSV, and runs record-manager
// calls by hand, through the same settings, store and layouts as the programs.

#include <CLI/CLI.hpp>

#include <iostream>

#include "settings/installation.h"
#include "tools/apdata/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // loads and dumps of a million records read and write whole lines
  CLI::App app{"apdata: create, load, dump and inspect the record files of an installation"};
  // Exactly one subcommand is needed, so the tests further down run one action for each start.
  app.require_subcommand(1);
  // These variables are bound to options of several subcommands (`file` to four of them, `replace`
  // to load and copy, `csv` to load and dump). They can be shared because one start parses one
  // subcommand.
  std::string file;
  bool replace = false, hex = false, csv = false;
  int key_number = 0;

  auto* init = app.add_subcommand("init", "create the system and company directories and every missing record file");
  auto* load = app.add_subcommand("load", "insert JSON records, one object per line on standard input");
  load->add_option("FILE", file, "record file, e.g. VENDOR")->required();
  load->add_flag("--replace", replace, "replace a record whose key 0 exists");
  load->add_flag("--csv", csv, "read CSV rows under a header row of field names instead");
  auto* dump = app.add_subcommand("dump", "print every record of a record file or work file as JSON lines");
  dump->add_option("FILE", file, "record file or work file, e.g. INVOICE or CHKFILE.1")->required();
  dump->add_option("--key", key_number, "key number giving the order (default 0)");
  dump->add_flag("--hex", hex, "add each record's bytes as \"_hex\"");
  dump->add_flag("--csv", csv, "write CSV rows under a header row of field names instead");
  auto* import_vouchers = app.add_subcommand(
      "import-vouchers", "enter vouchers from CSV rows on standard input, one row a distribution line, all or none");
  auto* ops = app.add_subcommand("ops", "run record-manager calls, one JSON array per line, on one open handle");
  ops->add_option("FILE", file, "record file")->required();
  auto* check = app.add_subcommand("check", "check every copy of every record and every index, or those of one file");
  // FILE is not required here: left out, `file` stays empty and is handed to runCheck like that.
  check->add_option("FILE", file, "record file, e.g. VENDOR (default: every file of every directory)");
  auto* copy = app.add_subcommand("copy", "copy every record file and work file of another installation into this one");
  std::string from;
  copy->add_option("--from", from, "the settings file of the installation to copy from")->required();
  copy->add_flag("--replace", replace, "replace the records this installation holds");
  auto* lock = app.add_subcommand("lock", "show who holds a check-book lock, or hold one for a time");
  // lock does nothing by itself, so the code below tests lock_show and lock_hold and not lock.
  lock->require_subcommand(1);
  auto* lock_show = lock->add_subcommand("show", "list the check-book locks held now and their holders");
  auto* lock_hold = lock->add_subcommand("hold", "hold the lock of a check-book account for some seconds");
  std::string check_book_id;
  double seconds = 0;
  lock_hold->add_option("CHECKBOOKID", check_book_id, "the CheckBookId of CHKACCT")->required();
  lock_hold->add_option("SECONDS", seconds, "how long to hold it")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help text or the error and gives the library's own code. Help gives 0;
    // other codes, such as 106 for a missing required argument, become 1, so a usage mistake and a
    // failed command end alike.
    const int code = app.exit(e);
    return code == 0 ? 0 : 1;
  }

  try {
    // The settings are read only after the command line is parsed, so --help and usage mistakes
    // are answered even where no settings can be read.
    const settings::Settings s = settings::readSettingsFromEnvironment();
    const settings::Installation inst(s);
    // A subcommand tests true when it was the one given on the command line.
    if (*init) apdata::runInit(inst, std::cout);
    const auto format = csv ? apdata::Format::Csv : apdata::Format::JsonLines;
    if (*load) apdata::runLoad(inst, file, replace, format, std::cin);
    if (*dump) apdata::runDump(inst, file, key_number, hex, format, std::cout);
    if (*import_vouchers) apdata::runImportVouchers(inst, std::cin, std::cout);
    // The target is the installation of the environment; --from names the settings file of the
    // source.
    if (*copy) {
      const settings::Settings other = settings::readSettings(from);
      apdata::runCopy(inst, settings::Installation(other), replace, std::cout);
    }
    if (*lock_show) apdata::runLockShow(inst, std::cout);
    if (*lock_hold) apdata::runLockHold(inst, check_book_id, seconds, std::cout);
    if (*check && !apdata::runCheck(inst, file, std::cout)) {
      // Standard output is flushed first so that the findings appear before the message that
      // points to the lines above.
      std::cout.flush();
      std::cerr << "apdata: the record store is damaged (status 2): see the lines above\n";
      return 1;
    }
    // runOps returns false when its input was read to the end but some call gave a status other
    // than 0. A script that reads until a call fails therefore also ends with 1, although each
    // result was printed.
    if (*ops && !apdata::runOps(inst, file, std::cin, std::cout)) {
      std::cout.flush();
      std::cerr << "apdata: " << file << ": a call returned a status other than 0\n";
      return 1;
    }
  } catch (const settings::SettingsError& e) {
    std::cerr << "apdata: " << e.what() << "\n";
    return 1;
  } catch (const apdata::CommandError& e) {
    std::cerr << "apdata: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Whatever the type of the exception, it ends as one message on standard error and exit code
    // 1.
    std::cerr << "apdata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
