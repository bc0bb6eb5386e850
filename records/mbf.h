#pragma once
// Microsoft Binary Format reals, the number format of every stored amount.
// Byte order: mantissa least-significant byte first; the top bit of the last
// mantissa byte is the sign; the final byte is the exponent with bias 128, and an
// exponent of 0 means zero. The leading mantissa bit is implied:
//   value = (1.mantissa) * 2^(exponent - 129)        e.g. 1.0 = 00 00 00 00 00 00 00 81
// The 8-byte form carries 55 mantissa bits (more than a double's 52), the 4-byte
// form 23.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "records/money.h"

namespace records {

using MbfDouble = std::array<uint8_t, 8>;
using MbfSingle = std::array<uint8_t, 4>;

// Thrown for a value whose magnitude the format cannot hold (about 1.7e38).
struct MbfRangeError : std::range_error {
  using std::range_error::range_error;
};

// A double written exactly (the 8-byte form has room for every double bit).
MbfDouble encodeMbfDouble(double value);
// The stored value rounded to the nearest double.
double decodeMbfDouble(const MbfDouble& bytes);

// An amount in cents written as the 8-byte number nearest to its decimal value, as
// a program that computes in decimal would store it (0.10 = CD CC CC CC CC CC 4C 7D).
MbfDouble encodeAmount(Cents amount);
// A stored amount read exactly and rounded to cents, half away from zero. Throws
// MbfRangeError when the amount does not fit in 64-bit cents.
Cents readAmount(const MbfDouble& bytes);

MbfSingle encodeMbfSingle(double value);  // rounded to 24 significant bits
double decodeMbfSingle(const MbfSingle& bytes);

MbfDouble mbfDoubleFrom(std::string_view bytes);  // the first 8 bytes
MbfSingle mbfSingleFrom(std::string_view bytes);  // the first 4 bytes

}  // namespace records
