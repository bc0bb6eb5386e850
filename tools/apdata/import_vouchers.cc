// apdata import-vouchers: vouchers from a spreadsheet's CSV, one row a distribution
// line, consecutive rows of the same vendor and invoice number one voucher. The rows
// go through the voucher entry's own rules (records/voucher_entry.h), the whole file
// in one transaction: a refused row is named with its row number and column, and
// then nothing is written.

#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "csv/csv.h"
#include "records/catalogue.h"
#include "records/voucher_entry.h"
#include "store/handle.h"
#include "store/installation_store.h"
#include "tools/apdata/commands.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

using records::EntryField;
using records::EntryFile;
using store::Op;
namespace st = store::status;

// The columns in the order the entry screen types them.
struct Column {
  const char* name;
  EntryField field;
  // Whether the header row must name the column; an empty cell under it is not refused here.
  bool required;
};
constexpr Column kColumns[] = {
    {"vendor", EntryField::Vendor, true},
    {"invoice_no", EntryField::InvoiceNo, true},
    {"invoice_date", EntryField::InvoiceDate, true},
    {"amount", EntryField::Amount, true},
    {"due_date", EntryField::DueDate, true},
    {"discount_date", EntryField::DiscountDate, true},
    {"discount_amount", EntryField::DiscountAmount, true},
    {"cash_account", EntryField::CashAccount, true},
    {"po", EntryField::Po, true},
    {"description", EntryField::Description, true},
    {"pay_status", EntryField::PayStatus, false},
    {"partial_amount", EntryField::PartialAmount, false},
    {"property_company", EntryField::PropertyCompany, true},  // a normal company may leave it out
    {"account", EntryField::Account, true},
    {"sub", EntryField::Sub, true},
    {"line_amount", EntryField::LineAmount, true},
};
constexpr size_t kColumnCount = std::size(kColumns);

// These fields belong to one distribution line and may differ between the rows of a voucher; the
// other columns describe the voucher as a whole.
bool isLineField(EntryField f) {
  return f == EntryField::PropertyCompany || f == EntryField::Account || f == EntryField::Sub ||
         f == EntryField::LineAmount;
}

const char* columnName(EntryField f) {
  for (const Column& c : kColumns)
    if (c.field == f) return c.name;
  return "amount";  // a refusal of the whole voucher (its lines do not add up) names its amount
}

// Strips spaces only, at both ends; a tab stays. Text of nothing but spaces becomes empty.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The message in what must end with its own full stop, as another sentence follows it. The
// exception unwinds through the import's transaction, which then aborts.
[[noreturn]] void refuse(size_t row, const std::string& column, const std::string& what) {
  throw CommandError("row " + std::to_string(row) + ", column " + column + ": " + what + " Nothing was written.");
}

// The record files of the entry, each on a handle of its directory's database.
class ImportFiles : public records::EntryFiles {
 public:
  // Which files are open depends on the kind of company: descriptions only for a normal one,
  // companies only for a single fund. A call for a file not opened here makes files_.at throw
  // std::out_of_range.
  ImportFiles(const settings::Installation& inst, bool single_fund) {
    open(inst, EntryFile::Vouchers, single_fund ? "SFINV" : "INVOICE");
    if (!single_fund) open(inst, EntryFile::Descriptions, "INVDESC");
    open(inst, EntryFile::Lines, single_fund ? "SFDISTR" : "APDISTR");
    open(inst, EntryFile::Vendors, "VENDOR");
    open(inst, EntryFile::Chart, "CHART");
    if (single_fund) open(inst, EntryFile::Companies, "LORNFILE");
  }

  int call(EntryFile file, Op op, std::string& data, std::string& key, int key_number) override {
    auto& f = files_.at(file);
    const int status = f.handle.call(op, data, key, key_number);
    // These statuses are ordinary answers that the entry rules get back to judge. Any other one
    // ends the import by exception.
    for (int returned : {st::kOk, st::kKeyNotFound, st::kDuplicateKey, st::kInvalidPositioning, st::kEndOfFile})
      if (status == returned) return status;
    throw CommandError(f.name + ": the record manager returned status " + std::to_string(status) +
                       "; nothing was written");
  }

  store::Handle& vouchers() { return files_.at(EntryFile::Vouchers).handle; }

 private:
  struct File {
    std::string name;
    store::Handle handle;
  };

  void open(const settings::Installation& inst, EntryFile file, const std::string& name) {
    const auto dir = inst.directoryOfRecordFile(name);
    // Files in the same directory share one database: the first of them finds a null entry and
    // opens it, later ones reuse it.
    auto& db = databases_[dir];
    // This variable hides the namespace alias st in plain uses, but a name before :: is looked up
    // without regard to variables, so st::kFileNotFound below is still the status constant.
    int st = 0;
    if (!db) db = store::openStore(inst, dir, false, st);
    File& f = files_[file];
    f.name = name;
    // A database that did not open leaves st nonzero, so db is not dereferenced here.
    if (st == 0) st = f.handle.open(*db, name);
    if (st != 0)
      throw CommandError(name + ": cannot open in " + dir.string() + " (status " + std::to_string(st) +
                         (st == st::kFileNotFound ? ", file not found; run apdata init" : "") + ")");
  }

  std::map<std::filesystem::path, std::unique_ptr<store::Database>> databases_;
  std::map<EntryFile, File> files_;  // declared after the databases: the handles close first
};

// Where each column stands in the rows.
class Header {
 public:
  Header(const csv::Row& row, bool single_fund) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      const std::string name = trimmed(row.fields[i]);
      // c is the column's place in kColumns and i its cell in the row. A header
      // "invoice_no,vendor" gives index_[1] = 0 and index_[0] = 1, so columns may come in whatever
      // order.
      size_t c = 0;
      while (c < kColumnCount && name != kColumns[c].name) ++c;
      if (c == kColumnCount) refuse(1, name, "not a column of the voucher import.");
      if (index_[c]) refuse(1, name, "named twice.");
      index_[c] = i;
      names_.push_back(name);
    }
    width_ = row.fields.size();
    for (size_t c = 0; c < kColumnCount; ++c) {
      // property_company is marked required in the table, but is demanded only of a single fund
      // company.
      const bool needed = kColumns[c].required && !(kColumns[c].field == EntryField::PropertyCompany && !single_fund);
      if (needed && !index_[c]) refuse(1, kColumns[c].name, "missing from the header row.");
    }
  }

  // The text of a column in a row; blank for a column left out.
  const std::string& text(const csv::Row& row, EntryField f) const {
    // Static because a reference to it is returned. The cell index is not checked against the row,
    // so rows must have width() cells; the import loop checks that before it asks for text.
    static const std::string none;
    for (size_t c = 0; c < kColumnCount; ++c)
      if (kColumns[c].field == f) return index_[c] ? row.fields[*index_[c]] : none;
    return none;
  }
  size_t width() const { return width_; }
  const std::string& name(size_t i) const { return names_.at(i); }

 private:
  std::vector<std::string> names_;  // of the row's columns in their order
  // By place in kColumns: the cell that holds the column, or empty when the header leaves it out.
  std::optional<size_t> index_[kColumnCount];
  size_t width_ = 0;
};

// The rows of one voucher.
struct Group {
  std::vector<csv::Row> rows;
};

// Takes the voucher's columns from the first row and one line from each row, in order. Only the
// vendor is trimmed; the other cells are passed on with their spaces.
records::TypedVoucher typedVoucher(const Header& h, const Group& g) {
  // Needs at least one row. Repeats are compared as text: under a first row of 100.00 a blank
  // amount passes, but 100 is refused, and so is a value under a blank first cell.
  const csv::Row& first = g.rows.front();
  // A later row repeats the voucher's columns or leaves them blank.
  for (const csv::Row& row : g.rows)
    for (const Column& c : kColumns)
      if (!isLineField(c.field) && !trimmed(h.text(row, c.field)).empty() &&
          trimmed(h.text(row, c.field)) != trimmed(h.text(first, c.field)))
        refuse(row.number, c.name, "differs from row " + std::to_string(first.number) + " of the same voucher.");
  records::TypedVoucher t;
  t.vendor = trimmed(h.text(first, EntryField::Vendor));
  t.invoice_no = h.text(first, EntryField::InvoiceNo);
  t.invoice_date = h.text(first, EntryField::InvoiceDate);
  t.amount = h.text(first, EntryField::Amount);
  t.due_date = h.text(first, EntryField::DueDate);
  t.discount_date = h.text(first, EntryField::DiscountDate);
  t.discount_amount = h.text(first, EntryField::DiscountAmount);
  t.cash_account = h.text(first, EntryField::CashAccount);
  t.po = h.text(first, EntryField::Po);
  t.description = h.text(first, EntryField::Description);
  t.pay_status = h.text(first, EntryField::PayStatus);
  t.partial_amount = h.text(first, EntryField::PartialAmount);
  for (const csv::Row& row : g.rows)
    t.lines.push_back({h.text(row, EntryField::PropertyCompany), h.text(row, EntryField::Account),
                       h.text(row, EntryField::Sub), h.text(row, EntryField::LineAmount)});
  return t;
}

void refuseEntry(const Group& g, const records::Refusal& r) {
  // r.line counts from 0 and matches the index in g.rows, because typedVoucher makes one line a
  // row. A refusal without a usable line is reported on the voucher's first row.
  const bool line = isLineField(r.field) && r.line >= 0 && static_cast<size_t>(r.line) < g.rows.size();
  refuse(line ? g.rows[static_cast<size_t>(r.line)].number : g.rows.front().number, columnName(r.field), r.message);
}

// Adds the voucher of one group; returns its number.
std::string importVoucher(ImportFiles& files, records::FileFacts& facts, records::InvoiceNumbers& numbers,
                          const Header& h, const Group& g,
                          bool single_fund) {
  records::VoucherEntry entry;
  records::Refusal r = records::readEntry(typedVoucher(h, g), single_fund, entry);
  // The files are consulted only for an entry that could be read; the first refusal is the one
  // reported.
  if (!r.refused()) r = records::checkAgainstFiles(files, facts, entry, single_fund);
  if (r.refused()) refuseEntry(g, r);
  const records::Voucher& v = entry.voucher;
  // Nobody is there to confirm a second voucher for the same invoice.
  if (const auto other = numbers.find(files, single_fund, v.VendorKey, v.InvoiceNo))
    refuse(g.rows.front().number, "invoice_no",
           "invoice " + trimmed(v.InvoiceNo) + " of vendor " + trimmed(v.VendorKey) + " is on file as voucher " +
               *other + ".");
  const auto number = records::addVoucher(files, facts, entry, single_fund);
  if (!number) refuse(g.rows.front().number, "vendor", "no voucher number is left: 99999 is on file.");
  // The same invoice may come again further down: rows for invoices A, B, A make three groups, and
  // the third asks find about A once more.
  numbers.add(v.VendorKey, v.InvoiceNo, *number);
  return *number;
}

// Undoes the import unless it was committed.
class ImportTransaction {
 public:
  explicit ImportTransaction(store::Handle& h) : h_(h) {
    // If this throws, the destructor does not run, so no abort is sent for a transaction that
    // never began.
    if (const int s = h_.call(Op::BeginTransaction, none_, none_, 0); s != st::kOk)
      throw CommandError("cannot begin a transaction (status " + std::to_string(s) + ")");
  }
  ~ImportTransaction() {
    // The status is ignored: this may run while another exception is unwinding, and a throw from
    // here would end the program.
    if (!committed_) h_.call(Op::AbortTransaction, none_, none_, 0);
  }
  ImportTransaction(const ImportTransaction&) = delete;
  ImportTransaction& operator=(const ImportTransaction&) = delete;
  void commit() {
    if (const int s = h_.call(Op::EndTransaction, none_, none_, 0); s != st::kOk)
      throw CommandError("the import could not be committed (status " + std::to_string(s) + "); nothing was written");
    // Set only after success, so a commit that fails is still followed by an abort.
    committed_ = true;
  }

 private:
  store::Handle& h_;
  std::string none_;
  bool committed_ = false;
};

}  // namespace

void runImportVouchers(const settings::Installation& inst, std::istream& in, std::ostream& out) {
  const std::string company = inst.company();
  // A company whose name starts with a capital F is a single fund; this selects the record files,
  // the required columns and the entry rules.
  const bool single_fund = !company.empty() && company[0] == 'F';
  ImportFiles files(inst, single_fund);
  csv::Reader reader(in);
  // Voucher numbers are held back until the commit, so a refused import prints none.
  std::vector<std::string> given;
  try {
    const auto header_row = reader.next();
    if (!header_row) throw CommandError("the file holds no header row; nothing was written");
    const Header header(*header_row, single_fund);
    ImportTransaction transaction(files.vouchers());
    records::FileFacts facts;
    records::InvoiceNumbers numbers;
    Group group;
    // Imports the rows gathered so far as one voucher and empties the group for the next.
    auto flush = [&] {
      if (group.rows.empty()) return;
      given.push_back(importVoucher(files, facts, numbers, header, group, single_fund));
      group.rows.clear();
    };
    while (auto row = reader.next()) {
      // Must come before the cells are looked up by column. No single column is at fault, hence
      // the dash.
      if (row->fields.size() != header.width())
        refuse(row->number, "-", "the row has " + std::to_string(row->fields.size()) + " fields, the header row " +
                                     std::to_string(header.width()) + ".");
      // Text comes as UTF-8; the records keep one byte a character, as apdata's loads do.
      for (size_t i = 0; i < row->fields.size(); ++i) {
        try {
          // Converted before the row is compared or grouped, so the two bytes C3 A9 are already
          // the one byte E9 there.
          row->fields[i] = utf8ToBytes(row->fields[i]);
        } catch (const std::invalid_argument&) {
          refuse(row->number, header.name(i), "holds a character the records cannot keep (above U+00FF).");
        }
      }
      if (!group.rows.empty()) {
        const csv::Row& first = group.rows.front();
        // Both cells must equal the first row's apart from outer spaces. A blank is no repeat
        // here: a row that leaves out the vendor or invoice number starts a new voucher.
        const bool same = trimmed(header.text(*row, EntryField::Vendor)) == trimmed(header.text(first, EntryField::Vendor)) &&
                          trimmed(header.text(*row, EntryField::InvoiceNo)) == trimmed(header.text(first, EntryField::InvoiceNo));
        // flush clears the group, which leaves first dangling; it is not used after this point.
        if (!same) flush();
      }
      group.rows.push_back(std::move(*row));
    }
    // The last voucher has no following row to set off its import, and it must be added before the
    // commit.
    flush();
    transaction.commit();
  } catch (const csv::ParseError& e) {
    // The transaction was a local of the try block, so it has already been aborted when this
    // handler runs.
    throw CommandError(std::string(e.what()) + "; nothing was written");
  }
  for (const std::string& number : given) out << number << "\n";
}

}  // namespace apdata
