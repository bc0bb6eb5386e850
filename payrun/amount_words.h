#pragma once
// The amount of a check written out in words, as the check's words line carries it.
// Amounts the form cannot hold (below one cent, above 999,999.99) carry the void
// text instead; the blanks the word tables leave between groups stay in the text.

#include <string>

#include "records/money.h"

namespace payrun {

inline constexpr const char* kVoidText = "VOID ***** VOID ***** VOID ***** VOID ***** VOID ***** VOID";
inline constexpr records::Cents kLargestCheck{99999999};

bool isVoidAmount(records::Cents net);
std::string amountInWords(records::Cents net);
// The print column of the words line: a quarter of the free width, at least 1.
int wordsColumn(const std::string& words);

}  // namespace payrun
