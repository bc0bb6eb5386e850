/*
 * Reads and writes single fields inside a record held as a string of bytes, by the position, width
 * and encoding in the field's description. Reads and writes alike pass through fieldBytes, which
 * refuses a record too short for the field. Writes replace bytes in place, so a record keeps its
 * length.
 */
#include "records/fields.h"

#include <stdexcept>

#include "records/mbf.h"

namespace records {

const Field* Layout::find(std::string_view field_name) const {
  const int i = indexOf(field_name);
  return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
}

// Number fields start as zero bytes, not blanks, because blanks would read as a value: two of them
// in an Int field make 8224.
std::string Layout::blankRecord() const {
  std::string record(static_cast<size_t>(length), ' ');
  for (const Field& f : fields) {
    switch (f.enc) {
      case Enc::Dbl:
      case Enc::Sgl:
      case Enc::Int:
      case Enc::Byte: record.replace(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width), static_cast<size_t>(f.width), '\0'); break;
      default: break;
    }
  }
  return record;
}

// The result is a view into the record, so it must not be used after the record is changed or
// gone. A field at 7 with 48 bytes needs a record of at least 54.
std::string_view fieldBytes(std::string_view record, const Field& f) {
  if (static_cast<int>(record.size()) < f.pos - 1 + f.width) throw std::out_of_range("record shorter than its layout");
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

std::string_view getText(std::string_view record, const Field& f) { return fieldBytes(record, f); }

// Longer text is cut to the field's width and shorter text padded with blanks. The value is built
// apart before the record is touched, so the text may itself be a view into that record.
void setText(std::string& record, const Field& f, std::string_view text) {
  std::string value(text.substr(0, static_cast<size_t>(f.width)));
  value.resize(static_cast<size_t>(f.width), ' ');
  fieldBytes(record, f);  // bounds check
  record.replace(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width), value);
}

namespace {
// Copies as many bytes as the field is wide, so the caller's buffer must hold at least that many.
void putBytes(std::string& record, const Field& f, const uint8_t* bytes) {
  fieldBytes(record, f);
  for (int i = 0; i < f.width; ++i) record[static_cast<size_t>(f.pos - 1 + i)] = static_cast<char>(bytes[i]);
}
}  // namespace

namespace {
// `value` rounded half away from zero to a whole number; a value no 64-bit integer
// holds (a 4-byte real reaches 1.7e38) is refused rather than cast.
int64_t roundedWhole(double value, const Field& f) {
  // The cast drops the fraction, so adding or taking a half first rounds 2.5 to 3 and -2.5 to -3.
  const double rounded = value < 0 ? value - 0.5 : value + 0.5;
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (!(rounded > -9.2e18 && rounded < 9.2e18))
    throw MbfRangeError(std::string(f.name) + ": stored value out of range");
  return static_cast<int64_t>(rounded);
}
}  // namespace

Cents getAmount(std::string_view record, const Field& f) {
  if (f.enc == Enc::Dbl) return readAmount(mbfDoubleFrom(fieldBytes(record, f)));
  // A single read as an amount: round the decoded value to cents the same way.
  return Cents(roundedWhole(decodeMbfSingle(mbfSingleFrom(fieldBytes(record, f))) * 100.0, f));
}

// Reals are rounded to whole units here, not to cents as in getAmount. A text field throws.
int64_t getWholeNumber(std::string_view record, const Field& f) {
  switch (f.enc) {
    case Enc::Int: return getInt(record, f);
    case Enc::Byte: return getByte(record, f);
    case Enc::Dbl:
    case Enc::Sgl: return roundedWhole(getReal(record, f), f);
    default: throw std::invalid_argument(std::string(f.name) + ": not a number field");
  }
}

void setAmount(std::string& record, const Field& f, Cents amount) {
  if (f.enc == Enc::Dbl) {
    putBytes(record, f, encodeAmount(amount).data());
  } else {
    putBytes(record, f, encodeMbfSingle(amount.toDouble()).data());
  }
}

double getReal(std::string_view record, const Field& f) {
  if (f.enc == Enc::Dbl) return decodeMbfDouble(mbfDoubleFrom(fieldBytes(record, f)));
  return decodeMbfSingle(mbfSingleFrom(fieldBytes(record, f)));
}

void setReal(std::string& record, const Field& f, double value) {
  if (f.enc == Enc::Dbl)
    putBytes(record, f, encodeMbfDouble(value).data());
  else
    putBytes(record, f, encodeMbfSingle(value).data());
}

int16_t getInt(std::string_view record, const Field& f) {
  auto b = fieldBytes(record, f);
  // The low byte comes first: 0x34, 0x12 reads as 0x1234. Going through uint8_t keeps a byte above
  // 0x7f from spreading its sign into the high half.
  return static_cast<int16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
}

void setInt(std::string& record, const Field& f, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(u & 0xff), static_cast<uint8_t>(u >> 8)};
  putBytes(record, f, bytes);
}

uint8_t getByte(std::string_view record, const Field& f) { return static_cast<uint8_t>(fieldBytes(record, f)[0]); }

// Only one byte stands behind this pointer, so the field must be one byte wide.
void setByte(std::string& record, const Field& f, uint8_t value) { putBytes(record, f, &value); }

}  // namespace records
