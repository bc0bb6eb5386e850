// The data tool's CSV forms on a real installation: every record file of the demo
// company goes to a spreadsheet and back unchanged, quoting survives, and a bad
// row is refused by row and column with nothing written.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/process.h"
#include "tools/apdata/apdata_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Installation;
using testsupport::readFile;
using testsupport::runProcess;

using apdatatest::apdata;

const char* const kOneRecordFiles[] = {"APNAME", "APACCTS", "NAMEGL"};
const char* const kDemoFiles[] = {"APNAME", "APACCTS", "NAMEGL", "CHART",   "LORNFILE", "CHKACCT",
                                  "CHKXREF", "VENDOR", "INVOICE", "INVDESC", "APDISTR"};

bool isOneRecordFile(const std::string& file) {
  for (const char* one : kOneRecordFiles)
    if (file == one) return true;
  return false;
}

TEST(ApdataCsv, EveryRecordFileOfTheDemoGoesToCsvAndBackUnchanged) {
  Installation demo("DEMO"), empty("DEMO");
  ASSERT_EQ(apdata(demo, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(empty, {"init"}).exit_code, 0);
  const fs::path records = demo.root() / "records";
  ASSERT_EQ(runProcess({DEMO_DATA_PATH, records.string()}, "").exit_code, 0);
  for (const std::string file : kDemoFiles) {
    std::vector<std::string> load = {"load", file};
    if (isOneRecordFile(file)) load.push_back("--replace");
    auto loaded = apdata(demo, load, readFile(records / (file + ".jsonl")));
    ASSERT_EQ(loaded.exit_code, 0) << file << ": " << loaded.err;

    const auto csv = apdata(demo, {"dump", file, "--csv"});
    ASSERT_EQ(csv.exit_code, 0) << file << ": " << csv.err;
    load.push_back("--csv");
    const auto back = apdata(empty, load, csv.out);
    ASSERT_EQ(back.exit_code, 0) << file << ": " << back.err;
    // Compared as the JSON dump shows them: an 8-byte real holds more bits than the
    // number it decodes to, so its last bits are not the records' to keep.
    const auto original = apdata(demo, {"dump", file});
    EXPECT_GT(original.out.size(), 0u) << file;
    EXPECT_EQ(apdata(empty, {"dump", file}).out, original.out) << file;
  }
}

TEST(ApdataCsv, CommasQuotesLineBreaksAndHighBytesAreQuotedAndReadBack) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  // The JSON strings hold the bytes: \u00e9 is the byte 0xE9, written in UTF-8 as C3 A9.
  ASSERT_EQ(apdata(inst, {"load", "CHART"},
                   "{\"ChartAccount\":\"1010\",\"ChartTitle\":\"CASH, \\\"PETTY\\\"\"}\n"
                   "{\"ChartAccount\":\"2000\",\"ChartSub\":\"01\",\"ChartTitle\":\"TWO\\r\\nLINES \\u00e9\"}\n")
                .exit_code,
            0);
  const auto dump = apdata(inst, {"dump", "CHART", "--csv"});
  EXPECT_EQ(dump.out,
            "ChartAccount,ChartSub,ChartTitle\r\n"
            "1010,,\"CASH, \"\"PETTY\"\"\"\r\n"
            "2000,01,\"TWO\r\nLINES \xc3\xa9\"\r\n");
  const auto before = apdata(inst, {"dump", "CHART", "--hex"}).out;
  // Read back in another column order, with LF line ends, over the records as they are.
  const auto again = apdata(inst, {"load", "CHART", "--csv", "--replace"},
                            "ChartTitle,ChartAccount,ChartSub\n"
                            "\"CASH, \"\"PETTY\"\"\",1010,\n"
                            "\"TWO\r\nLINES \xc3\xa9\",2000,01\n");
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(apdata(inst, {"dump", "CHART", "--hex"}).out, before);
}

TEST(ApdataCsv, NumbersReadBackAndColumnsLeftOutAreBlankOrZero) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  const auto load = apdata(inst, {"load", "VENDOR", "--csv"},
                           "VendorYtdPaid,VendorKey\r\n1500.25,00001\r\n,00002\r\n0.1,00003\r\n");
  ASSERT_EQ(load.exit_code, 0) << load.err;
  const auto json = apdata(inst, {"dump", "VENDOR"}).out;
  EXPECT_NE(json.find("\"VendorKey\":\"00001\",\"VendorName\":\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"VendorYtdPaid\":1500.25,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"VendorYtdPaid\":0.0,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"VendorYtdPaid\":0.1,"), std::string::npos) << json;
  const auto csv = apdata(inst, {"dump", "VENDOR", "--csv"}).out;
  EXPECT_NE(csv.find("\r\n00001,,,,,,,,,,1500.25,,,,,\r\n"), std::string::npos) << csv;
}

TEST(ApdataCsv, ABadRowIsNamedByRowAndColumnAndNothingIsWritten) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"VendorKey,VendorZip\r\n00001,45501\r\n00002,1234567890\r\n",
       "apdata: row 3, column VendorZip: is longer than 9 characters\n"},
      {"VendorKey,VendorYtdPaid\r\n00001,12\r\n\r\n00002,12.5O\r\n",
       "apdata: row 4, column VendorYtdPaid: \"12.5O\" is not a number\n"},
      {"VendorKey,VendorColour\r\n00001,RED\r\n", "apdata: row 1, column VendorColour: is not a field of VENDOR\n"},
      {"VendorKey,VendorName\r\n00001,\"ACME\" SUPPLY\r\n",
       "apdata: row 2, column 2: a quote out of place (a quoted field is enclosed whole, a quote inside it "
       "doubled)\n"},
      {"VendorKey,VendorName\r\n00001\r\n", "apdata: row 2: has 1 cells where the header has 2\n"},
      {"VendorKey\r\n00001\r\n00001\r\n",
       "apdata: row 3: a record with the same key exists (status 5); use --replace to replace it; nothing was "
       "written\n"},
  };
  for (const auto& c : cases) {
    Installation inst;
    ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
    const auto r = apdata(inst, {"load", "VENDOR", "--csv"}, c.text);
    EXPECT_EQ(r.exit_code, 1) << c.text;
    EXPECT_EQ(r.err, c.message) << c.text;
    EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out, "") << c.text;
  }
}

}  // namespace
