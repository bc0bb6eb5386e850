#include "frame/report/print_using.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <functional>
#include <unordered_map>

namespace frame {

namespace {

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
  if (point_at <= 0) {
    digits = std::string(static_cast<size_t>(-point_at + 1), '0') + digits;
    point_at = 1;
  }
  if (static_cast<int>(digits.size()) < point_at + after + 1)
    digits.append(static_cast<size_t>(point_at + after + 1 - static_cast<int>(digits.size())), '0');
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
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++point_at;
    }
  }
  std::string whole = digits.substr(0, static_cast<size_t>(point_at));
  const size_t nonzero = whole.find_first_not_of('0');
  whole = nonzero == std::string::npos ? "" : whole.substr(nonzero);
  return {whole, digits.substr(static_cast<size_t>(point_at))};
}

std::pair<std::string, std::string> centsDigits(records::Cents c, int after) {
  const int64_t magnitude = c.value < 0 ? -c.value : c.value;
  if (after >= 2) {
    std::string whole = magnitude / 100 ? std::to_string(magnitude / 100) : "";
    const int cents = static_cast<int>(magnitude % 100);
    std::string fraction(static_cast<size_t>(after), '0');
    fraction[0] = static_cast<char>('0' + cents / 10);
    fraction[1] = static_cast<char>('0' + cents % 10);
    return {whole, fraction};
  }
  return decimalDigits(c.toDouble(), after);
}

// Appends the number as its field prints it: an overflow's "%", a leading sign,
// the fill, the body (a sign in the field, the dollar, the digits with their
// commas), the point and the fraction, a trailing sign. Written straight into the
// line, since a report formats several amounts a line over every record it lists.
void appendNumber(const NumberField& f, const UsingValue& v, std::string& out) {
  bool negative;
  std::pair<std::string, std::string> parts;
  if (auto* d = std::get_if<double>(&v)) {
    negative = *d < 0;
    parts = decimalDigits(*d, f.after);
  } else if (auto* c = std::get_if<records::Cents>(&v)) {
    negative = c->value < 0;
    parts = centsDigits(*c, f.after);
  } else {
    throw std::invalid_argument("a text value for a number field");
  }
  const auto& [whole, fraction] = parts;
  if (whole.empty() && fraction.find_first_not_of('0') == std::string::npos) negative = false;  // -0.00 prints as 0.00
  const bool sign_in_field = !f.leading_plus && !f.trailing_plus && !f.trailing_minus;
  const bool minus_in_body = negative && sign_in_field;
  const int room = f.before - (f.dollar ? 1 : 0);
  const size_t n = whole.size();
  // A zero before the point when there is a digit position to spare for it.
  const bool zero_before_point = n == 0 && room - (minus_in_body ? 1 : 0) > 0;
  const size_t digits = n == 0 ? (zero_before_point ? 1 : 0) : (f.comma ? n + (n - 1) / 3 : n);
  const size_t body = (minus_in_body ? 1 : 0) + (f.dollar ? 1 : 0) + digits;
  const bool overflow = body > static_cast<size_t>(f.before);
  if (overflow) out += '%';
  if (f.leading_plus) out += negative ? '-' : '+';
  if (!overflow) out.append(static_cast<size_t>(f.before) - body, f.stars ? '*' : ' ');
  if (minus_in_body) out += '-';
  if (f.dollar) out += '$';
  if (zero_before_point) out += '0';
  for (size_t i = 0; i < n; ++i) {
    if (f.comma && i > 0 && (n - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (f.point) {
    out += '.';
    out += fraction;
  }
  if (f.trailing_plus) out += negative ? '-' : '+';
  if (f.trailing_minus) out += negative ? '-' : ' ';
}

bool startsNumberField(std::string_view m, size_t i) {
  const char c = m[i];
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
  NumberField f;
  if (m[i] == '+') {
    f.leading_plus = true;
    ++i;
  }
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

// A mask read once into its pieces: runs of text printed as they stand, and the
// fields. A report prints the same few masks over every record it lists, so each
// is read once a program and kept.
struct MaskPiece {
  enum class Kind { Text, FirstCharacter, WholeText, FixedText, Number } kind;
  std::string text;    // Text: what it prints
  size_t width = 0;    // FixedText: its width
  NumberField number;  // Number: its field
};
using ReadMask = std::vector<MaskPiece>;

ReadMask readMask(std::string_view mask) {
  ReadMask pieces;
  const auto text = [&]() -> std::string& {
    if (pieces.empty() || pieces.back().kind != MaskPiece::Kind::Text) pieces.push_back({MaskPiece::Kind::Text, {}});
    return pieces.back().text;
  };
  for (size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    if (c == '_' && i + 1 < mask.size()) {
      text() += mask[i + 1];
      i += 2;
      continue;
    }
    const size_t close = c == '\\' ? mask.find_first_not_of(' ', i + 1) : std::string_view::npos;
    if (c == '!' || c == '&') {
      pieces.push_back({c == '!' ? MaskPiece::Kind::FirstCharacter : MaskPiece::Kind::WholeText, {}});
      ++i;
    } else if (close != std::string_view::npos && mask[close] == '\\') {
      pieces.push_back({MaskPiece::Kind::FixedText, {}, close - i + 1});
      i = close + 1;
    } else if (startsNumberField(mask, i)) {
      pieces.push_back({MaskPiece::Kind::Number, {}, 0, parseNumberField(mask, i)});
    } else {
      text() += c;
      ++i;
    }
  }
  return pieces;
}

struct MaskHash {
  using is_transparent = void;
  size_t operator()(std::string_view mask) const { return std::hash<std::string_view>{}(mask); }
};

// The programs' masks are a few fixed texts, so what is kept stays small. Each
// thread keeps its own (the PDF printer draws on a thread of its own).
const ReadMask& readOnce(std::string_view mask) {
  thread_local std::unordered_map<std::string, ReadMask, MaskHash, std::equal_to<>> read;
  auto it = read.find(mask);
  if (it == read.end()) it = read.emplace(std::string(mask), readMask(mask)).first;
  return it->second;
}

}  // namespace

std::string printUsing(std::string_view mask, const std::vector<UsingValue>& values) {
  const ReadMask& pieces = readOnce(mask);
  std::string out;
  out.reserve(mask.size() + 16);
  size_t next_value = 0;
  bool any_field = false;
  for (;;) {
    bool used_field = false;
    for (const MaskPiece& piece : pieces) {
      if (piece.kind == MaskPiece::Kind::Text) {
        out += piece.text;
        continue;
      }
      if (next_value >= values.size()) return out;
      const UsingValue& v = values[next_value++];
      used_field = any_field = true;
      switch (piece.kind) {
        case MaskPiece::Kind::FirstCharacter: {
          const std::string& s = textOf(v);
          out += s.empty() ? ' ' : s[0];
          break;
        }
        case MaskPiece::Kind::WholeText:
          out += textOf(v);
          break;
        case MaskPiece::Kind::FixedText: {
          const std::string& s = textOf(v);
          const size_t shown = std::min(piece.width, s.size());
          out.append(s, 0, shown).append(piece.width - shown, ' ');
          break;
        }
        default:
          appendNumber(piece.number, v, out);
      }
    }
    if (next_value >= values.size() || !used_field || !any_field) return out;
  }
}

std::string printNumber(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16g", std::fabs(value));
  std::string digits = buf;
  if (digits.rfind("0.", 0) == 0) digits = digits.substr(1);  // ".5", as BASIC prints it
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace frame
