#include "tools/apdata/json_line.h"

#include "tools/apdata/commands.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

using Json = nlohmann::ordered_json;

// The parser's text without its exception tag and its "line 1" (an input line is
// one JSON text), the quoted token at its end cut short.
std::string parserProblem(std::string text) {
  if (text.rfind("[json.exception.", 0) == 0) text.erase(0, text.find("] ") + 2);
  if (text.rfind("parse error at line 1, ", 0) == 0) text.erase(0, 23);
  const size_t quote = text.find('\'');
  if (quote != std::string::npos && text.size() > quote + 1 && text.back() == '\'')
    text = text.substr(0, quote + 1) + cutForMessage(std::string_view(text).substr(quote + 1, text.size() - quote - 2)) + "'";
  return cutForMessage(text, 200);
}

// The refusal of a line that is not JSON, from the parser's exception: its number
// and text, and the name of the field being read.
[[noreturn]] void refuseLine(int line_number, const std::string& field, int id, const std::string& what) {
  std::string message = "line " + std::to_string(line_number) + ": ";
  if (!field.empty()) message += "field " + cutForMessage(field) + ": ";
  // 406: a number beyond the range of a double, such as 1e400.
  if (id == 406) {
    const std::string problem = parserProblem(what);
    const size_t quote = problem.find('\'');
    throw CommandError(message + "the number " + (quote == std::string::npos ? "" : problem.substr(quote) + " ") +
                       "is too large");
  }
  throw CommandError(message + "not valid JSON: " + parserProblem(what));
}

}  // namespace

Json parseJsonLine(const std::string& text, int line_number) {
  // The name of the field whose value was being read, kept as the parser goes.
  std::string field;
  auto track = [&field](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key) field = parsed.get<std::string>();
    return true;
  };
  try {
    return Json::parse(text, track);
  } catch (const Json::exception& e) {
    refuseLine(line_number, field, e.id, e.what());
  }
}

JsonRecordReader::JsonRecordReader(const records::Layout& layout)
    : layout_(layout), blank_(layout.blankRecord()), place_of_field_(layout.fields.size(), -1) {}

std::string JsonRecordReader::read(const std::string& text, int line_number) {
  for (const JsonMember& m : members_)
    if (m.field) place_of_field_[static_cast<size_t>(m.field - layout_.fields.data())] = -1;
  members_.clear();
  depth_ = 0;
  object_ = false;
  next_field_ = 0;
  field_.clear();
  if (!Json::sax_parse(text, this)) refuseLine(line_number, field_, error_id_, error_);
  if (!object_) throw FieldError("(record)", "must be a JSON object");
  for (size_t i = 0; i < members_.size(); ++i) {
    members_[i].name = members_[i].field ? members_[i].field->name : std::string_view(names_[i]);
    if (members_[i].kind == JsonMember::Kind::String) members_[i].text = texts_[i];
  }
  return recordFromMembers(layout_, members_, blank_);
}

bool JsonRecordReader::value(JsonMember::Kind kind) {
  if (atMember()) member().kind = kind;
  return true;
}

bool JsonRecordReader::null() { return value(JsonMember::Kind::Null); }
bool JsonRecordReader::boolean(bool) { return value(JsonMember::Kind::Boolean); }
bool JsonRecordReader::binary(Json::binary_t&) { return value(JsonMember::Kind::Structured); }

bool JsonRecordReader::number_integer(int64_t v) {
  if (atMember()) member().integer = v;
  return value(JsonMember::Kind::Integer);
}

bool JsonRecordReader::number_unsigned(uint64_t v) {
  if (atMember()) member().unsigned_integer = v;
  return value(JsonMember::Kind::Unsigned);
}

bool JsonRecordReader::number_float(double v, const std::string&) {
  if (atMember()) member().real = v;
  return value(JsonMember::Kind::Real);
}

bool JsonRecordReader::string(std::string& v) {
  if (atMember()) texts_[current_].assign(v);
  return value(JsonMember::Kind::String);
}

bool JsonRecordReader::start_object(size_t) {
  if (depth_ == 0) object_ = true;
  value(JsonMember::Kind::Structured);
  ++depth_;
  return true;
}

bool JsonRecordReader::start_array(size_t) {
  value(JsonMember::Kind::Structured);
  ++depth_;
  return true;
}

bool JsonRecordReader::end_object() {
  --depth_;
  return true;
}

bool JsonRecordReader::end_array() {
  --depth_;
  return true;
}

bool JsonRecordReader::key(std::string& name) {
  field_.assign(name);
  if (!atMember()) return true;
  // Lines written by a dump name the fields in the layout's order: the field after
  // the last one found is tried first.
  const auto& fields = layout_.fields;
  const records::Field* f = nullptr;
  if (next_field_ < fields.size() && fields[next_field_].enc != records::Enc::Filler && fields[next_field_].name == name)
    f = &fields[next_field_];
  else
    f = layout_.find(name);
  if (f) {
    const size_t index = static_cast<size_t>(f - fields.data());
    next_field_ = index + 1;
    if (place_of_field_[index] >= 0) {  // named before: its first place takes the new value
      current_ = static_cast<size_t>(place_of_field_[index]);
      return true;
    }
    place_of_field_[index] = static_cast<int>(members_.size());
  } else {
    for (size_t i = 0; i < members_.size(); ++i)
      if (!members_[i].field && names_[i] == name) {
        current_ = i;
        return true;
      }
  }
  current_ = members_.size();
  members_.push_back(JsonMember{});
  members_.back().field = f;
  if (names_.size() < members_.size()) {
    names_.resize(members_.size());
    texts_.resize(members_.size());
  }
  if (!f) names_[current_].assign(name);  // a field's name is its layout's
  return true;
}

bool JsonRecordReader::parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
  error_id_ = e.id;
  error_ = e.what();
  return false;
}

}  // namespace apdata
