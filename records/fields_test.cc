#include "records/fields.h"

#include <gtest/gtest.h>

#include "records/catalogue.h"
#include "records/mbf.h"
#include "records/vendor_layout.h"
#include "records/voucher_layouts.h"

namespace records {
namespace {

TEST(Fields, EveryFieldKindReadsWhatWasWritten) {
  std::string rec = kInvoiceLayout.blankRecord();
  ASSERT_EQ(rec.size(), 120u);
  const Field& voucher = *kInvoiceLayout.find("VoucherNo");
  const Field& amount = *kInvoiceLayout.find("InvoiceAmount");
  setText(rec, voucher, "1234");
  setAmount(rec, amount, Cents(123456));
  EXPECT_EQ(getText(rec, voucher), "1234  ");
  EXPECT_EQ(rec.substr(5, 6), "1234  ");   // positions 6-11
  EXPECT_EQ(getAmount(rec, amount).value, 123456);
  EXPECT_EQ(rec.substr(27, 8), std::string(reinterpret_cast<const char*>(encodeAmount(Cents(123456)).data()), 8));
  setText(rec, voucher, "12345678");       // too long: cut to the field
  EXPECT_EQ(getText(rec, voucher), "123456");
  EXPECT_EQ(rec.substr(11, 6), "      ");  // the next field is untouched
  EXPECT_EQ(kInvoiceLayout.find("NoSuchField"), nullptr);
  EXPECT_EQ(kInvoiceLayout.find(""), nullptr);  // fillers have no name to find
}

TEST(Fields, IntegersAreTwoBytesLittleEndian) {
  static constexpr Field f{"N", 1, 2, Enc::Int};
  std::string rec(2, '\0');
  for (int16_t v : {int16_t{0}, int16_t{1}, int16_t{255}, int16_t{256}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    setInt(rec, f, v);
    EXPECT_EQ(getInt(rec, f), v);
  }
  setInt(rec, f, 258);
  EXPECT_EQ(rec, std::string("\x02\x01", 2));
  setInt(rec, f, -2);
  EXPECT_EQ(rec, std::string("\xFE\xFF", 2));
}

TEST(Catalogue, EveryKeyLiesInsideItsRecordAndTheNamedKeysAreWhereTheProgramsLookForThem) {
  for (const auto& file : recordFiles()) {
    auto spec = file.fileSpec();
    EXPECT_TRUE(store::keysFitRecord(spec)) << file.name;
    EXPECT_EQ(file.system_file, isSystemFileName(file.name)) << file.name;
  }
  auto vendor = findRecordFile("VENDOR")->fileSpec();
  ASSERT_EQ(vendor.keys.size(), 5u);
  EXPECT_EQ(store::encodeKeys({vendor.keys[0], vendor.keys[1], vendor.keys[4]}), "1.5;6.25d;142.3d");
  auto sfdistr = findRecordFile("SFDISTR")->fileSpec();
  EXPECT_EQ(sfdistr.keys[2].length(), 17);
  EXPECT_EQ(sfdistr.keys[3].length(), 20);
  EXPECT_EQ(findRecordFile("INVOICE")->fileSpec().keys[3].segments[0].position, 65);  // CheckNo
  EXPECT_TRUE(isSystemFileName("MICR"));
  EXPECT_FALSE(isSystemFileName("chkacct"));  // the comparison is exact
  EXPECT_EQ(findRecordFile("PORT"), nullptr);
}

TEST(Catalogue, WorkFilesByName) {
  EXPECT_EQ(findWorkFile("CHKFILE.3")->first_record_layout->name, "BATCH-HEADER");
  EXPECT_EQ(findWorkFile("SFWORK.TMP")->layout->length, 48);
  EXPECT_FALSE(findWorkFile("CHKFILE.5").has_value());
  EXPECT_EQ(batchFileName('2', false), "CHKFILE.2");
  EXPECT_EQ(batchFileName('2', true), "FUNDCHKS");
}

}  // namespace
}  // namespace records
