#include "tools/apdata/json_line.h"

#include <gtest/gtest.h>

#include "records/voucher_layouts.h"
#include "tools/apdata/commands.h"

namespace apdata {
namespace {

// What a line gives: its record, or the message it is refused with.
template <typename Read>
std::string outcome(Read read) {
  try {
    return "record " + toHex(read());
  } catch (const FieldError& e) {
    return std::string("field refused: ") + e.what();
  } catch (const CommandError& e) {
    return std::string("line refused: ") + e.what();
  }
}

// The load reads its lines from the parser's events; each line must give what the
// parsed object gives, whatever the line before it held (one reader reads them all).
TEST(JsonRecordReader, EveryLineGivesTheRecordOrTheRefusalOfItsParsedObject) {
  const records::Layout& layout = records::kInvoiceLayout;
  const std::string dumped =
      recordToJson(layout, recordFromJson(layout, nlohmann::ordered_json::parse(
                                                      R"({"VendorKey":"00012","VoucherNo":"001230","InvoiceAmount":1234.5,
                                                          "InvoiceNo":"N\u00c9","PaidToDate":-3})")),
                   false)
          .dump();
  const std::string lines[] = {
      "[3,{\"VendorKey\":\"00001\"}]",
      dumped,
      R"({"InvoiceAmount":10,"VendorKey":"00001","DueDate":"890731"})",
      R"({"VoucherNo":"000010","VendorKey":"00001","VoucherNo":"000020"})",
      R"({"InvoiceAmount":"x","VendorKey":"00001","InvoiceAmount":5})",
      R"({"VendorKey":{"VoucherNo":"000010"},"DueDate":"890101"})",
      R"({"DueDate":"890101","InvoiceAmount":[1,{"VendorKey":2}]})",
      R"({"CheckNo":null,"PayStatus":true})",
      R"({"CheckNo":null,"VoucherNo":"000030"})",
      R"({"InvoiceAmount":18446744073709551615})",
      R"({"InvoiceAmount":-9223372036854775809,"DiscountAmount":0.1})",
      R"({"InvoiceAmount":1e400})",
      R"({"Colour":"red","Colour":"blue"})",
      R"({"Colour":1,"_hex":"00"})",
      "{\"_hex\":\"" + std::string(240, '4') + "\"}",
      "{\"_hex\":\"" + std::string(240, '4') + "\",\"_hex\":\"zz\"}",
      R"({"_hex":12})",
      R"({"VoucherNo":"€"})",
      R"({"VendorKey":"00002",)",
      R"({"VendorKey":"00002"} {})",
      "[1,2]",
      "5",
      R"("text")",
      "{}",
  };
  JsonRecordReader reader(layout);
  int number = 0;
  for (const std::string& line : lines) {
    ++number;
    const std::string parsed = outcome([&] { return recordFromJson(layout, parseJsonLine(line, number)); });
    EXPECT_EQ(outcome([&] { return reader.read(line, number); }), parsed) << line;
  }
  // The name given twice keeps its last value.
  EXPECT_EQ(reader.read(lines[3], 4).substr(5, 6), "000020");
}

}  // namespace
}  // namespace apdata
