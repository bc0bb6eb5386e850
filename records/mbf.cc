/*
 * Converts doubles and cents to and from Microsoft Binary Format bytes. Both 8-byte encoders
 * produce a 56-bit mantissa with its top bit set and leave exponent limits, sign and byte order to
 * packDouble; both 8-byte decoders get that mantissa back from mantissaOf. Amounts go through
 * 128-bit integers instead of a double, so the only rounding is the one written out here.
 */
#include "records/mbf.h"

#include <cmath>
#include <cstring>

namespace records {

namespace {

// encodeAmount may shift a 63-bit magnitude left by 62, which needs 125 bits or more.
__extension__ typedef unsigned __int128 u128;

constexpr uint64_t kHidden56 = uint64_t{1} << 55;  // implied leading bit of the 8-byte form

// Packs a 56-bit mantissa M (top bit set) and exponent into the 8-byte form.
MbfDouble packDouble(uint64_t mantissa, int exponent, bool negative) {
  if (exponent > 255) throw MbfRangeError("value too large for an 8-byte real");
  MbfDouble b{};
  if (exponent < 1) return b;  // too small: zero
  // Taking off the implied bit leaves the top bit of b[6] free for the sign.
  const uint64_t m = mantissa - kHidden56;
  for (int i = 0; i < 7; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(m >> (8 * i));
  b[6] = static_cast<uint8_t>((b[6] & 0x7f) | (negative ? 0x80 : 0));
  b[7] = static_cast<uint8_t>(exponent);
  return b;
}

uint64_t mantissaOf(const MbfDouble& b) {
  uint64_t m = 0;
  for (int i = 6; i >= 0; --i) m = (m << 8) | b[static_cast<size_t>(i)];
  // The mask drops the sign, which sits where the implied bit belongs, and the OR puts that bit
  // back.
  return (m & (kHidden56 - 1)) | kHidden56;
}

}  // namespace

MbfDouble encodeMbfDouble(double value) {
  if (value == 0.0 || std::isnan(value)) return MbfDouble{};
  if (std::isinf(value)) throw MbfRangeError("value too large for an 8-byte real");
  int e2 = 0;
  const double f = std::frexp(std::fabs(value), &e2);  // f in [0.5, 1)
  // A double has 53 significant bits, so scaling by 2^56 gives a whole number and the cast loses
  // nothing.
  const auto mantissa = static_cast<uint64_t>(std::ldexp(f, 56));
  return packDouble(mantissa, e2 + 128, value < 0);
}

double decodeMbfDouble(const MbfDouble& b) {
  if (b[7] == 0) return 0.0;
  // 184 is 129 + 55: for 1.0 the mantissa is 2^55 and the exponent 129, giving 2^55 * 2^-55.
  const double magnitude = std::ldexp(static_cast<double>(mantissaOf(b)), b[7] - 184);
  return (b[6] & 0x80) ? -magnitude : magnitude;
}

MbfDouble encodeAmount(Cents amount) {
  if (amount.value == 0) return MbfDouble{};
  const bool negative = amount.value < 0;
  // Negating as unsigned also gives the right magnitude for INT64_MIN.
  const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(amount.value) : static_cast<uint64_t>(amount.value);
  const u128 n = magnitude;
  const u128 low = u128(1) << 55, high = u128(1) << 56;
  // Find the shift s with 2^55 <= n * 2^s / 100 < 2^56, then round to nearest, ties to even.
  auto quotient = [&](int s, u128& rem, u128& den) {
    const u128 num = s >= 0 ? n << s : n;
    // A negative shift scales the divisor instead, which the largest amounts need.
    den = s >= 0 ? u128(100) : u128(100) << -s;
    rem = num % den;
    return num / den;
  };
  // 62 suits a single cent: 2^62 / 100 lies between 2^55 and 2^56, and the exponent is 184 - 62 =
  // 122 (7A). Larger amounts step down from there.
  int s = 62;
  u128 rem = 0, den = 1, q = quotient(s, rem, den);
  while (q >= high) q = quotient(--s, rem, den);
  while (q < low) q = quotient(++s, rem, den);
  if (2 * rem > den || (2 * rem == den && (q & 1))) ++q;
  // Rounding up can reach 2^56, one bit too many; halving q and lowering s keeps the value.
  if (q == high) {
    q >>= 1;
    --s;
  }
  return packDouble(static_cast<uint64_t>(q), 184 - s, negative);
}

Cents readAmount(const MbfDouble& b) {
  if (b[7] == 0) return Cents(0);
  const u128 x = u128(mantissaOf(b)) * 100;  // value * 100 = x * 2^t
  const int t = b[7] - 184;
  u128 cents;
  if (t >= 0) {
    // This only bounds the shift; the test against INT64_MAX below sets the real limit.
    if (t > 6) throw MbfRangeError("amount too large");
    cents = x << t;
  } else if (-t > 64) {
    // x is below 2^63, so this is less than a quarter of a cent. Eight blanks have exponent 32 and
    // t = -152, and end here.
    cents = 0;
  } else {
    const u128 one = u128(1) << -t;
    cents = x >> -t;
    // For 0.125, x >> 58 is 12 and the remainder is exactly half, giving 13.
    if (2 * (x & (one - 1)) >= one) ++cents;  // half away from zero
  }
  if (cents > u128(INT64_MAX)) throw MbfRangeError("amount too large");
  const auto v = static_cast<int64_t>(cents);
  return Cents((b[6] & 0x80) ? -v : v);
}

MbfSingle encodeMbfSingle(double value) {
  MbfSingle b{};
  if (value == 0.0 || std::isnan(value)) return b;
  if (std::isinf(value)) throw MbfRangeError("value too large for a 4-byte real");
  int e2 = 0;
  const double f = std::frexp(std::fabs(value), &e2);
  auto mantissa = static_cast<uint32_t>(std::nearbyint(std::ldexp(f, 24)));
  // 16777215.5 rounds to 2^24, so the mantissa is halved and the exponent raised. This must come
  // before the range check, as the carry can push the exponent past 255.
  if (mantissa == (uint32_t{1} << 24)) {
    mantissa >>= 1;
    ++e2;
  }
  const int exponent = e2 + 128;
  if (exponent > 255) throw MbfRangeError("value too large for a 4-byte real");
  if (exponent < 1) return b;
  const uint32_t m = mantissa - (uint32_t{1} << 23);
  b[0] = static_cast<uint8_t>(m);
  b[1] = static_cast<uint8_t>(m >> 8);
  b[2] = static_cast<uint8_t>(((m >> 16) & 0x7f) | (value < 0 ? 0x80 : 0));
  b[3] = static_cast<uint8_t>(exponent);
  return b;
}

double decodeMbfSingle(const MbfSingle& b) {
  if (b[3] == 0) return 0.0;
  const uint32_t m = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2] & 0x7fu} << 16) | (uint32_t{1} << 23);
  const double magnitude = std::ldexp(static_cast<double>(m), b[3] - 152);
  return (b[2] & 0x80) ? -magnitude : magnitude;
}

// Shorter input leaves the exponent byte 0, so it decodes as zero.
MbfDouble mbfDoubleFrom(std::string_view bytes) {
  MbfDouble b{};
  std::memcpy(b.data(), bytes.data(), std::min(bytes.size(), b.size()));
  return b;
}

MbfSingle mbfSingleFrom(std::string_view bytes) {
  MbfSingle b{};
  std::memcpy(b.data(), bytes.data(), std::min(bytes.size(), b.size()));
  return b;
}

}  // namespace records
