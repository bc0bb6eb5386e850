/*
 * Tests the loaders against real record files in a temporary installation, and the vendor loader
 * on a bare record. Most tests create the files, run a dialogue under the fixture with an empty
 * key script, and compare what was stored with what comes back. Records that SaveVoucher could not
 * produce, such as an amount too large to hold, are built as raw bytes and then inserted or put
 * straight into the record buffer. Inside a dialogue a failed ASSERT leaves only the lambda, so
 * the checks on the exit status and on the results after the run still take place.
 */
#include "frame/loaders.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "frame/data_files.h"
#include "frame/exit_status.h"
#include "frame/frame_fixture.h"
#include "records/company_layouts.h"
#include "records/mbf.h"
#include "records/voucher_layouts.h"
#include "records/vendor_layout.h"

namespace frame {
namespace {

using testing::FrameFixture;

// Puts `record` into record file `name` of the company directory.
void insertRecord(FrameFixture& f, const std::string& name, std::string record) {
  // Opens the store on its own, outside any program context, so the record is in place before the
  // dialogue under test starts. A failed ASSERT here ends this helper only, not the test that
  // called it.
  auto db = f.openStore(f.install().companyDir());
  store::Handle h;
  ASSERT_EQ(h.open(*db, name), 0);
  // The key is left empty: the tests later find the record by the key fields within its own bytes.
  std::string key;
  ASSERT_EQ(h.call(store::Op::Insert, record, key, 0), 0);
}

// The stored bytes of the voucher with key `voucher_no`.
std::string storedVoucher(FrameFixture& f, const std::string& voucher_no) {
  // Reads past the loaders, so that an error made alike in writing and reading cannot hide itself.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  auto db = f.openStore(f.install().companyDir());
  store::Handle h;
  EXPECT_EQ(h.open(*db, "INVOICE"), 0);
  std::string data(120, ' '), key = voucher_no;
  EXPECT_EQ(h.call(store::Op::GetEqual, data, key, 0), 0);
  return data;
}

// Nearly every field gets a value of its own, so two fields written in each other's place show up
// in the comparison. PartialPayAmount is left unset to show that a zero amount is stored as eight
// zero bytes.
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
  // The exponent byte is 128 plus the power of two over a mantissa from 0.5 up to 1: 2.00 is 0.5
  // times 2 squared, hence 82 hex. The minus sign of -1.00 is the top bit of the byte before the
  // exponent. Each hex escape is a literal of its own, since digits following it in the same
  // literal would be read as part of the escape.
  const std::string expected = std::string("00100") + "000120" + "891231" + "INV-7     " + zeros + "\x82" + "891201" +
                               "891210" + zeros + "\x81" + std::string(8, '\0') + "3" + "000501" + "891215" +
                               "PO-9           " + "D" + "H" + zeros + "\x80" + "P" + std::string(6, '\0') + "\x80\x81" +
                               "Y" + "RUNSTAMP" + " ";
  // Checks the expected text itself first, so that a miscounted piece is not mistaken for a fault
  // in the saving.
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
  // "0" and "5" lie just outside the range and "1" and "4" on its edges; the blank and the letter
  // show that the test is on characters, not on a number.
  const Case cases[] = {{"1", "1"}, {"4", "4"}, {"0", "1"}, {"5", "1"}, {"9", "1"}, {" ", "1"}, {"A", "1"}};
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 1, "INVOICE");
    int n = 0;
    for (const Case& c : cases) {
      records::Voucher v;
      // Seven cases give the keys "000000" to "000006"; more than ten would make the number seven
      // characters long.
      v.VoucherNo = "00000" + std::to_string(n++);
      v.CashAccount = c.stored;
      // The save writes the account as given, so the correction seen below comes from the load
      // alone.
      ASSERT_EQ(SaveVoucher(ctx, store::Op::Insert, v), 0);
      std::string key = v.VoucherNo;
      records::Voucher read;
      ASSERT_EQ(LoadVoucher(ctx, store::Op::GetEqual, 0, key, read), 0);
      EXPECT_EQ(read.CashAccount, c.read) << "stored \"" << c.stored << '"';
    }
  }), kExitNormal);
}

// A stored invoice amount beyond what an amount holds (1e30) and a due date in month
// 13: the naming form reads the rest of the voucher and says which fields are
// damaged; the plain form still ends the read, as the programs that write rely on.
TEST(Loaders, ADamagedVoucherIsReadWithItsDamagedFieldsNamed) {
  FrameFixture f;
  f.createFiles();
  using records::kInvoiceLayout;
  // Built field by field rather than saved from a Voucher, whose amounts cannot hold 1e30.
  std::string r = kInvoiceLayout.blankRecord();
  records::setText(r, kInvoiceLayout.field("VendorKey"), "00100");
  records::setText(r, kInvoiceLayout.field("VoucherNo"), "000030");
  records::setText(r, kInvoiceLayout.field("DueDate"), "891315");
  records::setText(r, kInvoiceLayout.field("InvoiceDate"), "891201");
  records::setText(r, kInvoiceLayout.field("DiscountDate"), "000000");
  records::setText(r, kInvoiceLayout.field("CheckDate"), "000000");
  const records::MbfDouble huge = records::encodeMbfDouble(1e30);
  // Field positions count from 1 and string offsets from 0, hence the - 1. The eight encoded bytes
  // go in as they are, without the range check of an amount.
  r.replace(static_cast<size_t>(kInvoiceLayout.field("InvoiceAmount").pos - 1), 8,
            std::string(huge.begin(), huge.end()));
  records::setAmount(r, kInvoiceLayout.field("PaidToDate"), records::Cents(2500));
  insertRecord(f, "INVOICE", r);
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 1, "INVOICE");
    std::string key = "000030";
    records::Voucher v;
    VoucherDamage damage;
    // A leftover entry, to show that the load clears the list before adding to it.
    damage.fields = {"left from an earlier read"};
    ASSERT_EQ(LoadVoucher(ctx, store::Op::GetEqual, 0, key, v, 1, damage), 0);
    // The amount comes before the date because the decoding names amounts first and the dates are
    // looked at afterwards.
    EXPECT_EQ(damage.fields, (std::vector<std::string>{"InvoiceAmount", "DueDate"}));
    EXPECT_EQ(damage.named(), "InvoiceAmount, DueDate");
    EXPECT_EQ(v.VoucherNo, "000030");
    // An unreadable amount comes back as 0, which a caller can tell from a real zero only through
    // `damage`.
    EXPECT_EQ(v.InvoiceAmount, records::Cents(0));
    EXPECT_EQ(v.PaidToDate, records::Cents(2500));
    // Set again because the load takes the key by reference and may have changed it.
    key = "000030";
    // Caught here, within the dialogue, so the run still ends with the normal exit status.
    EXPECT_THROW(std::ignore = LoadVoucher(ctx, store::Op::GetEqual, 0, key, v, 1), records::MbfRangeError);
  }), kExitNormal);
}

// Dates the voucher entry leaves that are still days, and dates that are not.
TEST(Loaders, OnlyADateThatIsNoDayIsDamaged) {
  FrameFixture f;
  f.createFiles();
  struct Case {
    const char* stored;
    bool damaged;
  };
  // Covers both sides of each limit: months 13 and 00, days 32 and 00. "8912 5" passes because the
  // tens of the day may be blank, and "89 105" because the load turns it into "890105" before it
  // is judged. "8912" has no day at all.
  const Case cases[] = {{"891231", false}, {"000000", false}, {"      ", false}, {"8912 5", false},
                        {"89 105", false},  {"891301", true},  {"890001", true},  {"891232", true},
                        {"891200", true},   {"89AB01", true},  {"8912", true}};
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
    OpenRecordFile(ctx, 1, "INVOICE");
    int n = 0;
    for (const Case& c : cases) {
      records::Voucher v;
      // Counting from 10 keeps the eleven keys, "000110" to "000120", at six characters.
      v.VoucherNo = "0001" + std::to_string(10 + n++);
      v.DueDate = "891231";
      v.InvoiceDate = "891201";
      v.DiscountDate = "000000";
      // The other three dates are sound, so CheckDate is the only field that can be named.
      v.CheckDate = c.stored;
      ASSERT_EQ(SaveVoucher(ctx, store::Op::Insert, v), 0);
      std::string key = v.VoucherNo;
      records::Voucher read;
      VoucherDamage damage;
      ASSERT_EQ(LoadVoucher(ctx, store::Op::GetEqual, 0, key, read, 1, damage), 0);
      EXPECT_EQ(damage.any(), c.damaged) << "stored \"" << c.stored << '"';
      EXPECT_EQ(damage.named(), c.damaged ? "CheckDate" : "");
    }
  }), kExitNormal);
}

// A single-fund company keeps its vouchers in SFINV but its history (and the
// INVOICE that GLPOST and DISTRPT read) in the multi-fund layout: each file is read
// and written in its own layout whatever the company.
TEST(Loaders, EachVoucherFileIsReadInItsOwnLayoutInASingleFundCompany) {
  // The company is single-fund in all three cases, as the dialogue asserts, so only the file's
  // name can account for the different layouts.
  FrameFixture f("FUND1");
  f.createFiles();
  struct Case {
    const char* file;
    size_t length;
    bool single_fund_layout;
  };
  const Case cases[] = {{"APHIST", 120, false}, {"INVOICE", 120, false}, {"SFINV", 136, true}};
  // Each file is opened under a different number, 1 to 3, which also shows that the load and the
  // save use the number they are given rather than the default of 1.
  int file_number = 1;
  for (const Case& c : cases) {
    records::Voucher v;
    v.VendorKey = "00100";
    v.VoucherNo = "000120";
    v.InvoiceAmount = records::Cents(12345);
    v.PaidToDate = records::Cents(-100);
    v.InvoiceDate = "890615";
    v.CashAccount = "2";
    v.Recurring = "S";
    // The posting stamp is carried by the 120-byte layout and the description by the 136-byte one.
    // Each is set only where it can be stored, so the comparisons after the reading hold for both.
    v.PostingStamp = c.single_fund_layout ? "" : "RUNSTAMP";
    v.VoucherDescription = c.single_fund_layout ? "RENT FOR JULY" : "";
    const std::string stored = records::writeVoucher(v, c.single_fund_layout);
    ASSERT_EQ(stored.size(), c.length);
    insertRecord(f, c.file, stored);
    // Declared outside the dialogue so that its values can be checked once the run has ended.
    records::Voucher read;
    ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
      ASSERT_TRUE(ctx.SingleFund);
      OpenRecordFile(ctx, file_number, c.file);
      std::string key = "000120";
      ASSERT_EQ(LoadVoucher(ctx, store::Op::GetEqual, 0, key, read, file_number), 0);
      read.InvoiceNo = "REWRITTEN";
      ASSERT_EQ(SaveVoucher(ctx, store::Op::Update, read, file_number), 0);
    }), kExitNormal) << c.file;
    EXPECT_EQ(read.InvoiceAmount, records::Cents(12345)) << c.file;
    EXPECT_EQ(read.PaidToDate, records::Cents(-100)) << c.file;
    EXPECT_EQ(read.Recurring, "S") << c.file;
    EXPECT_EQ(read.PostingStamp, c.single_fund_layout ? "" : "RUNSTAMP") << c.file;
    // The description comes back padded to its field: 13 characters of text and 12 blanks make 25.
    EXPECT_EQ(read.VoucherDescription, c.single_fund_layout ? std::string("RENT FOR JULY") + std::string(12, ' ') : "") << c.file;
    // The rewrite keeps the file's layout: only the invoice number changed.
    v.InvoiceNo = "REWRITTEN";
    auto db = f.openStore(f.install().companyDir());
    store::Handle h;
    ASSERT_EQ(h.open(*db, c.file), 0);
    std::string data(c.length, ' '), key = "000120";
    ASSERT_EQ(h.call(store::Op::GetEqual, data, key, 0), 0);
    // Compares the whole record: had the update used the other layout, the fields behind the first
    // difference would have moved.
    EXPECT_EQ(data, records::writeVoucher(v, c.single_fund_layout)) << c.file;
    ++file_number;
  }
}

// A walk that passes over settled vouchers undecoded must pass over exactly those
// the decoding finds sound and all paid: a damaged one is decoded to be named.
TEST(Loaders, OnlyASoundVoucherAllPaidIsSettled) {
  // Each case starts from a settled voucher and alters one thing, so a wrong answer points at that
  // one field. StoredVoucherSettled is then held against the full decoding, which must reach the
  // same verdict.
  FrameFixture f("FUND1");
  f.createFiles();
  struct Case {
    const char* what;
    const char* file;
    std::function<void(records::Voucher&)> change;
    const char* damaged_field;  // stored beyond reading, or nullptr
    bool settled;
  };
  // Makes a change that sets one date, chosen by pointer to member; the result copies the pointer
  // and the text's address, so it stays usable after this call.
  const auto date = [](std::string records::Voucher::*field, const char* stored) {
    return [=](records::Voucher& v) { v.*field = stored; };
  };
  const auto nothing = [](records::Voucher&) {};
  const Case cases[] = {
      {"all paid", "INVOICE", nothing, nullptr, true},
      {"all paid, single fund", "SFINV", nothing, nullptr, true},
      {"part paid", "INVOICE", [](records::Voucher& v) { v.PaidToDate = records::Cents(4000); }, nullptr, false},
      {"unpaid, single fund", "SFINV", [](records::Voucher& v) { v.PaidToDate = records::Cents(0); }, nullptr, false},
      {"blank in the tens of the day", "INVOICE", date(&records::Voucher::InvoiceDate, "8912 5"), nullptr, true},
      {"blank month tens, fixed on reading", "INVOICE", date(&records::Voucher::DiscountDate, "89 105"), nullptr, true},
      {"no check date", "INVOICE", date(&records::Voucher::CheckDate, "      "), nullptr, true},
      {"due date no day", "INVOICE", date(&records::Voucher::DueDate, "891301"), nullptr, false},
      {"invoice date no day", "SFINV", date(&records::Voucher::InvoiceDate, "891232"), nullptr, false},
      {"discount date no day", "INVOICE", date(&records::Voucher::DiscountDate, "890001"), nullptr, false},
      {"check date not digits", "INVOICE", date(&records::Voucher::CheckDate, "89AB01"), nullptr, false},
      {"discount beyond reading", "INVOICE", nothing, "DiscountAmount", false},
      {"partial payment beyond reading", "SFINV", nothing, "PartialPayAmount", false},
      {"split amount beyond reading", "INVOICE", nothing, "SplitAmount", false},
      {"paid to date beyond reading", "INVOICE", nothing, "PaidToDate", false},
  };
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) {
    // Both files are open at once because the layout is chosen by the name of the file under the
    // number, even though no record is read from either.
    OpenRecordFile(ctx, 1, "INVOICE");
    OpenRecordFile(ctx, 2, "SFINV");
    for (const Case& c : cases) {
      records::Voucher v;
      v.VoucherNo = "000120";
      // Equal amounts make the voucher paid in full; a case then changes it before the record is
      // written.
      v.InvoiceAmount = v.PaidToDate = records::Cents(12345);
      v.DueDate = v.InvoiceDate = v.CheckDate = "891201";
      v.DiscountDate = "000000";
      c.change(v);
      const bool single_fund = std::string(c.file) == "SFINV";
      std::string stored = records::writeVoucher(v, single_fund);
      if (c.damaged_field) {
        const records::Layout& l = single_fund ? records::kSingleFundVoucherLayout : records::kInvoiceLayout;
        const records::MbfDouble huge = records::encodeMbfDouble(1e30);
        // Done after writing, over the finished bytes, since a Voucher cannot carry such an
        // amount. The layout matters here because the position is looked up in the one the record
        // was written in.
        stored.replace(static_cast<size_t>(l.find(c.damaged_field)->pos - 1), 8, std::string(huge.begin(), huge.end()));
      }
      const int file_number = single_fund ? 2 : 1;
      // Stands in for a read: the functions under test look only at the buffer and the file's
      // name.
      ctx.file(file_number).RecordBuffer = stored;
      EXPECT_EQ(StoredVoucherSettled(ctx, file_number), c.settled) << c.what;
      // And as the decoding finds it.
      records::Voucher read;
      VoucherDamage damage;
      DecodeVoucher(ctx, file_number, read, damage);
      // The damage has to be tested as well as the amounts: an unreadable discount leaves invoice
      // and paid amounts equal, yet the voucher must not pass as settled.
      EXPECT_EQ(!damage.any() && read.InvoiceAmount == read.PaidToDate, c.settled) << c.what;
    }
  }), kExitNormal);
}

TEST(Loaders, CashAccountNumbersCarryTheirSubAccount) {
  FrameFixture f;
  f.createFiles();
  using records::kAccountSetupLayout;
  std::string r = kAccountSetupLayout.blankRecord();
  // The loader finds the record by this key and does not test the status, so a wrong key would
  // show only as blank titles and zero account numbers.
  records::setText(r, kAccountSetupLayout.field("RecordKey"), "ONEREC");
  records::setText(r, kAccountSetupLayout.field("AccountNo1"), "1010");
  records::setText(r, kAccountSetupLayout.field("AccountSub1"), "0002");
  records::setText(r, kAccountSetupLayout.field("AccountTitle1"), "OPERATING CASH");
  records::setText(r, kAccountSetupLayout.field("AccountNo2"), "20");  // short numbers are zero-filled
  // Account 4 has only a sub-account and account 3 neither part, so blanks are seen to fill up to
  // zeros in either half.
  records::setText(r, kAccountSetupLayout.field("AccountSub4"), "7");
  insertRecord(f, "APACCTS", r);
  CashAccounts c;
  ASSERT_EQ(f.run("", [&](ProgramContext& ctx) { c = LoadCashAccountTitles(ctx); }), kExitNormal);
  EXPECT_EQ(c.AccountNumber[1], "10100002");
  EXPECT_EQ(c.AccountNumber[2], "00200000");
  EXPECT_EQ(c.AccountNumber[3], "00000000");
  EXPECT_EQ(c.AccountNumber[4], "00000007");
  // The title keeps its stored width of 15, the same as that of "UNKNOWN" with its blanks in entry
  // 0.
  EXPECT_EQ(c.CashAccountTitle[1], "OPERATING CASH ");
  EXPECT_EQ(c.CashAccountTitle[0], "UNKNOWN        ");
}

// Needs no fixture, as LoadVendor reads nothing but the record it is given. The amount, 1500.25 in
// cents, goes through the stored real and must come back exact.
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
