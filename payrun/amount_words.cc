#include "payrun/amount_words.h"

#include <array>
#include <cstdlib>

namespace payrun {

namespace {

constexpr std::array<const char*, 20> kUnits = {
    "",        "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",    "SIX",
    "SEVEN",   "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
    "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
constexpr std::array<const char*, 10> kTens = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                               "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// One group of three digits: hundreds, then tens and units. A multiple of ten keeps
// its trailing blank, which is why "TWENTY  THOUSAND" has two.
std::string group(int hundreds, int tens, int units) {
  std::string text;
  if (hundreds != 0) text += std::string(kUnits[hundreds]) + " HUNDRED ";
  if (tens == 0 && units == 0) return text;
  if (tens == 1) return text + kUnits[units + 10];
  const char* separator = tens >= 2 && units > 0 ? "-" : tens == 0 ? "" : " ";
  return text + kTens[tens] + separator + kUnits[units];
}

}  // namespace

bool isVoidAmount(records::Cents net) { return net.value < 1 || net > kLargestCheck; }

std::string amountInWords(records::Cents net) {
  if (isVoidAmount(net)) return kVoidText;
  const long dollars = static_cast<long>(net.value / 100);
  const int cents = static_cast<int>(net.value % 100);
  std::string text;
  if (dollars == 0) {
    text = "ONLY";
  } else {
    int d[6];
    long rest = dollars;
    for (int i = 5; i >= 0; --i, rest /= 10) d[i] = static_cast<int>(rest % 10);
    text = group(d[0], d[1], d[2]);
    if (!text.empty()) text += " THOUSAND ";
    text += group(d[3], d[4], d[5]);
  }
  if (cents == 0) return text + " AND NO/100 DOLLARS";
  // The cents as a plain number prints with a leading blank: 5 cents reads " 5".
  const std::string number = " " + std::to_string(cents);
  return text + " AND " + number.substr(number.size() - 2) + "/100 DOLLARS";
}

int wordsColumn(const std::string& words) {
  const int n = static_cast<int>(words.size());
  const int column = (std::abs(80 - n) / 2) / 2;
  return column < 1 ? 1 : column;
}

}  // namespace payrun
