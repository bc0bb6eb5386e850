#pragma once
// One input line of `load` or `ops` read as JSON. A line that is not JSON is
// refused in one readable line: its number, the field being read when the text
// went wrong, and the parser's problem with any echoed text cut short, so that an
// unterminated 10 MB string never comes back as a 10 MB message.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "records/fields.h"
#include "tools/apdata/record_json.h"

namespace apdata {

// Throws CommandError("line N: field F: problem") for a line that is not JSON.
nlohmann::ordered_json parseJsonLine(const std::string& text, int line_number);

// Reads the records of a load, one JSON line each, straight from the parser's
// events into the record of `layout`, without building the object in between: a
// load reads a million lines. The record and every refusal are those of
// recordFromJson(layout, parseJsonLine(text, line_number)).
class JsonRecordReader {
 public:
  explicit JsonRecordReader(const records::Layout& layout);
  // Throws CommandError for a line that is not JSON, FieldError for a field that
  // cannot be written.
  std::string read(const std::string& text, int line_number);

  // The parser's events (nlohmann's SAX interface).
  bool null();
  bool boolean(bool);
  bool number_integer(int64_t value);
  bool number_unsigned(uint64_t value);
  bool number_float(double value, const std::string&);
  bool string(std::string& value);
  bool binary(nlohmann::ordered_json::binary_t&);
  bool start_object(size_t);
  bool key(std::string& name);
  bool end_object();
  bool start_array(size_t);
  bool end_array();
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e);

 private:
  // A member's value, or the start of a container.
  bool value(JsonMember::Kind kind);
  // Whether the value or name read now is one of the record's members.
  bool atMember() const { return depth_ == 1 && object_; }
  JsonMember& member() { return members_[current_]; }

  const records::Layout& layout_;
  const std::string blank_;
  // The members of the line's object in their order, a name given twice kept in
  // its first place with its last value (as a parsed object keeps it); the names
  // that are no field's and the texts live in the buffers beside them, kept from
  // line to line.
  std::vector<JsonMember> members_;
  std::vector<std::string> names_, texts_;
  std::vector<int> place_of_field_;  // the member of each field of the layout, -1 for none
  size_t current_ = 0;               // the member whose value comes next
  int depth_ = 0;                    // containers open; the record's members are at depth 1
  bool object_ = false;              // the line is an object
  size_t next_field_ = 0;            // where the next name is looked for first
  std::string field_;                // the last name read, for a parse error's message
  int error_id_ = 0;
  std::string error_;
};

}  // namespace apdata
