/*
 * Lays out six record types, each as a field table, a Layout that joins the table to a name and a
 * record length, and a compile-time check that the table fills that length. Code reaches the bytes
 * through a Layout's lookups, which skip the unnamed fillers and return the first field of a given
 * name. Names must therefore stay unique within a table. Fillers are still needed, since without
 * them the positions would not follow on and the check would fail.
 */
#pragma once
// The neighbouring books: the check book (CHKXREF, CHKACCT, CHKTRAN, system files
// shared by all companies) and the general ledger (CHART, NAMEGL, JOURTRAN). Only
// the fields this system uses are named; the rest belongs to those books and is
// carried through unchanged.

#include "records/fields.h"

namespace records {

inline constexpr Field kCheckBookXrefFields[] = {
    {"CompanyCode",      1,  6, Enc::Text},
    {"XrefCashAccount",  7,  4, Enc::Text},
    {"XrefCashSub",     11,  4, Enc::Text},
    {"CheckBookId",     15, 15, Enc::Text},
    {"",                30, 90, Enc::Filler},
};
inline constexpr Layout kCheckBookXrefLayout{"CHKXREF", 119, kCheckBookXrefFields};
// The length stands both here and in the Layout, and this check sees only its own copy, so change
// the two together. The last field starts at 30 and is 90 wide, so the next free position is 120,
// one past 119.
static_assert(tilesRecord(kCheckBookXrefFields, 119));

inline constexpr Field kCheckBookAccountFields[] = {
    {"CheckBookId",        1,  15, Enc::Text},
    {"CheckBookName",     16,  66, Enc::Text},
    {"CheckBookBalance",  82,   8, Enc::Dbl},
    {"",                  90, 140, Enc::Filler},
};
inline constexpr Layout kCheckBookAccountLayout{"CHKACCT", 229, kCheckBookAccountFields};
static_assert(tilesRecord(kCheckBookAccountFields, 229));

// CheckBookId is 15 wide here as in the two tables above; a change of width in one table is not
// checked against the others.
inline constexpr Field kCheckBookTransactionFields[] = {
    {"TranMark1",       1,  1, Enc::Byte},
    {"TranMark2",       2,  1, Enc::Byte},
    {"TranReference",   3,  8, Enc::Text},
    {"TranAmount",     11,  8, Enc::Dbl},
    {"CheckBookId",    19, 15, Enc::Text},
    {"TranDate",       34,  6, Enc::Date},
    {"TranSequence",   40,  2, Enc::Int},
    {"",               42,  6, Enc::Filler},
    {"TranPayee",      48, 30, Enc::Text},
    {"TranMark3",      78,  1, Enc::Byte},
    {"TranCheckNo",    79,  8, Enc::Text},
    {"CompanyCode",    87,  6, Enc::Text},
    {"",               93, 30, Enc::Filler},
};
inline constexpr Layout kCheckBookTransactionLayout{"CHKTRAN", 122, kCheckBookTransactionFields};
static_assert(tilesRecord(kCheckBookTransactionFields, 122));

inline constexpr Field kChartFields[] = {
    {"ChartAccount",  1,  4, Enc::Text},
    {"ChartSub",      5,  4, Enc::Text},
    {"ChartTitle",    9, 25, Enc::Text},
    {"",             34, 54, Enc::Filler},
};
inline constexpr Layout kChartLayout{"CHART", 87, kChartFields};
static_assert(tilesRecord(kChartFields, 87));

// The encoding of PeriodEndDate matters: as Text it may have any width the tiling allows, while
// Date would promise YYMMDD order to its readers.
inline constexpr Field kLedgerCompanyFields[] = {
    {"RecordKey",        1,   6, Enc::Text},
    {"",                 7, 103, Enc::Filler},
    {"PeriodEndDate",  110,   6, Enc::Text},  // MMDDYY, unlike the stored dates
    {"",               116,  29, Enc::Filler},
    {"JournalSource",  145,   2, Enc::Text},
    {"",               147,   6, Enc::Filler},
    {"PayablesPosted", 153,   1, Enc::Flag},
    {"",               154, 102, Enc::Filler},
};
inline constexpr Layout kLedgerCompanyLayout{"NAMEGL", 255, kLedgerCompanyFields};
static_assert(tilesRecord(kLedgerCompanyFields, 255));

// There is no filler, so all 59 bytes are named. The source and entry number each occur twice at
// separate positions, and setting one copy leaves the other as it was.
inline constexpr Field kJournalFields[] = {
    {"JournalSource",       1,  2, Enc::Text},
    {"JournalEntryNo",      3,  4, Enc::Text},
    {"JournalSource2",      7,  2, Enc::Text},
    {"JournalDate",         9,  6, Enc::Date},
    {"JournalReference",   15,  5, Enc::Text},
    {"JournalDescription", 20, 20, Enc::Text},
    {"JournalAccount",     40,  4, Enc::Text},
    {"JournalSub",         44,  4, Enc::Text},
    {"JournalEntryNo2",    48,  4, Enc::Text},
    {"JournalAmount",      52,  8, Enc::Dbl},
};
inline constexpr Layout kJournalLayout{"JOURTRAN", 59, kJournalFields};
static_assert(tilesRecord(kJournalFields, 59));

}  // namespace records
