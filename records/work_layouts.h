#pragma once
// Work files: plain files of fixed-length records numbered from 1. The check batch
// file is the only state handed from the pre-check selection to the check run; the
// .TMP files live only for one program run.

#include "records/fields.h"

namespace records {

// Check batch file ("CHKFILE." + cash account digit, or "FUNDCHKS"), 10-byte records.
// Record 1 holds the count; records 2..BatchCount the selected vouchers.
inline constexpr int kBatchRecordLength = 10;
inline constexpr int kBatchMaxEntries = 800;

inline constexpr Field kBatchHeaderFields[] = {
    {"BatchCount",  1, 2, Enc::Int},
    {"",            3, 8, Enc::Filler},
};
inline constexpr Layout kBatchHeaderLayout{"BATCH-HEADER", kBatchRecordLength, kBatchHeaderFields};
static_assert(tilesRecord(kBatchHeaderFields, kBatchRecordLength));

inline constexpr Field kBatchEntryFields[] = {
    {"BatchVoucherNo", 1, 6, Enc::Text},
    {"BatchCheckNo",   7, 4, Enc::Sgl},
};
inline constexpr Layout kBatchEntryLayout{"BATCH-ENTRY", kBatchRecordLength, kBatchEntryFields};
static_assert(tilesRecord(kBatchEntryFields, kBatchRecordLength));

// OVERFLOW.TMP: stub detail lines that did not fit on a check stub.
inline constexpr Field kOverflowFields[] = {
    {"CheckNo",             1,  4, Enc::Sgl},
    {"VendorKey",           5,  5, Enc::Text},
    {"InvoiceNo",          10, 10, Enc::Text},
    {"InvoiceDate",        20,  6, Enc::Date},
    {"PayAmount",          26,  8, Enc::Dbl},
    {"DiscountAmount",     34,  8, Enc::Dbl},
    {"VoucherText",        42, 15, Enc::Text},  // " VOUCHER  " + the voucher's five digits
    {"NetAmount",          57,  8, Enc::Dbl},
    {"PrintName",          65, 25, Enc::Text},
    {"VoucherDescription", 90, 25, Enc::Text},
};
inline constexpr Layout kOverflowLayout{"OVERFLOW.TMP", 114, kOverflowFields};
static_assert(tilesRecord(kOverflowFields, 114));

// CHKBOOK.TMP: checks waiting to be posted to the check book.
inline constexpr Field kCheckBookWorkFields[] = {
    {"CheckNo",    1,  8, Enc::Text},  // right-justified
    {"Payee",      9, 30, Enc::Text},
    {"NetAmount", 39,  8, Enc::Dbl},
};
inline constexpr Layout kCheckBookWorkLayout{"CHKBOOK.TMP", 46, kCheckBookWorkFields};
static_assert(tilesRecord(kCheckBookWorkFields, 46));

// EXPRPT.TMP: expense totals by account.
inline constexpr Field kExpenseTotalFields[] = {
    {"Account",       1,  4, Enc::Text},
    {"Sub",           5,  4, Enc::Text},
    {"AccountTitle",  9, 15, Enc::Text},
    {"Amount",       24,  8, Enc::Dbl},
    {"",             32,  4, Enc::Filler},
};
inline constexpr Layout kExpenseTotalLayout{"EXPRPT.TMP", 35, kExpenseTotalFields};
static_assert(tilesRecord(kExpenseTotalFields, 35));

}  // namespace records
