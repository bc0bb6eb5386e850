/*
 * These cases compare exact fields, row numbers and written bytes. Most pass a short literal to
 * readAll; one pulls rows from a Reader over a stream, and the last writes rows and reads them
 * back. No state passes from one case to the next.
 */
#include "csv/csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Fields = std::vector<std::string>;

TEST(CsvRead, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
  auto rows = csv::readAll("a,\"b,c\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\nx,,\"\"\r\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields, (Fields{"a", "b,c", "say \"hi\"", "two\r\nlines"}));
  EXPECT_EQ(rows[1].fields, (Fields{"x", "", ""}));
  // The first row holds a quoted line break, yet the second is still number 2.
  EXPECT_EQ(rows[1].number, 2u);
}

TEST(CsvRead, LineEndsMayBeLfOrCrLfAndTheLastMayBeMissing) {
  // The third text stops right after "d", so its last row is ended by the end of the text alone.
  for (const char* text : {"a,b\nc,d\n", "a,b\r\nc,d\r\n", "a,b\r\nc,d"}) {
    auto rows = csv::readAll(text);
    ASSERT_EQ(rows.size(), 2u) << text;
    EXPECT_EQ(rows[1].fields, (Fields{"c", "d"})) << text;
    EXPECT_EQ(rows[1].number, 2u) << text;
  }
}

TEST(CsvRead, BlankLinesAreSkippedButCountedSoRowNumbersMatchTheSpreadsheet) {
  for (const char* text : {"h\n\nx\n", "h\r\n\r\nx\r\n"}) {
    auto rows = csv::readAll(text);
    ASSERT_EQ(rows.size(), 2u) << text;
    // "h" is row 1 and the blank line row 2, so "x" is row 3 although it is only the second row
    // returned.
    EXPECT_EQ(rows[1].number, 3u) << text;
  }
  // A line break inside quotes does not start a row.
  auto rows = csv::readAll("\"a\nb\"\nnext\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].number, 2u);
}

TEST(CsvRead, BlanksAroundUnquotedFieldsBelongToTheField) {
  EXPECT_EQ(csv::readAll(" a , b\n")[0].fields, (Fields{" a ", " b"}));
}

TEST(CsvRead, MalformedTextNamesRowAndColumn) {
  struct Case {
    const char* text;
    std::size_t row, column;
  } cases[] = {
      {"a,b\nc,d\"e\n", 2, 2},       // a quote inside an unquoted field
      {"a\n\"x\"y,z\n", 2, 1},       // text after a closing quote
      {"a,b\nc,\"never closed\n", 2, 2},
  };
  for (const auto& c : cases) {
    try {
      csv::readAll(c.text);
      // This failure does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const csv::ParseError& e) {
      EXPECT_EQ(e.row, c.row) << c.text;
      EXPECT_EQ(e.column, c.column) << c.text;
      // Searching backwards from position 0 can match only at the very start, so this checks the
      // message's prefix.
      EXPECT_EQ(std::string(e.what()).rfind("row " + std::to_string(c.row) + ", column ", 0), 0u);
    }
  }
}

TEST(CsvRead, RowsSpanningTheReadersBuffersComeBackWhole) {
  // Each quoted field comes to 200,002 bytes, two runs of 100,000 around a CR LF.
  std::string big(100000, 'x');
  std::string text;
  for (int i = 0; i < 3; ++i) text += "\"" + big + "\r\n" + big + "\",tail\r\n";
  std::istringstream in(text);
  csv::Reader reader(in);
  std::size_t count = 0;
  while (auto row = reader.next()) {
    ++count;
    EXPECT_EQ(row->number, count);
    ASSERT_EQ(row->fields.size(), 2u);
    EXPECT_EQ(row->fields[0], big + "\r\n" + big);
    EXPECT_EQ(row->fields[1], "tail");
  }
  EXPECT_EQ(count, 3u);
}

TEST(CsvWrite, QuotesOnlyWhereNeededAndEndsRowsWithCrLf) {
  // Neither an empty field nor blanks at the edges call for quotes.
  EXPECT_EQ(csv::formatRow({"plain", "a,b", "say \"hi\"", "two\nlines", "", " x "}),
            "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",, x \r\n");
}

TEST(CsvWrite, WhatIsWrittenReadsBack) {
  // The last field holds bytes outside ASCII, which must come back unchanged.
  Fields fields{"1,5", "\"", "\r\n", "", "ends with \"", "\xe9t\xe9"};
  std::ostringstream out;
  csv::writeRow(out, fields);
  csv::writeRow(out, {"second"});
  auto rows = csv::readAll(out.str());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].fields, fields);
  EXPECT_EQ(rows[1].fields, Fields{"second"});
}

}  // namespace
