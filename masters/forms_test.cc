/*
 * Holds the form tables against the record layouts, so that a changed length, order or type shows
 * up before a record is packed wrongly. inputColumns gathers where typing starts in each field,
 * and expectRecordTiles walks form and layout side by side. The expected columns are the prompt's
 * column plus its length plus one.
 */
#include "masters/forms.h"

#include <gtest/gtest.h>

#include "records/company_layouts.h"
#include "records/vendor_layout.h"

namespace masters {
namespace {

std::vector<int> inputColumns(const forms::FormDefinition& form) {
  std::vector<int> columns;
  for (const auto& f : form.fields) columns.push_back(f.InputColumn);
  return columns;
}

// The record fields of the form lie where the record layout has them, from `first`
// (the layout's field after the "ONEREC" key of a one-record file).
void expectRecordTiles(const forms::FormDefinition& form, const records::Layout& layout, size_t first, int offset) {
  // Layout positions count from 1; an offset of 6 steps over the "ONEREC" key, so the first field
  // lies at 7.
  int pos = 1 + offset;
  size_t i = first;
  for (int n = form.firstRecordField(); n <= form.count(); ++n, ++i) {
    const records::Field& f = layout.fields[i];
    EXPECT_EQ(pos, f.pos) << f.name;
    EXPECT_EQ(form.field(n).recordWidth(), f.width) << f.name;
    EXPECT_EQ(form.field(n).Type == forms::FieldType::Double, f.enc == records::Enc::Dbl) << f.name;
    // Advances by the width in the record, which for a Double differs from the length on the
    // screen.
    pos += form.field(n).recordWidth();
  }
}

TEST(VendorForm, ColumnsImageAndRecordAsTheVendorFileLaysThemOut) {
  const auto form = vendorForm();
  EXPECT_EQ(form.count(), 17);
  EXPECT_EQ(form.file_group, 1);
  // The image is the action letter and 161 characters of fields. The record drops the letter and
  // packs the ten-character payments amount into 8 bytes: 161 - 10 + 8 = 159.
  EXPECT_EQ(form.imageLength(), 162);
  EXPECT_EQ(form.recordLength(), 159);
  EXPECT_EQ(inputColumns(form),
            (std::vector<int>{55, 36, 36, 36, 36, 36, 36, 36, 38, 43, 49, 51, 36, 42, 36, 36, 36}));
  expectRecordTiles(form, records::kVendorLayout, 0, 0);
  EXPECT_EQ(form.field(vendor_field::kKey).KeyNumber, 0);
  EXPECT_EQ(form.field(vendor_field::kName).KeyNumber, 1);
  EXPECT_EQ(form.field(vendor_field::kType).KeyNumber, 4);
}

TEST(AccountSetupForm, EightRowsOfAccountSubAccountAndTitle) {
  const auto form = accountSetupForm(false);
  EXPECT_EQ(form.count(), 24);
  EXPECT_EQ(form.file_group, 5);
  // Eight rows of 4 + 4 + 15 characters.
  EXPECT_EQ(form.imageLength(), 184);
  std::vector<int> expected;
  for (int k = 0; k < 8; ++k) expected.insert(expected.end(), {29, 36, 51});
  EXPECT_EQ(inputColumns(form), expected);
  expectRecordTiles(form, records::kAccountSetupLayout, 1, 6);
  EXPECT_EQ(form.field(22).Prompt, " W.I.P. Account:       ");
  EXPECT_EQ(form.field(22).Row, 17);
}

TEST(AccountSetupForm, FundLabelsKeepTheInputColumn) {
  const auto form = accountSetupForm(true);
  EXPECT_EQ(form.field(1).Prompt, " Fund Cash Account:      ");
  EXPECT_EQ(form.field(4).Prompt, " Due From/To Account:    ");
  EXPECT_EQ(form.field(7).Prompt, " Not Used in Fund        ");
  EXPECT_EQ(form.field(10).Prompt, " Not Used in Fund        ");
  // The fifth row is the first to keep its label in a single-fund company.
  EXPECT_EQ(form.field(13).Prompt, " A/P Account:          ");
  EXPECT_EQ(inputColumns(form), inputColumns(accountSetupForm(false)));
}

TEST(CompanyForm, ColumnsImageAndRecordAsTheCompanyRecordLaysThemOut) {
  const auto form = companyForm();
  EXPECT_EQ(form.count(), 16);
  EXPECT_EQ(form.file_group, 4);
  EXPECT_EQ(form.imageLength(), 170);
  EXPECT_EQ(inputColumns(form), (std::vector<int>{21, 21, 21, 21, 21, 21, 26, 32, 32, 32, 32, 33, 36, 48, 56, 28}));
  expectRecordTiles(form, records::kCompanyLayout, 1, 6);
}

}  // namespace
}  // namespace masters
