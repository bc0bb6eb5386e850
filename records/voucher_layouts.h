/*
 * Describes the fixed-length records of the voucher, description and distribution files. Each
 * Field gives a name, a start position counted from 1, a length and an encoding; a Layout joins
 * such a table to a file name and a record length. Every table is put through tilesRecord at
 * compile time, so one that fails the check does not build. The positions are the format on disk,
 * so moving a field makes records already written unreadable.
 */
#pragma once
// Voucher files: INVOICE and APHIST (normal layout), SFINV (single-fund layout),
// the descriptions INVDESC and the distribution lines APDISTR and SFDISTR. The
// SFDISTR layout is also that of the work file SFWORK.TMP.

#include "records/fields.h"

namespace records {

// Positions 1-110, common to INVOICE and SFINV.
#define AP_VOUCHER_COMMON_FIELDS                 \
  {"VendorKey",          1,  5, Enc::Text},      \
  {"VoucherNo",          6,  6, Enc::Text},      \
  {"DueDate",           12,  6, Enc::Date},      \
  {"InvoiceNo",         18, 10, Enc::Text},      \
  {"InvoiceAmount",     28,  8, Enc::Dbl},       \
  {"InvoiceDate",       36,  6, Enc::Date},      \
  {"DiscountDate",      42,  6, Enc::Date},      \
  {"DiscountAmount",    48,  8, Enc::Dbl},       \
  {"PartialPayAmount",  56,  8, Enc::Dbl},       \
  {"CashAccount",       64,  1, Enc::Text},      \
  {"CheckNo",           65,  6, Enc::Text},      \
  {"CheckDate",         71,  6, Enc::Date},      \
  {"PoNumber",          77, 15, Enc::Text},      \
  {"InvoicePosted",     92,  1, Enc::Flag},      \
  {"PayStatus",         93,  1, Enc::Flag},      \
  {"SplitAmount",       94,  8, Enc::Dbl},       \
  {"PaymentPosted",    102,  1, Enc::Flag},      \
  {"PaidToDate",       103,  8, Enc::Dbl}

// The 110 common positions are followed by 1 + 8 + 1 = 10 more, which gives 120. Recurring is at
// 111 here but at 136 in SFINV, so a record must be read with the layout of its own file.
inline constexpr Field kInvoiceFields[] = {
    AP_VOUCHER_COMMON_FIELDS,
    {"Recurring",        111,  1, Enc::Flag},
    {"PostingStamp",     112,  8, Enc::Text},
    {"",                 120,  1, Enc::Filler},
};
inline constexpr Layout kInvoiceLayout{"INVOICE", 120, kInvoiceFields};
// Uses the field table of INVOICE itself, so a change to that table changes both files.
inline constexpr Layout kHistoryLayout{"APHIST", 120, kInvoiceFields};
static_assert(tilesRecord(kInvoiceFields, 120));

inline constexpr Field kSingleFundVoucherFields[] = {
    AP_VOUCHER_COMMON_FIELDS,
    {"VoucherDescription", 111, 25, Enc::Text},
    {"Recurring",          136,  1, Enc::Flag},
};
inline constexpr Layout kSingleFundVoucherLayout{"SFINV", 136, kSingleFundVoucherFields};
static_assert(tilesRecord(kSingleFundVoucherFields, 136));

#undef AP_VOUCHER_COMMON_FIELDS

// The voucher number a voucher file keeps for the voucher entry's own header record.
inline constexpr std::string_view kHeaderVoucherNo = "HEADR ";
// Six characters, the full width of VoucherNo, like kHeaderVoucherNo; it ends in a zero instead of
// a blank, so a comparison with one constant does not find the other.
inline constexpr std::string_view kHistoryHeaderVoucherNo = "HEADR0";

inline constexpr Field kVoucherDescriptionFields[] = {
    {"VoucherNo",           1,  6, Enc::Text},
    {"VoucherDescription",  7, 25, Enc::Text},
};
inline constexpr Layout kVoucherDescriptionLayout{"INVDESC", 31, kVoucherDescriptionFields};
static_assert(tilesRecord(kVoucherDescriptionFields, 31));

inline constexpr Field kDistributionFields[] = {
    {"VoucherNo",    1, 6, Enc::Text},
    {"DistAccount",  7, 4, Enc::Text},
    {"DistSub",     11, 4, Enc::Text},
    {"DistAmount",  15, 8, Enc::Dbl},
    {"DistFlag",    23, 1, Enc::Flag},
    {"",            24, 2, Enc::Filler},
};
inline constexpr Layout kDistributionLayout{"APDISTR", 25, kDistributionFields};
static_assert(tilesRecord(kDistributionFields, 25));

// CompanyCode comes first, so VoucherNo starts at 7 and not at 1 as in APDISTR, and the fields
// after it move along too.
inline constexpr Field kSingleFundDistributionFields[] = {
    {"CompanyCode",    1, 6, Enc::Text},
    {"VoucherNo",      7, 6, Enc::Text},
    {"DistAccount",   13, 4, Enc::Text},
    {"DistSub",       17, 4, Enc::Text},
    {"DistAmount",    21, 8, Enc::Dbl},
    {"DistDiscount",  29, 8, Enc::Dbl},
    {"VendorKey",     37, 5, Enc::Text},
    {"DistReference", 42, 6, Enc::Text},
    {"DistMark",      48, 1, Enc::Flag},
};
inline constexpr Layout kSingleFundDistributionLayout{"SFDISTR", 48, kSingleFundDistributionFields};
static_assert(tilesRecord(kSingleFundDistributionFields, 48));

}  // namespace records
