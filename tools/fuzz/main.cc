// apfuzz: drives every built program with random key scripts on a copy of the
// demo company, and runs the programs and `apdata dump` on copies of a small store
// with random bits flipped; each run under a time limit. It reports every crash,
// hang, exit status outside the contract (0-3 for a program, 0-1 for apdata), file
// written outside the places a program may write, and damaged store passed off as
// whole (a dump or a program's report with exit 0 that differs from the undamaged
// store's), keeps the run's folder to replay it, and exits 1 when it found anything.

#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "records/catalogue.h"
#include "tools/fuzz/bit_flips.h"
#include "tools/fuzz/child_process.h"
#include "tools/fuzz/installation_copy.h"
#include "tools/fuzz/key_scripts.h"

namespace fs = std::filesystem;

namespace {

using namespace fuzz;

constexpr const char* kPrograms[] = {"MASTERS", "PRESELCT", "PAYRUN",  "PAYLOG", "VOUCHRPT",
                                     "AGING",   "DISTRPT",  "PROFILE", "GLPOST"};

struct Options {
  int runs = 20;   // key scripts per program
  int flips = 20;  // damaged copies of the store
  std::uint64_t seed = 1;
  int timeout = 10;  // seconds per run
  int jobs = 4;
  fs::path bin, tools, cases, work;
  bool keep = false;
};

// What one worker owns: a copy of the installation and the files around a run.
struct Workspace {
  InstallationDirs inst;
  fs::path harness;  // keys, screens, standard output and error of the run
};

// What a program's run showed and wrote, by part: "screens", "exit", and the path
// of each file it wrote.
using Report = std::map<std::string, std::string>;

class Fuzzer {
 public:
  Fuzzer(Options options, std::vector<std::string> programs)
      : o_(std::move(options)), programs_(std::move(programs)), seeds_(caseScripts(o_.cases)) {}

  void prepare() {
    pristine_.root = o_.work / "pristine";
    makeDemoInstallation(pristine_, o_.tools, o_.work / "records");
    if (o_.flips == 0) return;
    // The records each dump of the whole store gives, to tell a damaged copy whose
    // dump ended with status 0 yet gave other records.
    Workspace ws{{o_.work / "whole-dumps" / "inst"}, o_.work / "whole-dumps" / "run"};
    fs::create_directories(ws.harness);
    copyInstallation(pristine_.root, ws.inst.root);
    for (const auto& [file, key] : dumps()) {
      const Outcome o = runChild(childRun(ws, dumpCommand(file, key)));
      if (o.exit_code != 0) throw std::runtime_error("the undamaged store cannot be dumped: " + file);
      whole_dumps_[{file, key}] = readWhole(ws.harness / "stdout");
    }
  }

  // Runs every task on `jobs` workers; returns the number of findings.
  int run() {
    const size_t key_tasks = static_cast<size_t>(o_.runs) * programs_.size();
    const size_t tasks = key_tasks + static_cast<size_t>(o_.flips);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < o_.jobs; ++w)
      workers.emplace_back([&, w] {
        const fs::path own = o_.work / ("worker" + std::to_string(w));
        Workspace ws{{own / "inst"}, own / "run"}, whole{{own / "whole"}, own / "whole-run"};
        fs::create_directories(ws.harness);
        fs::create_directories(whole.harness);
        for (size_t t; (t = next++) < tasks;) {
          try {
            if (t < key_tasks) keyRun(ws, t);
            else flipRun(ws, whole, t - key_tasks);
          } catch (const std::exception& e) {
            std::lock_guard lock(mutex_);
            std::cerr << "apfuzz: task " << t << ": " << e.what() << "\n";
            ++findings_;
          }
        }
      });
    for (auto& w : workers) w.join();
    return findings_;
  }

  void summary(std::ostream& out) const {
    for (const auto& [what, tally] : tallies_) {
      int total = 0;
      for (const auto& [outcome, n] : tally) total += n;
      out << what << ": " << total << " runs:";
      for (const auto& [outcome, n] : tally) out << " " << outcome << " x" << n << ";";
      out << "\n";
    }
    out << "damaged copies: " << damaged_ << " of " << o_.flips << " fail the integrity check; " << dumped_whole_
        << " of those dumped every file and key with exit 0\n";
    out << "dumps with exit 0 but other records than the undamaged store: " << altered_dumps_ << " (in "
        << altered_copies_ << " copies)\n";
    out << "program runs with exit 0 on a damaged copy: " << compared_reports_ << " compared with the undamaged "
        << "store's report of the same keys, " << altered_reports_ << " differing, " << uncompared_reports_
        << " not comparable (the undamaged store's two runs differed)\n";
    out << "findings: " << findings_ << "\n";
  }

 private:
  Rng rngFor(std::uint64_t kind, std::uint64_t index) const {
    std::seed_seq seq{o_.seed, kind, index};
    return Rng(seq);
  }

  ChildRun childRun(const Workspace& ws, std::vector<std::string> argv) const {
    ChildRun run;
    run.argv = std::move(argv);
    run.env = {{"AP_SYSTEM", ws.inst.settings().string()},
               {"AP_KEYS", (ws.harness / "keys.txt").string()},
               {"AP_SCREEN", (ws.harness / "screens.txt").string()},
               {"PATH", "/usr/bin:/bin"}};
    run.cwd = ws.inst.root;
    run.out = ws.harness / "stdout";
    run.err = ws.harness / "stderr";
    run.time_limit = std::chrono::seconds(o_.timeout);
    return run;
  }

  // Runs one program or tool and reports what breaks the contract. With `report`,
  // also gives what the run showed and wrote (see reportOf).
  Outcome check(const Workspace& ws, const std::string& what, std::vector<std::string> argv, int highest_status,
                const std::string& context, Report* report = nullptr) {
    fs::remove(ws.harness / "screens.txt");
    const Snapshot before = takeSnapshot(ws.inst.root);
    const Outcome outcome = runChild(childRun(ws, std::move(argv)));
    const Snapshot after = takeSnapshot(ws.inst.root);
    if (report) *report = reportOf(ws, before, after);
    std::vector<std::string> faults;
    if (outcome.timed_out) faults.push_back("hang: no end within " + std::to_string(o_.timeout) + " s");
    else if (outcome.signal == SIGXFSZ) faults.push_back("output without end (file size limit reached)");
    else if (outcome.signal) faults.push_back("crash: " + outcome.describe());
    else if (outcome.exit_code < 0 || outcome.exit_code > highest_status)
      faults.push_back("status outside the contract: " + outcome.describe());
    for (const auto& w : forbiddenChanges(before, after)) faults.push_back("outside the company directory: " + w);

    std::lock_guard lock(mutex_);
    ++tallies_[what][outcome.describe()];
    for (const auto& fault : faults) keepFinding(ws, what, fault, context);
    return outcome;
  }

  // Keeps the run's installation and harness files for a replay and prints the
  // finding. The caller holds the mutex.
  void keepFinding(const Workspace& ws, const std::string& what, const std::string& fault, const std::string& context) {
    const fs::path kept = o_.work / "findings" / std::to_string(++findings_);
    fs::create_directories(kept);
    fs::copy(ws.inst.root, kept / "inst", fs::copy_options::recursive);
    fs::copy(ws.harness, kept / "run", fs::copy_options::recursive);
    std::cout << "FOUND " << what << ": " << fault << " (" << context << "); kept in " << kept.string() << "\n";
  }

  // What a program's run showed and wrote: its screens and every file it wrote or
  // changed but the stores, by path.
  static Report reportOf(const Workspace& ws, const Snapshot& before, const Snapshot& after) {
    Report report;
    report["screens"] = readWhole(ws.harness / "screens.txt");
    for (const auto& [path, state] : after) {
      if (path.find("RECORDS.DB") != std::string::npos) continue;
      if (auto it = before.find(path); it == before.end() || !(it->second == state))
        report[path] = readWhole(ws.inst.root / path);
    }
    return report;
  }

  // The report the undamaged store gives for `program` with `keys`, run twice on
  // fresh copies: nothing when the two runs differ, as a program that prints the
  // time of day does, since then no report can be compared with it.
  std::optional<Report> wholeReport(const Workspace& whole, const std::string& program, const std::vector<Key>& keys) {
    const auto id = std::make_pair(program, scriptText(keys));
    {
      std::lock_guard lock(mutex_);
      if (auto it = whole_reports_.find(id); it != whole_reports_.end()) return it->second;
    }
    Report runs[2];
    for (Report& r : runs) {
      copyInstallation(pristine_.root, whole.inst.root);
      writeKeys(whole, keys);
      fs::remove(whole.harness / "screens.txt");
      const Snapshot before = takeSnapshot(whole.inst.root);
      const Outcome o = runChild(childRun(whole, {programPath(program)}));
      r = reportOf(whole, before, takeSnapshot(whole.inst.root));
      r["exit"] = o.describe();
    }
    std::optional<Report> result;
    if (runs[0] == runs[1]) result = runs[0];
    std::lock_guard lock(mutex_);
    return whole_reports_.emplace(id, result).first->second;
  }

  std::string programPath(const std::string& name) const { return (o_.bin / name).string(); }

  // Every record file with every key number.
  static std::vector<std::pair<std::string, size_t>> dumps() {
    std::vector<std::pair<std::string, size_t>> all;
    for (const auto& file : records::recordFiles())
      for (size_t k = 0; k < file.fileSpec().keys.size(); ++k) all.emplace_back(std::string(file.name), k);
    return all;
  }
  std::vector<std::string> dumpCommand(const std::string& file, size_t key) const {
    return {(o_.tools / "apdata").string(), "dump", file, "--key", std::to_string(key)};
  }
  static std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void writeKeys(const Workspace& ws, const std::vector<Key>& keys) const {
    std::ofstream(ws.harness / "keys.txt") << scriptText(keys);
  }

  // One program with one random or mutated key script on a fresh copy.
  void keyRun(const Workspace& ws, size_t task) {
    const std::string& program = programs_[task % programs_.size()];
    Rng rng = rngFor(1, task);
    copyInstallation(pristine_.root, ws.inst.root);
    const bool from_case = !seeds_.empty() && rng() % 2 == 0;
    writeKeys(ws, from_case ? mutatedScript(seeds_[rng() % seeds_.size()], rng) : randomScript(rng));
    check(ws, program, {programPath(program)}, 3,
          std::string(from_case ? "a mutated case script" : "a random script") + ", key task " + std::to_string(task));
  }

  // Every dump of every key and every program on one damaged copy; `whole` is the
  // worker's folder for the undamaged store's runs of the same keys.
  void flipRun(const Workspace& ws, const Workspace& whole, size_t n) {
    Rng rng = rngFor(2, n);
    copyInstallation(pristine_.root, ws.inst.root);
    const bool system_store = rng() % 5 == 0;
    const fs::path store = (system_store ? ws.inst.systemDir() : ws.inst.companyDir()) / "RECORDS.DB";
    const auto bits = flipBits(store, 1 + static_cast<int>(rng() % 4), rng);
    std::string where = std::string(system_store ? "system" : "company") + " store, bits";
    for (const auto& b : bits) where += " " + b;
    where += ", copy " + std::to_string(n);
    const std::string verdict = integrityVerdictOfCopy(ws, store);
    bool every_dump_ok = true;
    int altered = 0;
    for (const auto& [file, key] : dumps()) {
      const std::string context = where + ": dump " + file + " --key " + std::to_string(key);
      const Outcome dump = check(ws, "apdata dump", dumpCommand(file, key), 1, context);
      if (dump.exit_code != 0) {
        every_dump_ok = false;
      } else if (readWhole(ws.harness / "stdout") != whole_dumps_.at({file, key})) {
        ++altered;
        std::lock_guard lock(mutex_);
        keepFinding(ws, "apdata dump", "a damaged store passed off as whole: exit 0 with other records than the "
                                       "undamaged store's", context);
      }
    }
    // Each program starts from the damaged copy as the flips left it, as the
    // undamaged store's runs start from the pristine one.
    const fs::path damaged_copy = whole.inst.root.parent_path() / "damaged";
    copyInstallation(ws.inst.root, damaged_copy);
    for (const auto& program : programs_) {
      const std::vector<Key> keys = seeds_.empty() ? randomScript(rng) : seeds_[rng() % seeds_.size()];
      writeKeys(ws, keys);
      Report report;
      const Outcome o = check(ws, program + " (damaged store)", {programPath(program)}, 3, where, &report);
      if (o.exit_code != 0 || o.signal || o.timed_out) {
        copyInstallation(damaged_copy, ws.inst.root);
        continue;
      }
      report["exit"] = o.describe();
      const std::optional<Report> expected = wholeReport(whole, program, keys);
      copyInstallation(damaged_copy, ws.inst.root);
      std::lock_guard lock(mutex_);
      if (!expected) {
        ++uncompared_reports_;
      } else if (++compared_reports_, report != *expected) {
        ++altered_reports_;
        std::string differing;
        for (const auto& [part, text] : report)
          if (auto it = expected->find(part); it == expected->end() || it->second != text) differing += " " + part;
        for (const auto& [part, text] : *expected)
          if (!report.count(part)) differing += " " + part;
        keepFinding(ws, program + " (damaged store)",
                    "a damaged store passed off as whole: exit 0 with another report than the undamaged store's "
                    "for the same keys (" + differing.substr(1) + ")", where);
      }
    }
    std::lock_guard lock(mutex_);
    if (verdict != "ok") {
      ++damaged_;
      if (every_dump_ok) ++dumped_whole_;
    }
    altered_dumps_ += altered;
    if (altered) ++altered_copies_;
  }

  // The integrity check of the flipped file, made on a copy so that SQLite's own
  // opening of it changes nothing the runs see.
  std::string integrityVerdictOfCopy(const Workspace& ws, const fs::path& store) const {
    const fs::path copy = ws.harness / "verdict.db";
    fs::copy_file(store, copy, fs::copy_options::overwrite_existing);
    const std::string verdict = integrityVerdict(copy);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
    return verdict;
  }

  Options o_;
  std::vector<std::string> programs_;
  std::vector<std::vector<Key>> seeds_;
  InstallationDirs pristine_;
  std::mutex mutex_;
  int findings_ = 0, damaged_ = 0, dumped_whole_ = 0, altered_dumps_ = 0, altered_copies_ = 0;
  int compared_reports_ = 0, altered_reports_ = 0, uncompared_reports_ = 0;
  std::map<std::pair<std::string, size_t>, std::string> whole_dumps_;
  std::map<std::pair<std::string, std::string>, std::optional<Report>> whole_reports_;
  std::map<std::string, std::map<std::string, int>> tallies_;
};

fs::path ownDirectory() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.bin = ownDirectory();
  o.cases = AP_CASES_DIR;
  CLI::App app{"apfuzz: random key scripts and damaged stores against every built program"};
  app.add_option("--runs", o.runs, "key scripts per program")->check(CLI::NonNegativeNumber);
  app.add_option("--flips", o.flips, "damaged copies of the store")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", o.seed, "seed of every random choice; the same seed gives the same runs");
  app.add_option("--timeout", o.timeout, "seconds a run may take before it counts as a hang")->check(CLI::PositiveNumber);
  app.add_option("--jobs", o.jobs, "runs at the same time")->check(CLI::Range(1, 64));
  app.add_option("--bin", o.bin, "folder of the programs (default: this program's folder)");
  app.add_option("--tools", o.tools, "folder of apdata and demo_data (default: --bin)");
  app.add_option("--cases", o.cases, "folder of the end-to-end cases whose key scripts are mutated");
  app.add_option("--work", o.work, "folder for the installations and findings (default: a new temporary one)");
  app.add_flag("--keep", o.keep, "keep the work folder even when nothing was found");
  CLI11_PARSE(app, argc, argv);
  if (o.tools.empty()) o.tools = o.bin;

  std::vector<std::string> programs;
  for (const char* p : kPrograms)
    if (access((o.bin / p).c_str(), X_OK) == 0) programs.push_back(p);
  if (programs.empty() || access((o.tools / "apdata").c_str(), X_OK) != 0) {
    std::cerr << "apfuzz: no programs or no apdata in " << o.bin.string() << "; build first\n";
    return 2;
  }
  const bool made_work = o.work.empty();
  if (made_work) {
    std::string pattern = (fs::temp_directory_path() / "ap-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    o.work = pattern;
  } else if (fs::exists(o.work) && !fs::is_empty(o.work)) {
    std::cerr << "apfuzz: " << o.work.string() << " is not empty\n";
    return 2;
  }
  o.work = fs::absolute(o.work);
  // A run that writes without end is stopped by the file size limit (SIGXFSZ).
  const rlimit file_size{512ull << 20, 512ull << 20}, no_core{0, 0};
  setrlimit(RLIMIT_FSIZE, &file_size);
  setrlimit(RLIMIT_CORE, &no_core);

  std::cout << "apfuzz: seed " << o.seed << ", " << o.runs << " key scripts for each of";
  for (const auto& p : programs) std::cout << " " << p;
  std::cout << "; " << o.flips << " damaged stores; work folder " << o.work.string() << "\n" << std::flush;
  Fuzzer fuzzer(o, programs);
  int findings = 0;
  try {
    fuzzer.prepare();
    findings = fuzzer.run();
  } catch (const std::exception& e) {
    std::cerr << "apfuzz: " << e.what() << "\n";
    return 2;
  }
  fuzzer.summary(std::cout);
  if (findings == 0 && !o.keep && made_work) fs::remove_all(o.work);
  return findings == 0 ? 0 : 1;
}
