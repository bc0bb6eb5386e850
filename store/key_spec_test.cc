// A key of two segments, compared in place against a record: what a read checks
// the index's key against before taking the record.

#include "store/key_spec.h"

#include <gtest/gtest.h>

namespace store {
namespace {

// Bytes 5-6, then bytes 1-3, of a record of 8 bytes.
const KeySpec kTwoSegments{{{5, 2}, {1, 3}}, true};
constexpr std::string_view kRecord = "ABC-xy..";

TEST(KeySpecMatches, OnlyTheWholeKeyOfTheRecordMatches) {
  const struct {
    std::string_view key;
    bool matches;
  } cases[] = {
      {"xyABC", true},
      {"xyABD", false},   // the second segment differs in its last byte
      {"xzABC", false},   // the first segment differs
      {"xyAB", false},    // one byte short
      {"xyABCx", false},  // one byte over
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kTwoSegments.matches(c.key, kRecord), c.matches) << c.key;
}

TEST(KeySpecExtractInto, ReplacesWhatTheBufferHeld) {
  std::string key = "a key buffer longer than any key of the file";
  kTwoSegments.extractInto(kRecord, key);
  EXPECT_EQ(key, "xyABC");
  kTwoSegments.extractInto("ZZZ-qq..", key);
  EXPECT_EQ(key, "qqZZZ");
  EXPECT_EQ(kTwoSegments.extract(kRecord), "xyABC");
}

}  // namespace
}  // namespace store
