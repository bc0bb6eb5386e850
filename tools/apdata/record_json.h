#pragma once
// Records as JSON objects, field by field through their layout: text, date and
// flag fields as strings (each byte one character, so any byte survives a dump and
// a load), dbl and sgl fields as numbers, int and byte fields as whole numbers, and
// "_hex" for the whole record as bytes.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/fields.h"

namespace apdata {

// A field that cannot be written as given; `field` names it.
struct FieldError : std::runtime_error {
  FieldError(std::string field_name, const std::string& problem)
      : std::runtime_error(field_name + ": " + problem), field(std::move(field_name)) {}
  std::string field;
};

// One member of a JSON object as a record is built from it: its name, the field
// of that name (nullptr when the layout has none), and its value's kind with the
// value of a number or a string. Both a parsed object and the parser's own events
// (json_line.h) give their members this way, so both build the same record.
struct JsonMember {
  enum class Kind { Null, Boolean, Integer, Unsigned, Real, String, Structured };
  std::string_view name;
  const records::Field* field = nullptr;
  Kind kind = Kind::Null;
  int64_t integer = 0;
  uint64_t unsigned_integer = 0;
  double real = 0;
  std::string_view text;
};

// Builds a whole record from an object: fields left out are blank (text) or zero
// (numbers), a field given as null becomes blank bytes.
std::string recordFromJson(const records::Layout& layout, const nlohmann::ordered_json& object);
// The same from the members of an object, each name once, in the object's order.
// `blank` is layout.blankRecord(), which a caller building many records keeps.
std::string recordFromMembers(const records::Layout& layout, const std::vector<JsonMember>& members,
                              const std::string& blank);
// The record as an object: text with trailing blanks removed, numbers as decoded.
nlohmann::ordered_json recordToJson(const records::Layout& layout, std::string_view record, bool with_hex);

// Bytes as a JSON string, one character per byte (bytes above 127 as U+0080..U+00FF).
std::string bytesToUtf8(std::string_view bytes);
// The reverse; throws std::invalid_argument for a character above U+00FF.
std::string utf8ToBytes(std::string_view text);

// A text of the input as a message shows it: at most `limit` bytes, cut on a
// character boundary, "..." marking the cut.
std::string cutForMessage(std::string_view text, size_t limit = 40);

std::string toHex(std::string_view bytes);
std::string fromHex(std::string_view hex);  // throws std::invalid_argument

}  // namespace apdata
