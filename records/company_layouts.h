/*
 * Lays out three fixed-length records as compile-time tables of named fields, each with its
 * position from 1, its width and its encoding. Each table is wrapped in a layout that gives the
 * file name and record length, and is checked against that length when the code is built. The
 * account set-up record can be reached in two further ways, by the computed position of an entry
 * or by its three field references, and these must agree with its table.
 */
#pragma once
// Company record (APNAME), account set-up record (APACCTS) and company list
// (LORNFILE). APNAME and APACCTS are one-record files keyed "ONEREC".

#include "records/fields.h"

namespace records {

// Six characters, exactly the width of RecordKey, so the key needs no padding when it is stored or
// looked up.
inline constexpr std::string_view kOneRecordKey = "ONEREC";

// Each position is the one before plus its width: CompanyName at 7 with 48 bytes puts
// CompanyStreet at 55. Widening a field moves all that follow it, and the filler must shrink by as
// much so that the record still ends at byte 255 (177 + 79 - 1).
inline constexpr Field kCompanyFields[] = {
    // name                    pos  width  enc
    {"RecordKey",                1,    6, Enc::Text},
    {"CompanyName",              7,   48, Enc::Text},
    {"CompanyStreet",           55,   48, Enc::Text},
    {"CompanyCity",            103,   25, Enc::Text},
    {"CompanyState",           128,    2, Enc::Text},
    {"CompanyZip",             130,    9, Enc::Text},
    {"CompanyPhoneArea",       139,    3, Enc::Text},
    {"CompanyPhoneExchange",   142,    3, Enc::Text},
    {"CompanyPhoneNumber",     145,    4, Enc::Text},
    {"AgingPeriod1Thru",       149,    3, Enc::Text},
    {"AgingPeriod2Thru",       152,    3, Enc::Text},
    {"AgingPeriod3Thru",       155,    3, Enc::Text},
    {"JobCostInterface",       158,    1, Enc::Flag},
    {"GenerateHistory",        159,    1, Enc::Flag},
    {"AccountingMethod",       160,    1, Enc::Flag},
    {"PayrollStubAttached",    161,    1, Enc::Flag},
    {"CompanyTaxId",           162,   15, Enc::Text},
    {"",                       177,   79, Enc::Filler},
};
inline constexpr Layout kCompanyLayout{"APNAME", 255, kCompanyFields};
// A table that fails this check stops the build, before a program could read or write records with
// it.
static_assert(tilesRecord(kCompanyFields, 255));

// Eight account entries of 23 bytes: cash accounts 1-4, A/P, discount, pre-paid
// expense, work in progress.
inline constexpr Field kAccountSetupFields[] = {
    {"RecordKey",        1,  6, Enc::Text},
    {"AccountNo1",       7,  4, Enc::Text}, {"AccountSub1",  11, 4, Enc::Text}, {"AccountTitle1",  15, 15, Enc::Text},
    {"AccountNo2",      30,  4, Enc::Text}, {"AccountSub2",  34, 4, Enc::Text}, {"AccountTitle2",  38, 15, Enc::Text},
    {"AccountNo3",      53,  4, Enc::Text}, {"AccountSub3",  57, 4, Enc::Text}, {"AccountTitle3",  61, 15, Enc::Text},
    {"AccountNo4",      76,  4, Enc::Text}, {"AccountSub4",  80, 4, Enc::Text}, {"AccountTitle4",  84, 15, Enc::Text},
    {"AccountNo5",      99,  4, Enc::Text}, {"AccountSub5", 103, 4, Enc::Text}, {"AccountTitle5", 107, 15, Enc::Text},
    {"AccountNo6",     122,  4, Enc::Text}, {"AccountSub6", 126, 4, Enc::Text}, {"AccountTitle6", 130, 15, Enc::Text},
    {"AccountNo7",     145,  4, Enc::Text}, {"AccountSub7", 149, 4, Enc::Text}, {"AccountTitle7", 153, 15, Enc::Text},
    {"AccountNo8",     168,  4, Enc::Text}, {"AccountSub8", 172, 4, Enc::Text}, {"AccountTitle8", 176, 15, Enc::Text},
    {"",               191, 65, Enc::Filler},
};
inline constexpr Layout kAccountSetupLayout{"APACCTS", 255, kAccountSetupFields};
// The eight entries take 8 x 23 = 184 bytes, from 7 to 190, and the filler's 65 bytes from 191
// complete the 255.
static_assert(tilesRecord(kAccountSetupFields, 255));

// Entry k (1..8) of the account set-up record starts at this position.
constexpr int accountEntryPosition(int k) { return 7 + 23 * (k - 1); }

// The number, sub-account and title of one account set-up entry.
struct AccountEntryFields {
  // References to fields of the set-up layout, not copies, so a change of position or width in the
  // table shows here too. The const covers all three. As references they cannot be made to point
  // elsewhere afterwards.
  const Field &number, &sub, &title;
};
// Entry k (1..8) is kAccountEntries[k - 1].
inline constexpr AccountEntryFields kAccountEntries[] = {
    {kAccountSetupLayout.field("AccountNo1"), kAccountSetupLayout.field("AccountSub1"), kAccountSetupLayout.field("AccountTitle1")},
    {kAccountSetupLayout.field("AccountNo2"), kAccountSetupLayout.field("AccountSub2"), kAccountSetupLayout.field("AccountTitle2")},
    {kAccountSetupLayout.field("AccountNo3"), kAccountSetupLayout.field("AccountSub3"), kAccountSetupLayout.field("AccountTitle3")},
    {kAccountSetupLayout.field("AccountNo4"), kAccountSetupLayout.field("AccountSub4"), kAccountSetupLayout.field("AccountTitle4")},
    {kAccountSetupLayout.field("AccountNo5"), kAccountSetupLayout.field("AccountSub5"), kAccountSetupLayout.field("AccountTitle5")},
    {kAccountSetupLayout.field("AccountNo6"), kAccountSetupLayout.field("AccountSub6"), kAccountSetupLayout.field("AccountTitle6")},
    {kAccountSetupLayout.field("AccountNo7"), kAccountSetupLayout.field("AccountSub7"), kAccountSetupLayout.field("AccountTitle7")},
    {kAccountSetupLayout.field("AccountNo8"), kAccountSetupLayout.field("AccountSub8"), kAccountSetupLayout.field("AccountTitle8")},
};

// No filler here: 6 bytes of code and 30 of title fill the 36. The catalogue's only key for this
// file, "1.6", is the company code.
inline constexpr Field kCompanyListFields[] = {
    {"CompanyCode",   1,  6, Enc::Text},
    {"CompanyTitle",  7, 30, Enc::Text},
};
inline constexpr Layout kCompanyListLayout{"LORNFILE", 36, kCompanyListFields};
static_assert(tilesRecord(kCompanyListFields, 36));

}  // namespace records
