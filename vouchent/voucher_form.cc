/*
 * Builds the field table and labels of the voucher form for either kind of company. voucherForm
 * puts the header fields first and then appends the block's fields row by row; this order gives
 * each field its number, which the field constants and the screen's row and column arithmetic rely
 * on. blockColumns gives the same columns to the form and to the screen's own printing.
 */
#include "vouchent/voucher_form.h"

#include <vector>

namespace vouchent {

namespace {

using forms::FieldSpec;
using forms::kNoKey;
constexpr forms::FieldType kText = forms::FieldType::Text, kDouble = forms::FieldType::Double;

// Fields 2 to 15; field 1 is the action field. The left column's fields start at
// column 23, the right column's at 61.
const FieldSpec kHeaderFields[] = {
    // Prompt                 Row Column Length Type   Key
    {" Voucher No:       ",  4,  3,  6, kText, 0},
    {" Vendor Key:       ",  5,  3,  5, kText, 1},
    {" Invoice No:       ",  6,  3, 10, kText, kNoKey},
    {" Invoice Date:     ",  6, 41,  6, kText, kNoKey},
    {" Invoice Amount:   ",  7,  3, 10, kDouble, kNoKey},
    {" Due Date:         ",  7, 41,  6, kText, kNoKey},
    {" Discount Date:    ",  8,  3,  6, kText, kNoKey},
    {" Discount Amount:  ",  8, 41, 10, kDouble, kNoKey},
    {" Cash Account:     ",  9,  3,  1, kText, kNoKey},
    {" PO Number:        ",  9, 41, 15, kText, kNoKey},
    {" Description:      ", 10,  3, 25, kText, kNoKey},
    {" Recurring Code:   ", 11,  3,  1, kText, kNoKey},
    {" Pay Status (S/H): ", 11, 41,  1, kText, kNoKey},
    {" Partial Payment:  ", 12, 41, 10, kDouble, kNoKey},
};

// In the order of BlockColumns: a normal row has its account at column 10, sub-account at 18,
// amount at 25 and title at 37.
constexpr BlockColumns kNormalColumns{3, 0, 10, 18, 25, 37};
constexpr BlockColumns kSingleFundColumns{4, 10, 19, 27, 33, 45};

}  // namespace

const BlockColumns& blockColumns(bool single_fund) { return single_fund ? kSingleFundColumns : kNormalColumns; }

forms::FormDefinition voucherForm(bool single_fund) {
  const BlockColumns& c = blockColumns(single_fund);
  std::vector<FieldSpec> fields(std::begin(kHeaderFields), std::end(kHeaderFields));
  // A block field has no prompt: its column is the one before its first character.
  for (int r = 0; r < kRows; ++r) {
    const int row = kFirstLineRow + r;
    // The company field comes first, so a single-fund row takes four field numbers: its second row
    // starts at field 20, a normal form's at 19.
    if (c.company) fields.push_back({"", row, c.company - 1, 6, kText, kNoKey});
    fields.push_back({"", row, c.account - 1, 4, kText, kNoKey});
    fields.push_back({"", row, c.sub - 1, 4, kText, kNoKey});
    fields.push_back({"", row, c.amount - 1, 10, kDouble, kNoKey});
  }
  std::vector<forms::FormLabel> labels = {{"Line", kFirstLineRow - 1, 3}};
  if (c.company) labels.push_back({"Prop/Co", kFirstLineRow - 1, c.company});
  labels.push_back({"Account", kFirstLineRow - 1, c.account});
  labels.push_back({"Sub", kFirstLineRow - 1, c.sub});
  labels.push_back({"Amount", kFirstLineRow - 1, c.amount});
  labels.push_back({"Account Title", kFirstLineRow - 1, c.title});
  labels.push_back({"Total of lines:", kTotalsRow, 4});
  labels.push_back({"Still to distribute:", kTotalsRow, 42});
  // The last argument is 15 + 6 * 4 = 39, the field count of the single-fund form; a normal form
  // has 15 + 6 * 3 = 33.
  return forms::loadForm(forms::FormKind::Keyed, 3, fields, std::move(labels), field::kFirstLineField - 1 + kRows * 4);
}

}  // namespace vouchent
