/*
 * Builds records from JSON with recordFromJson, checks their bytes at fixed offsets, and turns
 * them back with recordToJson to see that nothing is lost. Amounts are compared as whole cents and
 * once as stored bytes, raw bytes through _hex and through text. Refusals are matched against the
 * full FieldError message, so rewording one breaks a case here.
 */
#include "tools/apdata/record_json.h"

#include <gtest/gtest.h>

#include "records/ledger_layouts.h"
#include "records/mbf.h"
#include "records/voucher_layouts.h"

namespace apdata {
namespace {

using Json = nlohmann::ordered_json;

TEST(RecordJson, FieldsGoToTheirPositionsAndComeBack) {
  const Json in = Json::parse(R"({"VendorKey":"00012","VoucherNo":"001230","InvoiceAmount":1234.5,
                                  "DiscountAmount":10,"CheckNo":null,"DueDate":"890801"})");
  const std::string rec = recordFromJson(records::kInvoiceLayout, in);
  ASSERT_EQ(rec.size(), 120u);
  // The first text fields lie end to end: five characters of VendorKey, six of VoucherNo, six of
  // DueDate.
  EXPECT_EQ(rec.substr(0, 17), "00012001230890801");
  EXPECT_EQ(records::readAmount(records::mbfDoubleFrom(rec.substr(27, 8))).value, 123450);
  EXPECT_EQ(records::readAmount(records::mbfDoubleFrom(rec.substr(47, 8))).value, 1000);
  EXPECT_EQ(rec.substr(55, 8), std::string(8, '\0'));  // PartialPayAmount left out: zero
  EXPECT_EQ(rec.substr(64, 6), "      ");              // CheckNo null: blanks
  const Json out = recordToJson(records::kInvoiceLayout, rec, false);
  EXPECT_EQ(out["VoucherNo"], "001230");
  EXPECT_EQ(out["InvoiceAmount"], 1234.5);
  EXPECT_EQ(out["InvoiceNo"], "");
  EXPECT_FALSE(out.contains("_hex"));
  // Loading the output again must give the same bytes, though InvoiceNo comes out as an empty
  // string: empty text is padded back to blanks.
  EXPECT_EQ(recordFromJson(records::kInvoiceLayout, Json::parse(out.dump())), rec);
}

TEST(RecordJson, AmountsInCentsAreStoredAsTheirDecimalValue) {
  const std::string rec = recordFromJson(records::kInvoiceLayout, Json::parse(R"({"InvoiceAmount":0.1})"));
  // 0.1 is 0.8 times 2 to the -3, so the exponent byte, stored last, is 128 - 3 = 7d. The first
  // byte cd comes from rounding 0.1 to 56 bits; widening the 53-bit double would give d0.
  EXPECT_EQ(toHex(rec.substr(27, 8)), "cdcccccccccc4c7d");
}

TEST(RecordJson, HexGivesTheWholeRecordAndEveryByteSurvives) {
  std::string bytes(59, '\0');
  // The values run from 200 to 255 and then wrap to 0, 1 and 2, so high bytes and a zero byte are
  // both covered.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(200 + i);
  const Json out = recordToJson(records::kJournalLayout, bytes, true);
  EXPECT_EQ(fromHex(out["_hex"].get<std::string>()), bytes);
  EXPECT_EQ(recordFromJson(records::kJournalLayout, Json{{"_hex", out["_hex"]}}), bytes);
  Json text_only = out;
  // Without _hex the record has to be built from its separate fields.
  text_only.erase("_hex");
  text_only.erase("JournalAmount");
  Json again = recordToJson(records::kJournalLayout, recordFromJson(records::kJournalLayout, text_only), false);
  EXPECT_EQ(again["JournalDescription"], out["JournalDescription"]);
}

struct Refusal {
  const char* json;
  const char* message;
};

TEST(RecordJson, BadFieldsAreRefusedByName) {
  const Refusal cases[] = {
      {R"({"VoucherNo":"1234567"})", "VoucherNo: is longer than 6 characters"},
      {R"({"VoucherNo":12})", "VoucherNo: must be a string"},
      {R"({"InvoiceAmount":"12.00"})", "InvoiceAmount: must be a number"},
      {R"({"InvoiceAmount":1e40})", "InvoiceAmount: is too large for the field"},
      {R"({"Colour":"red"})", "Colour: is not a field of INVOICE"},
      {R"({"_hex":"00"})", "_hex: must give 120 bytes"},
      {R"({"_hex":"zz"})", "_hex: is not hexadecimal"},
      {R"({"VoucherNo":"€"})", "VoucherNo: has a character that is not a single byte"},
      {R"([1,2])", "(record): must be a JSON object"},
  };
  for (const auto& c : cases) {
    try {
      recordFromJson(records::kInvoiceLayout, Json::parse(c.json));
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const FieldError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  try {
    recordFromJson(records::kCheckBookTransactionLayout, Json::parse(R"({"TranSequence":40000})"));
    ADD_FAILURE();
  } catch (const FieldError& e) {
    EXPECT_EQ(std::string(e.what()), "TranSequence: must be from -32768 to 32767");
  }
}

}  // namespace
}  // namespace apdata
