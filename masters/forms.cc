/*
 * Holds the vendor, account set-up and company forms as tables of prompts, positions and lengths,
 * and turns them into form definitions through loadForm. The order of the rows matters twice: it
 * gives the fields the numbers named in the header, and it is the order in which they are packed
 * into the record. A row added or moved therefore shifts both. Each call builds a new definition,
 * so a caller's change to one leaves the tables alone.
 */
#include "masters/forms.h"

namespace masters {

namespace {

using forms::FieldSpec;
using forms::FieldType;
using forms::kNoKey;
constexpr FieldType kText = FieldType::Text;

// Fields 2 to 17 of the vendor form; field 1 is the action field.
const FieldSpec kVendorFields[] = {
    // Prompt                                 Row Column Length Type  Key
    {" Vendor Key:        ",                    5, 15,  5, kText, 0},
    {" Name:              ",                    6, 15, 25, kText, 1},
    {" Address:           ",                    7, 15, 25, kText, kNoKey},
    {"                    ",                    8, 15, 25, kText, kNoKey},
    {" City:              ",                    9, 15, 23, kText, kNoKey},
    {" State:             ",                   10, 15,  2, kText, kNoKey},
    {" Zip:               ",                   11, 15,  9, kText, kNoKey},
    {" Phone:              (",                 12, 15,  3, kText, kNoKey},
    {")",                                      12, 41,  3, kText, kNoKey},
    {"-",                                      12, 47,  4, kText, kNoKey},
    {" YTD Payments (AS OF LAST PERIOD): ",    14, 15, 10, FieldType::Double, kNoKey},
    {" Expense Account:   ",                   16, 15,  4, kText, kNoKey},
    {"-",                                      16, 40,  4, kText, kNoKey},
    {" Cash Account (1-4):",                   18, 15,  1, kText, kNoKey},
    {" Vendor Type:       ",                   20, 15,  3, kText, 4},
    {" Tax ID.:           ",                   22, 15, 15, kText, kNoKey},
};

// The eight account rows: account, sub-account and title each.
constexpr const char* kAccountPrompts[8] = {
    " Cash Account (#1):    ", " Cash Account (#2):    ", " Cash Account (#3):    ", " Cash Account (#4):    ",
    " A/P Account:          ", " Discount Account:     ", " Pre-Paid Expense Acct:", " W.I.P. Account:       ",
};
// Screen rows, matched by index with kAccountPrompts; both must keep the same order.
constexpr int kAccountRows[8] = {6, 7, 8, 9, 11, 13, 15, 17};
// Replacements for the first four entries of kAccountPrompts. The unused rows keep their fields,
// so the record has the same layout in either kind of company.
constexpr const char* kFundPrompts[4] = {
    " Fund Cash Account:      ", " Due From/To Account:    ", " Not Used in Fund        ", " Not Used in Fund        ",
};

// The first row is field 1, so the fifth, the zip code, is company_field::kZip. The lengths add up
// to the 170 characters of the form's image.
const FieldSpec kCompanyFields[] = {
    // Prompt                                                 Row Column Length
    {" Company Name:",                                         4, 6, 48, kText, kNoKey},
    {" Street:      ",                                         5, 6, 48, kText, kNoKey},
    {" City:        ",                                         6, 6, 25, kText, kNoKey},
    {" State:       ",                                         7, 6,  2, kText, kNoKey},
    {" Zip Code:    ",                                         8, 6,  9, kText, kNoKey},
    {" Telephone:  (",                                        10, 6,  3, kText, kNoKey},
    {")",                                                     10, 24, 3, kText, kNoKey},
    {"-",                                                     10, 30, 4, kText, kNoKey},
    {" Aging  1: From   0  Thru",                             13, 6,  3, kText, kNoKey},
    {" Period 2: From      Thru",                             14, 6,  3, kText, kNoKey},
    {"        3: From      Thru",                             15, 6,  3, kText, kNoKey},
    {" Job Cost Interface? (Y/N)",                            17, 6,  1, kText, kNoKey},
    {" Generate History File? (Y/N)",                         18, 6,  1, kText, kNoKey},
    {" Accrual Or Cash Accounting Method? (A/C)",             19, 6,  1, kText, kNoKey},
    {" Payroll Check Stub Attached To A/P Checks? (Y/N)",     20, 6,  1, kText, kNoKey},
    {" Company Tax ID.:    ",                                 22, 6, 15, kText, kNoKey},
};

}  // namespace

// The keyed kind puts the action field in front, which is why the first table row is field 2. The
// 1 is the file group, from which the screen finds the drive of the data file.
forms::FormDefinition vendorForm() { return forms::loadForm(forms::FormKind::Keyed, 1, kVendorFields); }

forms::FormDefinition accountSetupForm(bool single_fund) {
  std::vector<FieldSpec> fields;
  // Three fields a row, in the order the account_field functions count on: for k = 7 here, the
  // eighth row, they are fields 22, 23 and 24.
  for (int k = 0; k < 8; ++k) {
    fields.push_back({kAccountPrompts[k], kAccountRows[k], 5, 4, kText, kNoKey});
    fields.push_back({" -", kAccountRows[k], 33, 4, kText, kNoKey});
    fields.push_back({"", kAccountRows[k], 50, 15, kText, kNoKey});
  }
  forms::FormDefinition form =
      forms::loadForm(forms::FormKind::OneRecord, 5, fields, {{"Account Name", 4, 52}});
  // The fund labels are longer; their fields keep the input column of the others.
  if (single_fund)
    for (int k = 0; k < 4; ++k) form.field(1 + 3 * k).Prompt = kFundPrompts[k];
  return form;
}

// A one-record form has no action field and no field for the record's key; the screen puts the key
// in front of the packed values itself.
forms::FormDefinition companyForm() { return forms::loadForm(forms::FormKind::OneRecord, 4, kCompanyFields); }

}  // namespace masters
