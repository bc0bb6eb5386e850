/*
 * Carries form data between screen characters, field values and packed record bytes. Text typed on
 * the screen becomes numbers through numberFromText, which never reports bad text, so
 * acceptsNumber has to be asked first. encodeNumber and decodeNumber translate one number by field
 * type; the record and key functions share them, so a search key has the same bytes as the stored
 * field. A record has no separators: reading and writing must walk the same fields with the same
 * widths.
 */
#include "forms/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "records/mbf.h"
#include "records/numbers.h"

namespace forms {

namespace {

// The largest magnitude a Microsoft Binary Format real holds.
constexpr double kMbfMax = 1.7e38;

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Halves go away from zero: -2.5 becomes -3.0 and stays -3, while 2.4 becomes 2.9 and is cut to 2.
// The clamp keeps the cast in range, so 40000 gives 32767.
int16_t integerOf(double value) {
  const double r = std::trunc(value + (value < 0 ? -0.5 : 0.5));
  return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

std::string bytesOf(const auto& array) { return std::string(array.begin(), array.end()); }

// The 4-byte form of a value: the high four bytes of its 8-byte form, so the
// mantissa is cut, not rounded.
std::string singleBytes(double value) {
  const records::MbfDouble d = records::encodeMbfDouble(value);
  return std::string(d.begin() + 4, d.end());
}

std::string encodeNumber(FieldType type, double value) {
  switch (type) {
    case FieldType::Integer: {
      const auto v = static_cast<uint16_t>(integerOf(value));
      // Low byte first: 300 is 012C and is stored as 2C 01.
      return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    }
    case FieldType::Single: return singleBytes(value);
    case FieldType::Double: {
      const double cents = std::round(value * 100);
      // The value counts as whole cents only if dividing back gives the same double: 0.1 gives 10
      // and passes, 0.125 gives 13 and fails. Below 9e15 a double still holds each whole number
      // exactly and the cast to int64_t fits.
      if (std::fabs(cents) < 9e15 && cents / 100 == value)
        return bytesOf(records::encodeAmount(records::Cents(static_cast<int64_t>(cents))));
      return bytesOf(records::encodeMbfDouble(value));
    }
    case FieldType::Text: break;
  }
  return {};
}

double decodeNumber(FieldType type, std::string_view bytes) {
  switch (type) {
    case FieldType::Integer:
      // The cast to int16_t restores the sign: FF FF is 65535 here and becomes -1.
      return static_cast<int16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
    case FieldType::Single: {
      // Through its decimal text, as a single is widened, so 0.1 stays 0.1.
      char text[32];
      std::snprintf(text, sizeof text, "%.7g", records::decodeMbfSingle(records::mbfSingleFrom(bytes)));
      return std::strtod(text, nullptr);
    }
    case FieldType::Double: return records::decodeMbfDouble(records::mbfDoubleFrom(bytes));
    case FieldType::Text: break;
  }
  return 0;
}

}  // namespace

std::string_view fieldText(const FormDefinition& form, std::string_view image, int n) {
  const FieldDefinition& f = form.field(n);
  // ImagePosition counts from 1. The result is a view into the image and must not outlive it.
  return image.substr(static_cast<size_t>(f.ImagePosition - 1), static_cast<size_t>(f.Length));
}

bool acceptsNumber(FieldType type, std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.empty()) return true;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  int digits = 0, points = 0;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') ++digits;
    else if (t[i] == '.' && points == 0) ++points;
    else return false;
  }
  if (digits == 0) return false;
  const double v = numberFromText(t);
  if (type == FieldType::Integer) {
    // The limit applies after rounding as in integerOf, so 32767.4 passes and 32767.5 does not.
    const double r = std::trunc(v + (v < 0 ? -0.5 : 0.5));
    return r >= -32768 && r <= 32767;
  }
  return std::fabs(v) < kMbfMax;
}

double numberFromText(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  std::string_view t = text.substr(first);
  // The longest prefix that reads as a number.
  size_t n = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  bool point = false, digits = false;
  for (; n < t.size(); ++n) {
    if (t[n] >= '0' && t[n] <= '9') digits = true;
    else if (t[n] == '.' && !point) point = true;
    else break;
  }
  if (!digits) return 0;
  // from_chars reads a leading minus but not a plus, so the plus is dropped and the count
  // shortened: "+4." is passed as "4.".
  std::string number(t.substr(t[0] == '+' ? 1 : 0, t[0] == '+' ? n - 1 : n));
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

std::string numberImage(double value, int length, double* rounded) {
  const double r = records::RoundToCents(value, 100);
  if (rounded) *rounded = r;
  std::string text;
  // Zero is written apart because a negative zero would print as "-0.00".
  if (std::fabs(r) < 0.001) {
    text = "0";
  } else {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", r);
    // "%.2f" always writes a point, so removing zeros stops there: 1000000.00 ends as 1000000 and
    // 12.50 as 12.5.
    text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  text.resize(static_cast<size_t>(length), ' ');
  return text;
}

FieldValues imageToValues(const FormDefinition& form, std::string_view image) {
  FieldValues values(static_cast<size_t>(form.count()));
  for (int n = 1; n <= form.count(); ++n) {
    auto& v = values[static_cast<size_t>(n - 1)];
    const std::string_view text = fieldText(form, image, n);
    if (form.field(n).isNumeric()) v.number = numberFromText(text);
    else v.text = std::string(text);
  }
  return values;
}

FieldValues recordToValues(const FormDefinition& form, std::string_view record) {
  FieldValues values(static_cast<size_t>(form.count()));
  std::string padded(record);
  // A short record is filled up so that each field below gets its full width; decodeNumber indexes
  // its bytes without checking.
  padded.resize(static_cast<size_t>(std::max<int>(form.recordLength(), static_cast<int>(record.size()))), ' ');
  size_t at = 0;
  if (form.keyed()) values[0].text = std::string(static_cast<size_t>(form.field(1).Length), ' ');
  for (int n = form.firstRecordField(); n <= form.count(); ++n) {
    const FieldDefinition& f = form.field(n);
    const std::string_view bytes = std::string_view(padded).substr(at, static_cast<size_t>(f.recordWidth()));
    auto& v = values[static_cast<size_t>(n - 1)];
    if (f.isNumeric()) {
      v.number = decodeNumber(f.Type, bytes);
      // Encoding the number again could change its bytes, since singles are cut, so the bytes read
      // are kept beside it.
      v.stored = std::string(bytes);
    } else {
      v.text = std::string(bytes);
    }
    at += static_cast<size_t>(f.recordWidth());
  }
  return values;
}

std::string valuesToRecord(const FormDefinition& form, const FieldValues& values) {
  std::string record;
  for (int n = form.firstRecordField(); n <= form.count(); ++n) {
    const FieldDefinition& f = form.field(n);
    const FieldValue& v = values.at(static_cast<size_t>(n - 1));
    if (f.isNumeric()) {
      // The stored bytes win over the number. Code that replaces the number must clear them, or
      // the old value is written.
      record += v.stored.empty() ? encodeNumber(f.Type, v.number) : v.stored;
    } else {
      std::string text = v.text;
      // Padding or cutting to Length keeps the following fields at their offsets.
      text.resize(static_cast<size_t>(f.Length), ' ');
      record += text;
    }
  }
  return record;
}

std::string keyBufferOf(const FieldDefinition& field, const FieldValue& value) {
  // Text goes out at the length it has, without the padding valuesToRecord adds.
  if (!field.isNumeric()) return value.text;
  return value.stored.empty() ? encodeNumber(field.Type, value.number) : value.stored;
}

}  // namespace forms
