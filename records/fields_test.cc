/*
 * Writes record fields and reads them back, comparing stored bytes as well as values, then checks
 * the catalogue of record and work files. The field tests work on a string already sized to the
 * record, and the offsets given to substr are zero-based, one less than a field's position. The
 * catalogue tests hold key positions, key lengths and file names as literals, so a moved field or
 * changed key has to be changed here too.
 */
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
  // The amount starts at position 28, hence offset 27, and its eight bytes must be exactly those
  // encodeAmount gives.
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
  // 255 and 256 lie on either side of the carry into the second byte; -1 and the two limits show
  // that the sign survives.
  for (int16_t v : {int16_t{0}, int16_t{1}, int16_t{255}, int16_t{256}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    setInt(rec, f, v);
    EXPECT_EQ(getInt(rec, f), v);
  }
  // 258 is 1 * 256 + 2, so 02 is stored before 01; -2 is FFFE in two's complement and is stored as
  // FE FF.
  setInt(rec, f, 258);
  EXPECT_EQ(rec, std::string("\x02\x01", 2));
  setInt(rec, f, -2);
  EXPECT_EQ(rec, std::string("\xFE\xFF", 2));
}

TEST(Fields, StoredRealsBecomeWholeNumbersOnlyWithinRange) {
  static constexpr Field sgl{"BatchCheckNo", 1, 4, Enc::Sgl};
  static constexpr Field dbl{"Amount", 1, 8, Enc::Dbl};
  static constexpr Field text{"Name", 1, 4, Enc::Text};
  // All three fields start at position 1 of this one buffer, so each write replaces what the case
  // before it left.
  std::string rec(8, '\0');
  struct Case {
    double stored;
    int64_t whole;
  };
  // A single holds 2.5 and -2.5 exactly, so both are true ties and must move away from zero.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{123456, 123456}, Case{2.5, 3}, Case{-2.5, -3}, Case{-7, -7}}) {
    setReal(rec, sgl, c.stored);
    EXPECT_EQ(getWholeNumber(rec, sgl), c.whole) << c.stored;
  }
  setReal(rec, sgl, 1e30);  // a 4-byte real holds it, a 64-bit integer does not
  EXPECT_THROW(getWholeNumber(rec, sgl), MbfRangeError);
  EXPECT_THROW(getAmount(rec, sgl), MbfRangeError);
  setReal(rec, dbl, -1e37);
  EXPECT_THROW(getWholeNumber(rec, dbl), MbfRangeError);
  // Text is refused for its encoding, whatever the bytes, and with a different exception from a
  // number out of range.
  EXPECT_THROW(getWholeNumber(rec, text), std::invalid_argument);
  // The nearest single is 12944671 / 2^20, slightly above 12.345, so about 1234.50003 cents
  // becomes 1235.
  setReal(rec, sgl, 12.345);  // as an amount the single rounds to cents
  EXPECT_EQ(getAmount(rec, sgl).value, 1235);
}

TEST(Catalogue, EveryKeyLiesInsideItsRecordAndTheNamedKeysAreWhereTheProgramsLookForThem) {
  for (const auto& file : recordFiles()) {
    auto spec = file.fileSpec();
    EXPECT_TRUE(store::keysFitRecord(spec)) << file.name;
    EXPECT_EQ(file.system_file, isSystemFileName(file.name)) << file.name;
  }
  auto vendor = findRecordFile("VENDOR")->fileSpec();
  ASSERT_EQ(vendor.keys.size(), 5u);
  // Each key is written as position.length, so 6.25 covers 25 bytes from position 6.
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
