#pragma once
// Fixed-length records cut into fields by byte position. Each record family keeps
// its fields in one table (name, 1-based position, width, encoding); records are
// read and written only through these tables, never by laying a struct over the
// bytes, and every table is checked at compile time to tile its record exactly.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/mbf.h"
#include "records/money.h"

namespace records {

enum class Enc {
  Text,    // ASCII, left-justified, blank-padded
  Date,    // six digits YYMMDD
  Flag,    // one character, blank when not set
  Dbl,     // 8-byte Microsoft Binary Format real
  Sgl,     // 4-byte Microsoft Binary Format real
  Int,     // 2-byte little-endian signed integer
  Byte,    // one raw byte, kept as a number 0..255
  Filler,  // bytes this system does not interpret
};

struct Field {
  std::string_view name;
  int pos;    // 1-based
  int width;
  Enc enc;
};

struct Layout {
  std::string_view name;
  int length;
  std::span<const Field> fields;

  // The field of that name, looked up when the code is built: a name the table
  // lacks is not a constant expression, so a misspelt field fails to compile.
  consteval const Field& field(std::string_view field_name) const {
    const int i = indexOf(field_name);
    if (i < 0) throw "no field of this name in the layout";  // reached only while compiling
    return fields[static_cast<size_t>(i)];
  }
  // The same for a field one of the layouts sharing code has and another lacks.
  consteval const Field* fieldIfAny(std::string_view field_name) const {
    const int i = indexOf(field_name);
    return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
  }
  consteval bool hasField(std::string_view field_name) const { return indexOf(field_name) >= 0; }
  // Lookup by a name known only at run time (the data tool's JSON field names).
  const Field* find(std::string_view field_name) const;
  // A record of this layout with every field at its empty value: blank text,
  // zero numbers.
  std::string blankRecord() const;

 private:
  // The place of the field of that name in the table, or -1: a place and not a
  // pointer, since GCC cannot evaluate while compiling the checks that
  // -fsanitize=undefined adds to a pointer's test for null.
  constexpr int indexOf(std::string_view field_name) const {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].enc != Enc::Filler && fields[i].name == field_name) return static_cast<int>(i);
    return -1;
  }
};

constexpr int naturalWidth(Enc e) {
  switch (e) {
    case Enc::Date: return 6;
    case Enc::Flag: return 1;
    case Enc::Dbl: return 8;
    case Enc::Sgl: return 4;
    case Enc::Int: return 2;
    case Enc::Byte: return 1;
    default: return 0;  // any width
  }
}

// True when the fields follow each other without gap or overlap from position 1
// to `length`, each with the width its encoding demands.
constexpr bool tilesRecord(std::span<const Field> fields, int length) {
  int next = 1;
  for (const Field& f : fields) {
    if (f.pos != next || f.width <= 0) return false;
    if (naturalWidth(f.enc) != 0 && naturalWidth(f.enc) != f.width) return false;
    next += f.width;
  }
  return next == length + 1;
}

// Field access on a record buffer. Text and dates come back as stored (with their
// blanks); trimming is the reader's business.
std::string_view fieldBytes(std::string_view record, const Field& f);
std::string_view getText(std::string_view record, const Field& f);
void setText(std::string& record, const Field& f, std::string_view text);  // cut or padded
Cents getAmount(std::string_view record, const Field& f);
void setAmount(std::string& record, const Field& f, Cents amount);
double getReal(std::string_view record, const Field& f);  // Dbl or Sgl as decoded
// A number field holding a count or a check number, rounded half away from zero to
// a whole number. Throws MbfRangeError for a stored real no 64-bit integer holds.
int64_t getWholeNumber(std::string_view record, const Field& f);
void setReal(std::string& record, const Field& f, double value);
int16_t getInt(std::string_view record, const Field& f);
void setInt(std::string& record, const Field& f, int16_t value);
uint8_t getByte(std::string_view record, const Field& f);
void setByte(std::string& record, const Field& f, uint8_t value);

}  // namespace records
