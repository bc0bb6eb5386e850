#include "masters/vendor_screen.h"

#include <optional>
#include <string>
#include <utility>

#include "forms/form.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/keyboard.h"
#include "frame/loaders.h"
#include "frame/screen_text.h"
#include "masters/chart_of_accounts.h"
#include "masters/field_checks.h"
#include "masters/forms.h"
#include "records/numbers.h"

namespace masters {

namespace {

using store::Op;
namespace key = frame::key;
namespace st = store::status;
namespace vf = vendor_field;

constexpr uint8_t kF3 = key::kF1 + 2, kF4 = key::kF1 + 3;
// The company's own voucher file must be there; the other one may be missing, which
// the call policy allows on file number 5.
constexpr int kVendorFile = 1, kOwnVoucherFile = 2, kChartFile = 3, kOtherVoucherFile = 5;
constexpr int kVendorRecordLength = 159;
// The record manager refuses to change a key that may not be modified.
constexpr int kKeyNotModifiable = 10;

const char* const kInvalidAction = "Invalid Action";
const char* const kRetrieveFirst = "You must first retrieve a record before stepping to another record.";
const char* const kNotAdded = "That record has not yet been added this file.";
const char* const kCannotDelete = "This vendor still has vouchers on file: it cannot be deleted.";
const char* const kKeepsItsKey = "This vendor still has vouchers on file: its key cannot change.";

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string untilLastNonBlank(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

class VendorScreen {
 public:
  explicit VendorScreen(frame::ProgramContext& ctx)
      : ctx_(ctx),
        titles_(frame::LoadCashAccountTitles(ctx)),
        form_(ctx, vendorForm(),
              {.fieldEntered = [this](int n) { fieldEntered(n); },
               .passEnded = [this] { normaliseVendorKey(); },
               .erased = [this] { forgetPosition(); },
               .cleared = [this] { frame::PrintAt(ctx_.screen(), 18, 36, std::string(45, ' ')); },
               .refusal = [this](int n) { return refusal(n); },
               .saveRefusal = [this] { return saveRefusal(); }}) {
    openFile(kVendorFile, "VENDOR", 255, form_.definition().file_group);
    openFile(kOwnVoucherFile, ctx.SingleFund ? "SFINV" : "INVOICE", 0, 3);
    openFile(kOtherVoucherFile, ctx.SingleFund ? "INVOICE" : "SFINV", 0, 3);
    chart_.emplace(ctx, kChartFile);
  }

  void run() {
    form_.draw();
    for (;;) {
      form_.setActionLetter(' ');
      const uint8_t exit = form_.edit();
      form_.imageToValues();
      if (exit == key::kEsc) return;
      act(exit);
    }
  }

 private:
  void openFile(int n, const std::string& name, int record_length, int group) {
    frame::FileEntry& f = ctx_.file(n);
    f.FileName = name;
    f.RecordLength = record_length;
    frame::OpenDataFile(ctx_, n, frame::DriveForGroup(ctx_, group));
  }

  void act(uint8_t exit) {
    const char letter = form_.actionLetter();
    switch (exit) {
      case key::kF10:
        if (letter == 'A' || letter == 'a') return add();
        if (letter == 'R' || letter == 'r') return retrieve();
        if (letter == ' ' && form_.changed()) {
          form_.clearChanged();
          return rewrite();
        }
        break;
      case key::kShiftF2: return remove();
      case kF4: return step(Op::GetNext);
      case kF3: return step(Op::GetPrevious);
      case key::kAltF4: return firstOrLast(Op::GetLast);
      case key::kAltF3: return firstOrLast(Op::GetFirst);
      default: break;
    }
    form_.showMessage(kInvalidAction);
  }

  frame::Status call(Op op, int file = kVendorFile) { return frame::CallRecordManager(ctx_, op, file, key_, key_number_); }
  std::string& buffer() { return ctx_.file(kVendorFile).RecordBuffer; }

  // The first field from 2 on that holds something; field 2 when none does.
  int searchField() const {
    for (int n = vf::kKey; n <= vf::kLast; ++n) {
      const std::string_view t = form_.text(n);
      if (!blank(t) && t != "00000" && t != "0000") return n;
    }
    return vf::kKey;
  }

  void retrieve() {
    const int n = searchField();
    const forms::FieldDefinition& f = form_.definition().field(n);
    if (!f.isKey()) return form_.showMessage(kRetrieveFirst);
    key_ = forms::keyBufferOf(f, form_.value(n));
    key_number_ = f.KeyNumber;
    const std::string typed = key_;
    const frame::Status status = call(Op::GetGreaterOrEqual);
    if (status.endOfFile()) return form_.showMessage(kNotAdded);
    if (!status.ok()) return form_.showMessage(kInvalidAction);
    // By vendor key, the vendor found must begin with the characters typed.
    if (n == vf::kKey && !buffer().starts_with(untilLastNonBlank(typed))) return form_.showMessage(kNotAdded);
    showRecord();
  }

  void showRecord() {
    const std::string record = buffer().substr(0, kVendorRecordLength);
    form_.recordToValues(record);
    form_.showValues();
    showCashAccountTitle();
    current_key_ = record.substr(0, 5);
    on_form_ = true;
  }

  void pleaseWait() {
    frame::PrintAt(ctx_.screen(), 25, 1, "Please Wait . . .", console::kBlinkingBright);
    frame::PrintAt(ctx_.screen(), 25, 18, std::string(63, ' '));
  }
  void clearRow25() { frame::PrintAt(ctx_.screen(), 25, 1, std::string(80, ' ')); }

  void storeRecord() {
    std::string record = form_.valuesToRecord();
    record.resize(255, ' ');
    buffer() = record;
  }

  void add() {
    pleaseWait();
    storeRecord();
    const std::string vendor_key = buffer().substr(0, 5);
    if (blank(vendor_key)) return form_.showMessage("Bad " + form_.definition().field(vf::kKey).Prompt);
    key_ = vendor_key;
    key_number_ = 0;
    if (!call(Op::Insert).ok()) return form_.showMessage(kInvalidAction);
    clearRow25();
    key_ = vendor_key;
    key_number_ = 0;
    current_key_ = vendor_key;
    on_form_ = true;
  }

  // Some voucher of either voucher file names the vendor.
  bool hasVouchers(const std::string& vendor_key) {
    for (int file : {kOwnVoucherFile, kOtherVoucherFile}) {
      std::string k = vendor_key;
      if (frame::CallRecordManager(ctx_, Op::GetEqual, file, k, 1).ok()) return true;
    }
    return false;
  }

  void rewrite() {
    // Only the vendor shown is rewritten; after an erase or a delete nothing is.
    if (!on_form_) return form_.showMessage(kInvalidAction);
    if (form_.text(vf::kKey) != current_key_ && hasVouchers(current_key_)) return form_.showMessage(kKeepsItsKey);
    pleaseWait();
    storeRecord();
    const std::string position = key_;
    const frame::Status status = call(Op::Update);
    key_ = position;
    clearRow25();
    // A key already on file is refused as plainly as a lost record.
    if (status.keyNotFound() || status == st::kInvalidPositioning || status == kKeyNotModifiable ||
        status.duplicateKey())
      return form_.showMessage(kInvalidAction);
    current_key_ = buffer().substr(0, 5);
  }

  void remove() {
    if (!on_form_) return form_.showMessage(kInvalidAction);
    if (hasVouchers(current_key_)) return form_.showMessage(kCannotDelete);
    clearRow25();
    frame::PrintAt(ctx_.screen(), 25, 15, "Do you really want to delete this record? (Y/N)");
    for (;;) {
      const console::RawKey k = ctx_.console.waitKey();
      if (k.extended) continue;
      if (k.code == 'N' || k.code == 'n') return clearRow25();
      if (k.code == 'Y' || k.code == 'y') break;
    }
    clearRow25();
    const std::string position = key_;
    const int position_number = key_number_;
    key_number_ = 0;
    const frame::Status status = call(Op::Delete);
    key_ = position;
    key_number_ = position_number;
    form_.clearLoaded();
    if (!status.ok()) return form_.showMessage(kInvalidAction);
    form_.clear();
    on_form_ = false;
  }

  void step(Op op) {
    if (blank(key_)) return form_.showMessage(kRetrieveFirst);
    const frame::Status status = call(op);
    if (status.ok()) return showRecord();
    if (status.endOfFile())
      return form_.showMessage(op == Op::GetNext ? "This is the last record in the file."
                                                 : "This is the first record in the file.");
    form_.showMessage(kInvalidAction);
  }

  void firstOrLast(Op op) {
    const int n = searchField();
    const forms::FieldDefinition& f = form_.definition().field(n);
    if (!f.isKey()) return form_.showMessage(kRetrieveFirst);
    key_ = forms::keyBufferOf(f, form_.value(n));
    key_number_ = f.KeyNumber;
    if (!call(op).ok()) return form_.showMessage(kInvalidAction);
    showRecord();
  }

  void forgetPosition() {
    key_.clear();
    key_number_ = 0;
    on_form_ = false;
  }

  // A key of digits and blanks is kept zero-filled to five digits.
  void normaliseVendorKey() {
    const std::string normalised = records::normaliseVendorKey(form_.text(vf::kKey));
    if (normalised != "00000" && normalised != form_.text(vf::kKey)) form_.setText(vf::kKey, normalised);
  }

  // Entering the vendor type shows the title of the cash account typed before it.
  void fieldEntered(int n) {
    if (n == vf::kType) showCashAccountTitle();
  }

  // Beside the cash account the title of the account in the field: a vendor shown
  // or typed always has its own account's title, and none for a blank or unknown one.
  void showCashAccountTitle() {
    const char digit = form_.text(vf::kCashAccount)[0];
    frame::PrintAt(ctx_.screen(), 18, 38, std::string(43, ' '));
    if (digit < '1' || digit > '4') return;
    const std::string& title = titles_.CashAccountTitle[static_cast<size_t>(digit - '0')];
    frame::PrintAt(ctx_.screen(), 18, 38, title.size() > 15 ? title.substr(title.size() - 15) : title, console::kBright);
  }

  // What the programs would misread is refused at its field once it is edited; the
  // search text of a retrieve is no value to keep.
  std::optional<std::string> refusal(int n) {
    if (retrieving() || !form_.edited(n)) return std::nullopt;
    switch (n) {
      case vf::kZip: return checkZip(form_.text(n));
      case vf::kPhoneArea: case vf::kPhoneExchange: case vf::kPhoneNumber: return checkPhonePart(form_.text(n));
      case vf::kExpenseAccount: return chart_->checkAccount(form_.text(n));
      case vf::kExpenseSub: return chart_->checkPair(form_.text(vf::kExpenseAccount), form_.text(n));
      case vf::kCashAccount: {
        // The title follows the field at once: none beside a value refused.
        showCashAccountTitle();
        return checkCashAccount(form_.text(n));
      }
      default: return std::nullopt;
    }
  }

  // The expense account and its sub-account are in the chart together.
  std::optional<std::pair<int, std::string>> saveRefusal() {
    if (retrieving() || !(form_.edited(vf::kExpenseAccount) || form_.edited(vf::kExpenseSub))) return std::nullopt;
    if (auto why = chart_->checkPair(form_.text(vf::kExpenseAccount), form_.text(vf::kExpenseSub)))
      return std::pair(vf::kExpenseSub, *why);
    return std::nullopt;
  }

  bool retrieving() const {
    const char letter = form_.text(1)[0];
    return letter == 'R' || letter == 'r';
  }

  frame::ProgramContext& ctx_;
  frame::CashAccounts titles_;
  forms::Form form_;
  std::optional<ChartOfAccounts> chart_;
  std::string key_;           // the key buffer and key number of the last call: the position key
  int key_number_ = 0;
  std::string current_key_;   // the vendor key of the record last read, added or rewritten
  bool on_form_ = false;      // that record is the one on the form
};

}  // namespace

void runVendorScreen(frame::ProgramContext& ctx) { VendorScreen(ctx).run(); }

}  // namespace masters
