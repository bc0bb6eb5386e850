#include "tools/fuzz/installation_copy.h"

#include <fstream>
#include <stdexcept>

#include "store/lock_service.h"
#include "tools/fuzz/child_process.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// The demo's settings: the company DEMO on drive C, a parallel printer writing a
// file, the screen, and a captured printer whose command appends to a file.
constexpr const char* kSettings = R"(date = "12/15/89"
company = "DEMO"
system_drive = "C"
start_directory = "\\AP"
checkbook_link = true

[drives]
C = "c"

[printer.1]
type = "parallel"
device = "out/lpt1.prn"
setup = "\\e@"
setup_wide = "\\e\\x0f"

[printer.2]
type = "screen"

[printer.3]
type = "captured"
command = "cat >> out/captured.prn"

[glpost]
cash_account = 0
posting_date = "891215"
all_dates = false
expense_mode = 0
payment_mode = 1
)";

// Files a program of the installation may write besides its company directory: the
// system store, the printers' files, and the lock files PAYRUN's check-book posting
// keeps in the lock service's own folder of the system directory (that folder alone,
// not what lies beneath it).
bool mayWrite(const std::string& path) {
  if (path.rfind("c/AP/DEMO/", 0) == 0) return true;
  if (fs::path(path).parent_path() == store::lockDirectory(fs::path("c") / "AP")) return true;
  for (const char* allowed : {"c/AP/RECORDS.DB", "c/AP/RECORDS.DB-wal", "c/AP/RECORDS.DB-shm",
                              "c/AP/RECORDS.DB-journal", "out/lpt1.prn", "out/captured.prn"})
    if (path == allowed) return true;
  return false;
}

void step(const std::string& what, const ChildRun& run) {
  const Outcome o = runChild(run);
  if (o.timed_out || o.signal || o.exit_code != 0) {
    std::ifstream err(run.err);
    throw std::runtime_error(what + ": " + o.describe() + ": " +
                             std::string(std::istreambuf_iterator<char>(err), {}));
  }
}

}  // namespace

void makeDemoInstallation(const InstallationDirs& dirs, const fs::path& tools, const fs::path& records) {
  fs::create_directories(dirs.root / "out");
  fs::create_directories(records);
  std::ofstream(dirs.settings()) << kSettings;
  ChildRun run;
  run.env = {{"AP_SYSTEM", dirs.settings().string()}, {"PATH", "/usr/bin:/bin"}};
  run.cwd = dirs.root;
  run.out = records / "step.out";
  run.err = records / "step.err";
  run.time_limit = std::chrono::minutes(2);
  run.argv = {(tools / "apdata").string(), "init"};
  step("apdata init", run);
  run.argv = {(tools / "demo_data").string(), records.string()};
  step("demo_data", run);
  for (const auto& entry : fs::directory_iterator(records)) {
    if (entry.path().extension() != ".jsonl") continue;
    const std::string file = entry.path().stem().string();
    run.argv = {(tools / "apdata").string(), "load", file, "--replace"};
    run.in = entry.path();
    step("apdata load " + file, run);
  }
}

void copyInstallation(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

Snapshot takeSnapshot(const fs::path& root) {
  Snapshot s;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    s[fs::relative(it->path(), root).string()] = {it->file_size(ec), it->last_write_time(ec)};
  }
  return s;
}

std::vector<std::string> forbiddenChanges(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changes;
  for (const auto& [path, state] : after) {
    auto was = before.find(path);
    if ((was == before.end() || !(was->second == state)) && !mayWrite(path)) changes.push_back("wrote " + path);
  }
  for (const auto& [path, state] : before)
    if (!after.count(path) && !mayWrite(path)) changes.push_back("removed " + path);
  return changes;
}

}  // namespace fuzz
