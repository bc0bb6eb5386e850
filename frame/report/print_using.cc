/*
 * Turns values into text of fixed width by a mask. The mask is first cut into pieces, then
 * printUsing walks the pieces and gives each field the next value. A number passes through two
 * stages: it becomes plain digits before and after the point, and these are then laid into the
 * field with fill, sign, dollar and commas, so doubles and cents share one layout. Between the two
 * stages an empty whole part stands for zero. Parsed masks are kept per thread and so need no
 * lock. printNumber stands apart and uses no mask.
 */
#include "frame/report/print_using.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace frame {

namespace {

// Filled by parseNumberField and read by both appendNumber overloads. A sign flag adds a column of
// its own outside `before`; without one, a minus has to use a digit position.
struct NumberField {
  int before = 0;  // digit positions left of the point (fill and dollar positions included)
  int after = 0;
  bool point = false, comma = false, stars = false, dollar = false;
  bool leading_plus = false, trailing_plus = false, trailing_minus = false;
};

// The exact decimal digits of |value| rounded half away from zero to `after`
// places, from the value written with 15 significant digits (so that 1.005 is
// taken as the 1.005 it was meant to be, not its binary neighbour).
std::pair<std::string, std::string> decimalDigits(double value, int after) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15e", std::fabs(value));
  // buf: d.ddddddddddddddde[+-]XX
  std::string mantissa;
  mantissa += buf[0];
  mantissa.append(buf + 2, 15);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // Digits with the decimal point after position exponent + 1.
  int point_at = exponent + 1;
  std::string digits = mantissa;
  // A value below 1 gets zeros in front so that one digit stands before the point: 0.05 has
  // exponent -2 and point_at -1, so two zeros go in front of the 5 and the point follows the
  // first.
  if (point_at <= 0) {
    digits = std::string(static_cast<size_t>(-point_at + 1), '0') + digits;
    point_at = 1;
  }
  // Rounding reads the digit just past the last place, so there must be one. Large values need the
  // zeros too, since the mantissa holds only 16 digits.
  if (static_cast<int>(digits.size()) < point_at + after + 1)
    digits.append(static_cast<size_t>(point_at + after + 1 - static_cast<int>(digits.size())), '0');
  // For 2.345 to 2 places the digits are 2345000..., point_at is 1 and index 3 holds '5', so 234
  // becomes 235.
  const bool round_up = digits[static_cast<size_t>(point_at + after)] >= '5';
  digits.resize(static_cast<size_t>(point_at + after));
  if (round_up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
      if (digits[static_cast<size_t>(i)] == '9') {
        digits[static_cast<size_t>(i)] = '0';
      } else {
        ++digits[static_cast<size_t>(i)];
        break;
      }
    }
    // All digits were 9 and are now 0, so the carry needs a new first digit and the point moves
    // with it: 9.5 to no places goes from 9 to 0 to 10.
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++point_at;
    }
  }
  std::string whole = digits.substr(0, static_cast<size_t>(point_at));
  // Leading zeros go, so a value under 1 yields an empty whole part; appendNumber then decides
  // whether a zero fits.
  const size_t nonzero = whole.find_first_not_of('0');
  whole = nonzero == std::string::npos ? "" : whole.substr(nonzero);
  return {whole, digits.substr(static_cast<size_t>(point_at))};
}

// The number's text appended to `out`: [%][leading sign][fill][-][$][digits][.fraction]
// [trailing sign], from the digits before and after the point.
void appendNumber(std::string& out, const NumberField& f, bool negative, std::string_view whole,
                  std::string_view fraction) {
  if (whole.empty() && fraction.find_first_not_of('0') == std::string_view::npos) negative = false;  // -0.00 prints as 0.00
  const bool sign_in_field = !f.leading_plus && !f.trailing_plus && !f.trailing_minus;
  const bool minus = negative && sign_in_field;
  // The dollar takes one of the positions, which leaves one fewer for digits or a zero.
  const int room = f.before - (f.dollar ? 1 : 0);
  // A zero before the point when there is a digit position to spare for it.
  const bool zero = whole.empty() && room - (minus ? 1 : 0) > 0;
  // The commas count towards the width: 1234567 has (7 - 1) / 3 = 2 of them and needs 9 positions,
  // too many for the 7 of ###,###.
  const size_t digits = zero ? 1 : whole.size() + (f.comma && !whole.empty() ? (whole.size() - 1) / 3 : 0);
  const size_t body = digits + (f.dollar ? 1 : 0) + (minus ? 1 : 0);
  const bool overflow = static_cast<int>(body) > f.before;
  if (overflow) out += '%';
  if (f.leading_plus) out += negative ? '-' : '+';
  // On overflow body exceeds before and this unsigned subtraction would wrap, so the fill is
  // skipped.
  if (!overflow) out.append(static_cast<size_t>(f.before) - body, f.stars ? '*' : ' ');
  if (minus) out += '-';
  if (f.dollar) out += '$';
  if (zero) out += '0';
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in 12345 that is at
    // i = 2, with 3 left.
    if (f.comma && i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (f.point) {
    out += '.';
    out += fraction;
  }
  if (f.trailing_plus) out += negative ? '-' : '+';
  if (f.trailing_minus) out += negative ? '-' : ' ';
}

// Gets the digits from the value and passes them to the overload above. Cents with two or more
// places skip the double, so large amounts stay exact. With fewer places they must be rounded and
// go through decimalDigits: 1255 cents in ###.# gives 12.6.
void appendNumber(std::string& out, const NumberField& f, const UsingValue& v) {
  if (auto* c = std::get_if<records::Cents>(&v); c && f.after >= 2) {
    // Whole cents: the digits straight from the integer.
    const uint64_t magnitude = c->value < 0 ? 0 - static_cast<uint64_t>(c->value) : static_cast<uint64_t>(c->value);
    char whole[24];
    const auto end = std::to_chars(whole, whole + sizeof whole, magnitude / 100).ptr;
    // Under 100 cents the whole part is passed empty instead of as 0, the same form decimalDigits
    // returns.
    const size_t whole_size = magnitude / 100 ? static_cast<size_t>(end - whole) : 0;
    char fraction[64];
    const size_t after = std::min(static_cast<size_t>(f.after), sizeof fraction);
    std::fill(fraction, fraction + after, '0');
    // The test on f.after guarantees room for these two digits. Further places keep their 0: 1250
    // cents in ###.### gives 12.500.
    fraction[0] = static_cast<char>('0' + magnitude % 100 / 10);
    fraction[1] = static_cast<char>('0' + magnitude % 10);
    appendNumber(out, f, c->value < 0, {whole, whole_size}, {fraction, after});
    return;
  }
  std::pair<std::string, std::string> parts;
  bool negative;
  if (auto* d = std::get_if<double>(&v)) {
    negative = *d < 0;
    parts = decimalDigits(*d, f.after);
  } else if (auto* c = std::get_if<records::Cents>(&v)) {
    negative = c->value < 0;
    parts = decimalDigits(c->toDouble(), f.after);
  } else {
    throw std::invalid_argument("a text value for a number field");
  }
  appendNumber(out, f, negative, parts.first, parts.second);
}

// Tells whether a number field begins at i, looking up to two characters ahead. A single *, $, +
// or point without the right followers is plain text, so the dollar in "$5" prints as it stands.
bool startsNumberField(std::string_view m, size_t i) {
  const char c = m[i];
  // Past the end this gives a NUL, which matches no mask character, so the mask may end anywhere.
  auto next = [&](size_t k) { return i + k < m.size() ? m[i + k] : '\0'; };
  if (c == '#') return true;
  if (c == '.' && next(1) == '#') return true;
  if (c == '+' && (next(1) == '#' || (next(1) == '.' && next(2) == '#') || (next(1) == '*' && next(2) == '*') ||
                   (next(1) == '$' && next(2) == '$')))
    return true;
  if (c == '*' && next(1) == '*') return true;
  if (c == '$' && next(1) == '$') return true;
  return false;
}

// Parses the numeric field starting at i, leaving i after it.
NumberField parseNumberField(std::string_view m, size_t& i) {
  // Expects startsNumberField to hold at i. Elsewhere it could consume nothing, and the loop in
  // piecesOf would not move on.
  NumberField f;
  if (m[i] == '+') {
    f.leading_plus = true;
    ++i;
  }
  // The longest prefix is tried first, or **$ would be read as ** and its dollar left behind as
  // text.
  if (m.substr(i, 3) == "**$") {
    f.stars = f.dollar = true;
    f.before += 3;
    i += 3;
  } else if (m.substr(i, 2) == "**") {
    f.stars = true;
    f.before += 2;
    i += 2;
  } else if (m.substr(i, 2) == "$$") {
    f.dollar = true;
    f.before += 2;
    i += 2;
  }
  while (i < m.size() && (m[i] == '#' || (m[i] == ',' && !f.point))) {
    if (m[i] == ',') f.comma = true;
    ++f.before;
    ++i;
  }
  if (i < m.size() && m[i] == '.') {
    f.point = true;
    ++i;
    while (i < m.size() && m[i] == '#') {
      ++f.after;
      ++i;
    }
  }
  // A sign right behind the field belongs to it, so ##-## is two fields, the first with a trailing
  // minus. After a leading plus such a sign is left for the next piece.
  if (!f.leading_plus && i < m.size() && m[i] == '+') {
    f.trailing_plus = true;
    ++i;
  } else if (!f.leading_plus && i < m.size() && m[i] == '-') {
    f.trailing_minus = true;
    ++i;
  }
  return f;
}

const std::string& textOf(const UsingValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  throw std::invalid_argument("a number for a text field");
}

// A mask read once into its pieces: runs of characters printed as they stand, and
// fields that each take the next value.
struct Piece {
  enum Kind { Literal, First, Whole, Text, Number } kind;
  std::string literal;  // Literal
  size_t width = 0;     // Text: the field's characters
  NumberField number;   // Number
};

std::vector<Piece> piecesOf(std::string_view mask) {
  std::vector<Piece> pieces;
  auto literal = [&](char c) {
    if (pieces.empty() || pieces.back().kind != Piece::Literal) pieces.push_back({Piece::Literal, {}});
    pieces.back().literal += c;
  };
  for (size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    // Tested before the fields so that the next character loses its special meaning. An underscore
    // at the very end has nothing to act on and prints itself.
    if (c == '_' && i + 1 < mask.size()) {
      literal(mask[i + 1]);
      i += 2;
      continue;
    }
    // A backslash opens a text field only if nothing but blanks lies before the next one;
    // otherwise it is a literal. With the pair at 0 and 3 the width is 3 - 0 + 1 = 4.
    const size_t close = c == '\\' ? mask.find_first_not_of(' ', i + 1) : std::string_view::npos;
    if (c == '!' || c == '&') {
      pieces.push_back({c == '!' ? Piece::First : Piece::Whole, {}});
      ++i;
    } else if (close != std::string_view::npos && mask[close] == '\\') {
      pieces.push_back({Piece::Text, {}, close - i + 1});
      i = close + 1;
    } else if (startsNumberField(mask, i)) {
      // parseNumberField moves i past the field, so there is no step here.
      pieces.push_back({Piece::Number, {}, 0, parseNumberField(mask, i)});
    } else {
      literal(c);
      ++i;
    }
  }
  return pieces;
}

// The reports print with a few fixed masks, line after line: each is read once per
// thread. A program that made masks without end would keep only the first few.
const std::vector<Piece>& parsedMask(std::string_view mask) {
  // A transparent hash lets find take the string_view directly, so looking up a kept mask builds
  // no string.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  thread_local std::unordered_map<std::string, std::vector<Piece>, Hash, std::equal_to<>> kept;
  thread_local std::vector<Piece> one_off;
  if (auto it = kept.find(mask); it != kept.end()) return it->second;
  // A mask over the limit is parsed on each call, and the returned reference holds only until the
  // next such mask on this thread. References into kept stay good, as nothing is erased and growth
  // leaves the elements in place.
  if (kept.size() >= 256) return one_off = piecesOf(mask);
  return kept.emplace(std::string(mask), piecesOf(mask)).first->second;
}

}  // namespace

std::string printUsing(std::string_view mask, const std::vector<UsingValue>& values) {
  const std::vector<Piece>& pieces = parsedMask(mask);
  std::string out;
  out.reserve(mask.size() + 8);
  size_t next_value = 0;
  bool any_field = false;
  for (;;) {
    bool used_field = false;
    for (const Piece& p : pieces) {
      if (p.kind == Piece::Literal) {
        out += p.literal;
        continue;
      }
      if (next_value >= values.size()) return out;
      const UsingValue& v = values[next_value++];
      used_field = any_field = true;
      switch (p.kind) {
        case Piece::First: {
          const std::string& s = textOf(v);
          // An empty text still fills its one column, so what follows stays aligned.
          out += s.empty() ? ' ' : s[0];
          break;
        }
        case Piece::Whole: out += textOf(v); break;
        case Piece::Text: {
          const std::string& s = textOf(v);
          const size_t shown = std::min(p.width, s.size());
          out.append(s, 0, shown);
          out.append(p.width - shown, ' ');
          break;
        }
        default: appendNumber(out, p.number, v); break;
      }
    }
    // A mask without fields uses up no values, so without the used_field test it would repeat
    // forever. Testing after the pass lets literals behind the last field print before the return.
    if (next_value >= values.size() || !used_field || !any_field) return out;
  }
}

std::string printNumber(double value) {
  char buf[64];
  // Sixteen significant digits hide binary noise: 0.1 + 0.2 prints as .3. The sign is left out
  // here and added below, where a blank takes its place for zero and above.
  std::snprintf(buf, sizeof buf, "%.16g", std::fabs(value));
  std::string digits = buf;
  if (digits.rfind("0.", 0) == 0) digits = digits.substr(1);  // ".5", as BASIC prints it
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace frame
