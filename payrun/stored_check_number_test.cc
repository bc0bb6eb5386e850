/*
 * Stores reals in a blank batch entry and checks what storedCheckNumber reads back, at and around
 * both ends of its range.
 */
#include "payrun/stored_check_number.h"

#include <gtest/gtest.h>

#include "records/work_layouts.h"

namespace payrun {
namespace {

TEST(StoredCheckNumber, WholeNumbersFromZeroTo999999AndNothingElse) {
  constexpr const records::Field& f = records::kBatchEntryLayout.field("BatchCheckNo");
  struct Case {
    double stored;
    std::optional<long> read;
  };
  // -0.4 rounds to 0 and is accepted, while -1 is not; 1e30 is beyond any 64-bit integer.
  const Case cases[] = {{0, 0},       {1, 1},          {1005.4, 1005},       {999999, 999999},
                        {1000000, {}}, {-1, {}},        {-0.4, 0},            {1e30, {}}};
  for (const Case& c : cases) {
    std::string record = records::kBatchEntryLayout.blankRecord();
    records::setReal(record, f, c.stored);
    EXPECT_EQ(storedCheckNumber(record, f), c.read) << c.stored;
  }
}

}  // namespace
}  // namespace payrun
