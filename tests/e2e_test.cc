// Runs the real programs on a store made by apdata in a temporary folder, under key
// scripts, and compares their report files and screens with the expected output of
// each case file in tests/cases/.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/catalogue.h"
#include "tests/support/case_file.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::CaseFile;

// A directory iterator gives its entries in no fixed order, so the sort keeps the cases running
// and listed in the same order on every machine.
std::vector<std::string> caseFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(AP_CASES_DIR))
    if (e.path().extension() == ".case") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The parameter is the full path of one case file, so each file shows up as a test of its own and
// can be run alone by its name.
class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, MatchesTheExpectedReportsAndScreens) {
  const CaseFile c = testsupport::readCaseFile(GetParam());
  testsupport::Installation inst(c.company, c.settings);
  const fs::path bin = AP_BIN_DIR;
  // An ASSERT needs a function that returns void, and it leaves this lambda alone: after a failed
  // load the test body goes on with the failure recorded.
  auto apdata = [&](std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), (bin / "apdata").string());
    auto r = testsupport::runProcess(args, input, inst.env());
    ASSERT_EQ(r.exit_code, 0) << args[1] << " " << (args.size() > 2 ? args[2] : "") << ": " << r.err;
  };
  apdata({"init"}, "");
  for (const auto& [file, records] : c.loads) {
    if (records::isOneRecordFile(file)) apdata({"load", file, "--replace"}, records);
    else apdata({"load", file}, records);
  }
  const fs::path keys = inst.root() / "keys.txt", screens = inst.root() / "screens.txt";
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // script before the program under test opens it.
  std::ofstream(keys) << c.keys;
  auto env = inst.env();
  env["AP_KEYS"] = keys.string();
  env["AP_SCREEN"] = screens.string();
  // Attributes are asked for only by cases that expect some; the other cases run with the variable
  // unset.
  if (!c.attributes.empty()) env["AP_SCREEN_ATTRS"] = "1";
  const auto run = testsupport::runProcess({(bin / c.program).string()}, "", env, inst.root());
  // EXPECT, not ASSERT: after a wrong exit status the files and screens are still compared, and
  // their differences often show the cause.
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  for (const auto& [name, expected] : c.files) {
    const fs::path actual = inst.companyDir() / name;
    ASSERT_TRUE(fs::exists(actual)) << name;
    // Only the actual file goes through renderReport, so the case file must hold its expected text
    // in the rendered form.
    EXPECT_EQ(testsupport::renderReport(readFile(actual)), expected) << name;
  }
  for (const auto& r : c.records) {
    std::vector<std::string> args = {(bin / "apdata").string(), "dump", r.file};
    // A case that lists the field _hex needs the dump made with --hex; the fields are picked out
    // of that output afterwards.
    if (std::find(r.fields.begin(), r.fields.end(), "_hex") != r.fields.end()) args.push_back("--hex");
    const auto dump = testsupport::runProcess(args, "", inst.env());
    ASSERT_EQ(dump.exit_code, 0) << "dump " << r.file << ": " << dump.err;
    EXPECT_EQ(testsupport::selectFields(dump.out, r.fields), r.expected) << "records " << r.file;
  }
  for (const auto& p : c.pdfs) {
    // The PDFs of the reports printed one after the other, as the text copy has them.
    testsupport::PageLines shown;
    // The names are split at commas with no trimming: "A.PDF,B.PDF" gives two files, while a blank
    // after the comma would become part of the second name. Their pages are joined in the order
    // listed, which must be the order of printing in the text file.
    std::istringstream names(p.pdf);
    for (std::string name; std::getline(names, name, ',');) {
      ASSERT_TRUE(fs::exists(inst.companyDir() / name)) << name;
      for (auto& page : testsupport::pdfPages(inst.companyDir() / name)) shown.push_back(std::move(page));
    }
    const auto printed = testsupport::printedPages(readFile(inst.companyDir() / p.text), p.form_lines);
    // The count is checked by itself so that a missing or extra page is named plainly before the
    // full comparison prints its long difference.
    EXPECT_EQ(shown.size(), printed.size()) << p.pdf << ": pages";
    EXPECT_EQ(shown, printed) << p.pdf;
  }
  for (const auto& w : c.pdf_words) {
    std::ostringstream placed;
    for (const auto& word : testsupport::pdfWords(inst.companyDir() / w.pdf, w.pitch)) {
      EXPECT_LT(std::abs(word.column_offset), 0.05) << word.text << " is off the column grid";
      EXPECT_TRUE(word.on_page) << word.text << " runs off the page";
      // One line for each word, as page, line, column and text: "1 5 12 TOTAL". Expected lines
      // must be written with the same single blanks.
      placed << word.page << " " << word.line << " " << word.column << " " << word.text << "\n";
    }
    // Every expected word stands at its place among the words of the file.
    std::istringstream expected(w.expected);
    for (std::string line; std::getline(expected, line);) {
      if (line.empty()) continue;
      // The line breaks on both sides make this a match of whole lines: "1 5 12 TOTAL" is not
      // found in "11 5 12 TOTAL" or "1 5 12 TOTALS". The one put before placed lets its first line
      // match too. Words the case does not list, and their order, go unchecked.
      EXPECT_NE(("\n" + placed.str()).find("\n" + line + "\n"), std::string::npos) << w.pdf << ": " << line;
    }
  }
  const auto snapshots = testsupport::transcriptScreens(readFile(screens));
  for (const auto& [which, expected] : c.screens) {
    // With no snapshots, size() - 1 for "last" would wrap round to a huge index.
    ASSERT_FALSE(snapshots.empty());
    // Cases count screens from 1, so "3" reads index 2. A "0" wraps to the largest value and is
    // stopped by the range check below.
    const size_t index = which == "last" ? snapshots.size() - 1 : std::stoul(which) - 1;
    ASSERT_LT(index, snapshots.size()) << "screen " << which;
    EXPECT_EQ(testsupport::withoutTrailingEmptyLines(snapshots[index]), testsupport::withoutTrailingEmptyLines(expected))
        << "screen " << which;
  }
  // The attributes come from the same transcript as the screens but are numbered in a list of
  // their own, again from 1.
  const auto attributes = testsupport::transcriptAttributes(readFile(screens));
  for (const auto& [which, expected] : c.attributes) {
    ASSERT_FALSE(attributes.empty());
    const size_t index = which == "last" ? attributes.size() - 1 : std::stoul(which) - 1;
    ASSERT_LT(index, attributes.size()) << "attributes " << which;
    EXPECT_EQ(testsupport::withoutTrailingEmptyLines(attributes[index]), testsupport::withoutTrailingEmptyLines(expected))
        << "attributes " << which;
  }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "pay-log.case"
// becomes "pay_log". Names must also be unique: "a-b.case" and "a_b.case" would clash.
std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).stem().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(caseFiles()), caseName);

}  // namespace

namespace {

TEST(Settings, AProgramRefusesABadSettingsFileWithOneLineAndStatusTwo) {
  testsupport::Installation inst;
  // Opening the stream this way empties the file first, so this line is the whole of the settings.
  std::ofstream(inst.settingsFile()) << "date = \"13/45/89\"\n";
  const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "PAYLOG").string()}, "", inst.env(), inst.root());
  EXPECT_EQ(r.exit_code, 2);
  // The entire output is compared, so a second line on standard error would fail the test as well.
  EXPECT_EQ(r.err, "PAYLOG: " + inst.settingsFile().string() +
                       ": date: \"13/45/89\" is not a day of the calendar from 1980 to 1999\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace

namespace {

// The directory failure screen keeps its text; standard error says where to look.
TEST(DirectoryFailure, TheLineOnStandardErrorNamesTheHostFolderAndItsSetting) {
  testsupport::Installation inst;
  fs::create_directories(inst.systemDir());  // the company's directory is missing
  const fs::path keys = inst.root() / "keys.txt";
  std::ofstream(keys) << "<Enter>";
  auto env = inst.env();
  env["AP_KEYS"] = keys.string();
  const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "MASTERS").string()}, "", env, inst.root());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "MASTERS: the directory C:\\AP\\ACME is the folder " + inst.companyDir().string() +
                       ", which does not exist (drive C is drives.C in " + inst.settingsFile().string() + ")\n");
}

TEST(ProgramChain, TheNextProgramGoesOnWithTheSameKeysAndTranscript) {
  testsupport::Installation inst;
  const fs::path keys = inst.root() / "keys.txt", screens = inst.root() / "screens.txt";
  std::ofstream(keys) << "y<Enter>A<Esc><Esc>";
  auto env = inst.env();
  env["AP_KEYS"] = keys.string();
  env["AP_SCREEN"] = screens.string();
  const auto r = testsupport::runProcess({(fs::path(AP_BIN_DIR) / "chain_probe").string()}, "", env, inst.root());
  EXPECT_EQ(r.exit_code, 0) << r.err;  // the status of the last program of the chain
  // Both programs write to this one file, so a single read covers the whole chain.
  const std::string transcript = readFile(screens);
  EXPECT_NE(transcript.find("--- screen 2 key 1 "), std::string::npos);  // the probe's own answer
  EXPECT_NE(transcript.find("--- screen 3 key 2 "), std::string::npos);  // keytest's first wait
  EXPECT_NE(transcript.find(" Key Test"), std::string::npos);
  // 65 is the ASCII code of the "A" in the script: the second program took up the keys where the
  // first had stopped.
  EXPECT_NE(transcript.find("key code 65"), std::string::npos);
  // The search starts at offset 10 to pass over a heading at the very start of the transcript;
  // another one further on would mean that the second program had counted from 1 again.
  EXPECT_EQ(transcript.find("--- screen 1 key", 10), std::string::npos);  // numbering did not start again
}

}  // namespace
