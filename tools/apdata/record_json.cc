/*
 * Converts between fixed-length records and JSON objects, field by field as the layout directs.
 * Going in, recordFromJson makes a JsonMember of each value, and recordFromMembers lays the
 * members over a blank record with a writer chosen by the field's encoding, or takes the whole
 * record from "_hex". Going out, recordToJson reads the same fields back. Text bytes travel as the
 * characters U+0000 to U+00FF, so utf8ToBytes undoes bytesToUtf8. A value that does not fit throws
 * FieldError with the field's name, and callers add the line or row.
 */
#include "tools/apdata/record_json.h"

#include <cmath>
#include <cstdint>

#include "records/mbf.h"

namespace apdata {

using records::Enc;
using records::Field;

std::string bytesToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // A byte from 0x80 up becomes two: the top two bits go into the first and the low six into
      // the second. 0xE9 gives 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string utf8ToBytes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // 0xC2 and 0xC3 are the lead bytes of U+0080 to U+00FF, the characters that fit one byte.
      // 0xC3 0xA9 gives 0xC0 | 0x29 = 0xE9. Other lead bytes, such as the 0xE2 of the euro sign,
      // are refused, as is a lead byte at the very end.
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      throw std::invalid_argument("has a character that is not a single byte");
    }
  }
  return out;
}

std::string cutForMessage(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // text[cut] is the first byte dropped; while it continues a character, the cut moves back to
  // that character's start. With limit 4, "abc" followed by 0xC3 0xA9 is cut at 3 and gives
  // "abc...". The dots come on top of the limit.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
  return std::string(text.substr(0, cut)) + "...";
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string fromHex(std::string_view hex) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("is not hexadecimal");
  };
  // The even length is checked first because the loop reads digits in pairs, up to hex[i + 1].
  // "4A" gives 4 * 16 + 10 = 74.
  if (hex.size() % 2) throw std::invalid_argument("has an odd number of hexadecimal digits");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return out;
}

namespace {

using Kind = JsonMember::Kind;

bool isNumber(const JsonMember& v) { return v.kind == Kind::Integer || v.kind == Kind::Unsigned || v.kind == Kind::Real; }
bool isWhole(const JsonMember& v) { return v.kind == Kind::Integer || v.kind == Kind::Unsigned; }
// The value as a double, and as a whole number (an unsigned one above the signed
// range wrapping, as the parser's own conversion does).
double realOf(const JsonMember& v) {
  return v.kind == Kind::Real ? v.real : v.kind == Kind::Integer ? static_cast<double>(v.integer)
                                                                 : static_cast<double>(v.unsigned_integer);
}
int64_t wholeOf(const JsonMember& v) {
  return v.kind == Kind::Integer ? v.integer : static_cast<int64_t>(v.unsigned_integer);
}

void writeNumber(std::string& record, const Field& f, const JsonMember& v) {
  const std::string name(f.name);
  if (!isNumber(v)) throw FieldError(name, "must be a number");
  try {
    if (f.enc == Enc::Dbl) {
      // A value in whole cents is stored as the real nearest its decimal value,
      // as the programs store amounts; any other value as the double given.
      const double x = realOf(v);
      // Whole numbers are multiplied by 100 as integers, with no rounding. The limit of 9e13 keeps
      // the cents below 9e15, which a double still holds exactly.
      if (isWhole(v) && std::fabs(x) < 9e13) {
        records::setAmount(record, f, records::Cents(wholeOf(v) * 100));
        return;
      }
      // Tests whether x is a number of whole cents by rounding and dividing back. 12.5 gives 1250
      // and 12.5 again, so it is stored as an amount; 0.125 gives 12 and then 0.12, which differs,
      // so it is stored as the real it is.
      const double scaled = std::nearbyint(x * 100.0);
      if (std::fabs(scaled) < 9e15 && scaled / 100.0 == x)
        records::setAmount(record, f, records::Cents(static_cast<int64_t>(scaled)));
      else
        records::setReal(record, f, x);
    } else {
      records::setReal(record, f, realOf(v));
    }
  } catch (const records::MbfRangeError&) {
    // The setters report a range error without this function's field name, so it is added here.
    throw FieldError(name, "is too large for the field");
  }
}

void writeWhole(std::string& record, const Field& f, const JsonMember& v) {
  const std::string name(f.name);
  // A real is refused even when its value is whole, such as 5.0.
  if (!isWhole(v)) throw FieldError(name, "must be a whole number");
  // A value above the largest signed 64-bit number would wrap to a small negative
  // one; it is as far out of range as any other too large value.
  const bool beyond = v.kind == Kind::Unsigned && v.unsigned_integer > static_cast<uint64_t>(INT64_MAX);
  const int64_t x = beyond ? INT64_MAX : wholeOf(v);
  if (f.enc == Enc::Int) {
    // The range is checked before the cast, which would otherwise turn 40000 into -25536.
    if (x < -32768 || x > 32767) throw FieldError(name, "must be from -32768 to 32767");
    records::setInt(record, f, static_cast<int16_t>(x));
  } else {
    if (x < 0 || x > 255) throw FieldError(name, "must be from 0 to 255");
    records::setByte(record, f, static_cast<uint8_t>(x));
  }
}

bool plainAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

void writeText(std::string& record, const Field& f, const JsonMember& v) {
  if (v.kind != Kind::String) throw FieldError(std::string(f.name), "must be a string");
  // Plain ASCII is its own bytes: most text of a load is, and needs no copy.
  std::string converted;
  // `bytes` may come to view `converted`, which is therefore declared outside the block below and
  // lives until setText has run.
  std::string_view bytes = v.text;
  if (!plainAscii(bytes)) {
    try {
      converted = utf8ToBytes(v.text);
    } catch (const std::invalid_argument& e) {
      throw FieldError(std::string(f.name), e.what());
    }
    bytes = converted;
  }
  // The width is compared after conversion, in stored bytes: an accented letter takes two bytes in
  // UTF-8 but one in the field.
  if (static_cast<int>(bytes.size()) > f.width)
    throw FieldError(std::string(f.name), "is longer than " + std::to_string(f.width) + " characters");
  records::setText(record, f, bytes);
}

JsonMember memberOf(const std::string& name, const nlohmann::ordered_json& value, const records::Layout& layout) {
  JsonMember m;
  m.name = name;
  // An unknown name leaves a null field here; recordFromMembers decides whether it is "_hex" or an
  // error.
  m.field = layout.find(name);
  switch (value.type()) {
    case nlohmann::ordered_json::value_t::null: m.kind = Kind::Null; break;
    case nlohmann::ordered_json::value_t::boolean: m.kind = Kind::Boolean; break;
    case nlohmann::ordered_json::value_t::number_integer:
      m.kind = Kind::Integer;
      m.integer = value.get<int64_t>();
      break;
    // The parser gives a whole number without a minus sign this type: 5 arrives as unsigned and -5
    // as integer.
    case nlohmann::ordered_json::value_t::number_unsigned:
      m.kind = Kind::Unsigned;
      m.unsigned_integer = value.get<uint64_t>();
      break;
    case nlohmann::ordered_json::value_t::number_float:
      m.kind = Kind::Real;
      m.real = value.get<double>();
      break;
    case nlohmann::ordered_json::value_t::string:
      m.kind = Kind::String;
      m.text = value.get_ref<const std::string&>();
      break;
    // Arrays and objects carry no value along; each writer refuses the kind.
    default: m.kind = Kind::Structured; break;
  }
  return m;
}

}  // namespace

std::string recordFromMembers(const records::Layout& layout, const std::vector<JsonMember>& members,
                              const std::string& blank) {
  // "_hex" is looked for among all members before any field is written, so its place in the object
  // does not matter. If the layout itself has a field of that name, it is treated as an ordinary
  // field.
  for (const JsonMember& hex : members) {
    if (hex.field || hex.name != "_hex") continue;
    if (members.size() != 1) throw FieldError("_hex", "gives the whole record; no other field may stand beside it");
    if (hex.kind != Kind::String) throw FieldError("_hex", "must be a string");
    std::string record;
    try {
      record = fromHex(hex.text);
    } catch (const std::invalid_argument& e) {
      throw FieldError("_hex", e.what());
    }
    // The bytes become the record as they are, without checks by field, so their number must match
    // the layout exactly.
    if (static_cast<int>(record.size()) != layout.length)
      throw FieldError("_hex", "must give " + std::to_string(layout.length) + " bytes");
    return record;
  }
  // Fields not named keep what the blank record holds. If a field comes twice, the later member
  // overwrites the earlier.
  std::string record = blank;
  for (const JsonMember& m : members) {
    const Field* f = m.field;
    if (!f) throw FieldError(cutForMessage(m.name), std::string("is not a field of ") + std::string(layout.name));
    if (m.kind == Kind::Null) {
      // Null fills the field with spaces whatever its encoding, numbers included. Positions count
      // from 1: a field at pos 6 with width 5 covers offsets 5 to 9.
      record.replace(static_cast<size_t>(f->pos - 1), static_cast<size_t>(f->width), static_cast<size_t>(f->width), ' ');
      continue;
    }
    switch (f->enc) {
      case Enc::Dbl:
      case Enc::Sgl: writeNumber(record, *f, m); break;
      case Enc::Int:
      case Enc::Byte: writeWhole(record, *f, m); break;
      default: writeText(record, *f, m); break;
    }
  }
  return record;
}

std::string recordFromJson(const records::Layout& layout, const nlohmann::ordered_json& object) {
  if (!object.is_object()) throw FieldError("(record)", "must be a JSON object");
  std::vector<JsonMember> members;
  members.reserve(object.size());
  for (const auto& [name, value] : object.items()) members.push_back(memberOf(name, value, layout));
  // The blank record is made anew for each call; recordFromMembers takes it as a parameter, so a
  // caller with many records can pass one it keeps.
  return recordFromMembers(layout, members, layout.blankRecord());
}

nlohmann::ordered_json recordToJson(const records::Layout& layout, std::string_view record, bool with_hex) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Field& f : layout.fields) {
    const std::string name(f.name);
    switch (f.enc) {
      // Filler bytes are not shown as a member; they appear only in "_hex".
      case Enc::Filler: break;
      case Enc::Dbl:
      case Enc::Sgl: out[name] = records::getReal(record, f); break;
      case Enc::Int: out[name] = records::getInt(record, f); break;
      case Enc::Byte: out[name] = records::getByte(record, f); break;
      default: {
        // Padding is trimmed from the end only, so leading blanks stay and an all-blank field
        // becomes "".
        std::string_view text = records::getText(record, f);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        out[name] = bytesToUtf8(text);
      }
    }
  }
  // recordFromMembers accepts "_hex" only on its own, so an object written with it must be cut
  // down to that member before it can be read back.
  if (with_hex) out["_hex"] = toHex(record);
  return out;
}

}  // namespace apdata
