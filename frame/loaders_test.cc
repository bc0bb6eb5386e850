#include "frame/loaders.h"

#include <gtest/gtest.h>

#include "frame/data_files.h"
#include "frame/exit_status.h"
#include "frame/frame_fixture.h"
#include "records/company_layouts.h"
#include "records/vendor_layout.h"

namespace frame {
namespace {

using testing::FrameFixture;

// Puts `record` into record file `name` of the company directory.
void insertRecord(FrameFixture& f, const std::string& name, std::string record) {
  int st = 0;
  auto db = store::Database::open(f.install().companyDir(), false, st);
  store::Handle h;
  ASSERT_EQ(h.open(*db, name), 0);
  std::string key;
  ASSERT_EQ(h.call(store::Op::Insert, record, key, 0), 0);
}

// The stored bytes of the voucher with key `voucher_no`.
std::string storedVoucher(FrameFixture& f, const std::string& voucher_no) {
  int st = 0;
  auto db = store::Database::open(f.install().companyDir(), false, st);
  store::Handle h;
  EXPECT_EQ(h.open(*db, "INVOICE"), 0);
  std::string data(120, ' '), key = voucher_no;
  EXPECT_EQ(h.call(store::Op::GetEqual, data, key, 0), 0);
  return data;
}

TEST(Loaders, ASavedVoucherHasEveryFieldInItsPlace) {
  FrameFixture f;
  f.createFiles();
  records::Voucher v;
  v.VendorKey = "00100";
  v.VoucherNo = "000120";
  v.DueDate = "891231";
  v.InvoiceNo = "INV-7";
  v.InvoiceAmount = records::Cents(200);
  v.InvoiceDate = "891201";
  v.DiscountDate = "891210";
  v.DiscountAmount = records::Cents(100);
  v.CashAccount = "3";
  v.CheckNo = "000501";
  v.CheckDate = "891215";
  v.PoNumber = "PO-9";
  v.InvoicePosted = "D";
  v.PayStatus = "H";
  v.SplitAmount = records::Cents(50);
  v.PaymentPosted = "P";
  v.PaidToDate = records::Cents(-100);
  v.Recurring = "Y";
  v.PostingStamp = "RUNSTAMP";
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 1, "INVOICE");
    EXPECT_EQ(SaveVoucher(ctx, store::Op::Insert, v), 0);
  }), kExitNormal);
  // Positions 1-120 of the voucher table; amounts as 8-byte reals (2.00, 1.00, 0,
  // 0.50, -1.00: mantissa bytes first, the exponent last).
  const std::string zeros(7, '\0');
  const std::string expected = std::string("00100") + "000120" + "891231" + "INV-7     " + zeros + "\x82" + "891201" +
                               "891210" + zeros + "\x81" + std::string(8, '\0') + "3" + "000501" + "891215" +
                               "PO-9           " + "D" + "H" + zeros + "\x80" + "P" + std::string(6, '\0') + "\x80\x81" +
                               "Y" + "RUNSTAMP" + " ";
  ASSERT_EQ(expected.size(), 120u);
  EXPECT_EQ(storedVoucher(f, "000120"), expected);
}

TEST(Loaders, ACashAccountOutsideOneToFourIsReadAsOne) {
  FrameFixture f;
  f.createFiles();
  struct Case {
    const char* stored;
    const char* read;
  };
  const Case cases[] = {{"1", "1"}, {"4", "4"}, {"0", "1"}, {"5", "1"}, {"9", "1"}, {" ", "1"}, {"A", "1"}};
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 1, "INVOICE");
    int n = 0;
    for (const Case& c : cases) {
      records::Voucher v;
      v.VoucherNo = "00000" + std::to_string(n++);
      v.CashAccount = c.stored;
      ASSERT_EQ(SaveVoucher(ctx, store::Op::Insert, v), 0);
      std::string key = v.VoucherNo;
      records::Voucher read;
      ASSERT_EQ(LoadVoucher(ctx, store::Op::GetEqual, 0, key, read), 0);
      EXPECT_EQ(read.CashAccount, c.read) << "stored \"" << c.stored << '"';
    }
  }), kExitNormal);
}

TEST(Loaders, CashAccountNumbersCarryTheirSubAccount) {
  FrameFixture f;
  f.createFiles();
  using records::kAccountSetupLayout;
  std::string r = kAccountSetupLayout.blankRecord();
  records::setText(r, kAccountSetupLayout.field("RecordKey"), "ONEREC");
  records::setText(r, kAccountSetupLayout.field("AccountNo1"), "1010");
  records::setText(r, kAccountSetupLayout.field("AccountSub1"), "0002");
  records::setText(r, kAccountSetupLayout.field("AccountTitle1"), "OPERATING CASH");
  records::setText(r, kAccountSetupLayout.field("AccountNo2"), "20");  // short numbers are zero-filled
  records::setText(r, kAccountSetupLayout.field("AccountSub4"), "7");
  insertRecord(f, "APACCTS", r);
  CashAccounts c;
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) { c = LoadCashAccountTitles(ctx); }), kExitNormal);
  EXPECT_EQ(c.AccountNumber[1], "10100002");
  EXPECT_EQ(c.AccountNumber[2], "00200000");
  EXPECT_EQ(c.AccountNumber[3], "00000000");
  EXPECT_EQ(c.AccountNumber[4], "00000007");
  EXPECT_EQ(c.CashAccountTitle[1], "OPERATING CASH ");
  EXPECT_EQ(c.CashAccountTitle[0], "UNKNOWN        ");
}

TEST(Loaders, TheVendorsTelephoneIsItsThreeFieldsInARow) {
  std::string rec = records::kVendorLayout.blankRecord();
  records::setText(rec, records::kVendorLayout.field("VendorPhoneArea"), "212");
  records::setText(rec, records::kVendorLayout.field("VendorPhoneExchange"), "555");
  records::setText(rec, records::kVendorLayout.field("VendorPhoneNumber"), "0199");
  records::setAmount(rec, records::kVendorLayout.field("VendorYtdPaid"), records::Cents(150025));
  const VendorValues v = LoadVendor(rec);
  EXPECT_EQ(v.VendorPhone, "2125550199");
  EXPECT_EQ(v.VendorYtdPaid, records::Cents(150025));
}

}  // namespace
}  // namespace frame
