#pragma once
// Comma-separated text as spreadsheets write and read it (RFC 4180): rows of
// fields split by commas, ended by CR LF or LF, a field in double quotes when it
// holds a comma, a quote (doubled inside) or a line break. Reading goes through
// libcsv in its strict mode; a row keeps its number (the header is row 1, a blank
// line counts as a row and is skipped) so a refusal can name the row a person
// sees in the spreadsheet. Writing always ends rows with CR LF.

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

struct Row {
  std::size_t number = 0;  // 1 for the first row of the text
  std::vector<std::string> fields;
};

// Text that is not well-formed CSV: a stray quote, a quoted field never closed.
class ParseError : public std::runtime_error {
 public:
  ParseError(std::size_t row, std::size_t column, const std::string& problem);
  std::size_t row;     // the row the fault is in, counted as Row::number
  std::size_t column;  // 1 for the first field of that row
};

// Reads rows one at a time from a stream, so a long file is never held whole.
class Reader {
 public:
  explicit Reader(std::istream& in);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next row with at least one field, or nothing at the end of the text.
  // Throws ParseError for malformed text, std::runtime_error when reading fails.
  std::optional<Row> next();

  struct State;  // the libcsv parser and the rows it has finished

 private:
  std::istream& in_;
  std::unique_ptr<State> state_;
};

// Every row of a whole text held in memory.
std::vector<Row> readAll(std::string_view text);

// One row as CSV text, each field quoted only where it must be, ended by CR LF.
std::string formatRow(const std::vector<std::string>& fields);
void writeRow(std::ostream& out, const std::vector<std::string>& fields);

}  // namespace csv
