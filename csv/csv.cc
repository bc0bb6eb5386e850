/*
 * Reads and writes CSV on top of libcsv. The parser pushes fields and row ends through callbacks
 * into Reader::State, which gathers them into rows and queues the finished ones; next() feeds it
 * chunks of input until the queue has a row to hand out. Rows are numbered with blank lines
 * counted, though blank lines are not delivered. Writing goes through formatRow(), which quotes a
 * field when its content calls for it.
 */
#include "csv/csv.h"

#include <csv.h>

#include <istream>
#include <ostream>
#include <sstream>

namespace csv {

// Keeps the position as numbers too, so a caller need not take the message apart.
ParseError::ParseError(std::size_t row_number, std::size_t column_number,
                       const std::string& problem)
    : std::runtime_error("row " + std::to_string(row_number) + ", column " +
                         std::to_string(column_number) + ": " + problem),
      row(row_number),
      column(column_number) {}

// Reached by the callbacks through libcsv's user pointer. A current.number of 0 means that no row
// has begun.
struct Reader::State {
  csv_parser parser{};
  std::deque<Row> done;
  Row current;
  std::size_t rows_begun = 0;  // rows seen so far, blank lines included
  bool last_end_was_cr = false;
  bool finished = false;

  void beginRowIfNeeded() {
    if (current.number == 0) current.number = ++rows_begun;
  }
  void endRow(int terminator) {
    // With every line end reported, the LF of a CR LF arrives as an empty row of
    // its own: it ends nothing. Any other empty row is a blank line.
    bool empty = current.number == 0;
    // For "a", CR LF, CR LF, "b": a is row 1 and its LF is skipped, the second CR counts blank row
    // 2 and its LF is skipped, so b is row 3. The test has to read the flag before the next
    // statement overwrites it.
    bool lf_of_crlf = empty && terminator == '\n' && last_end_was_cr;
    last_end_was_cr = terminator == '\r';
    if (lf_of_crlf) return;
    if (empty) {
      // The terminator is -1 when the input ends without a line end; with nothing gathered, that
      // is not a row.
      if (terminator != -1) ++rows_begun;
      return;
    }
    done.push_back(std::move(current));
    current = Row{};
  }
};

namespace {

// The first field gives the row its number. The explicit length keeps zero bytes inside a field.
void onField(void* text, std::size_t length, void* data) {
  auto* state = static_cast<Reader::State*>(data);
  state->beginRowIfNeeded();
  state->last_end_was_cr = false;
  state->current.fields.emplace_back(text ? static_cast<const char*>(text) : "", length);
}

void onRowEnd(int terminator, void* data) { static_cast<Reader::State*>(data)->endRow(terminator); }

// Blanks around an unquoted field belong to it: RFC 4180 trims nothing.
int noSpace(unsigned char) { return 0; }

}  // namespace

Reader::Reader(std::istream& in) : in_(in), state_(std::make_unique<State>()) {
  // The strict flags turn a misplaced quote and an unclosed one at the end into errors;
  // CSV_REPALL_NL reports empty lines too, which the row numbering needs.
  if (csv_init(&state_->parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
    throw std::runtime_error("cannot start the CSV reader");
  csv_set_space_func(&state_->parser, noSpace);
}

Reader::~Reader() { csv_free(&state_->parser); }

// One chunk may complete many rows, which wait in the queue for later calls, or none, in which
// case reading goes on. A row split between chunks stays in the state until its end arrives.
std::optional<Row> Reader::next() {
  State& s = *state_;
  char buffer[64 * 1024];
  while (s.done.empty() && !s.finished) {
    in_.read(buffer, sizeof buffer);
    std::streamsize got = in_.gcount();
    if (in_.bad()) throw std::runtime_error("cannot read the CSV text");
    if (got > 0) {
      std::size_t used = csv_parse(&s.parser, buffer, static_cast<std::size_t>(got), onField,
                                   onRowEnd, &s);
      // A short count means the parser stopped at an error. The column is one past the completed
      // fields; between rows, the row is the next one to begin.
      if (used != static_cast<std::size_t>(got)) {
        std::size_t row = s.current.number ? s.current.number : s.rows_begun + 1;
        throw ParseError(row, s.current.fields.size() + 1,
                         "a quote out of place (a quoted field is enclosed whole, a quote inside "
                         "it doubled)");
      }
    }
    if (in_.eof()) {
      // Taken before csv_fini, whose callbacks can finish the current row and reset its number.
      std::size_t row = s.current.number ? s.current.number : s.rows_begun + 1;
      std::size_t column = s.current.fields.size() + 1;
      if (csv_fini(&s.parser, onField, onRowEnd, &s) != 0)
        throw ParseError(row, column, "a quoted field is never closed");
      s.finished = true;
    }
  }
  // Once the input has ended and the queue is empty, further calls keep returning nothing.
  if (s.done.empty()) return std::nullopt;
  Row row = std::move(s.done.front());
  s.done.pop_front();
  return row;
}

std::vector<Row> readAll(std::string_view text) {
  std::istringstream in{std::string(text)};
  Reader reader(in);
  std::vector<Row> rows;
  while (auto row = reader.next()) rows.push_back(std::move(*row));
  return rows;
}

namespace {

// Blanks at the edges need no quotes, since the reader keeps them.
bool needsQuotes(const std::string& field) {
  return field.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

std::string formatRow(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    const std::string& field = fields[i];
    if (!needsQuotes(field)) {
      line += field;
      continue;
    }
    std::size_t at = line.size();
    // With no buffer, csv_write returns the size it needs; the second call fills that space. The
    // three characters a"b become six: "a""b".
    line.resize(at + csv_write(nullptr, 0, field.data(), field.size()));
    csv_write(line.data() + at, line.size() - at, field.data(), field.size());
  }
  line += "\r\n";
  return line;
}

void writeRow(std::ostream& out, const std::vector<std::string>& fields) {
  out << formatRow(fields);
}

}  // namespace csv
