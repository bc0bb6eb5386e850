/*
 * Describes the fixed-width vendor record as a table of named fields, bound to its record name and
 * length and checked when the code is built.
 */
#pragma once
// The vendor record (VENDOR): the vendor form packed field after field, 159 bytes,
// and one blank.

#include "records/fields.h"

namespace records {

// Positions count from 1 and each field begins where the last one ends: VendorName at 6, 25 wide,
// ends at 30, so VendorAddress1 starts at 31. Changing a width shifts every position after it.
inline constexpr Field kVendorFields[] = {
    // name                   pos  width  enc
    {"VendorKey",               1,    5, Enc::Text},
    {"VendorName",              6,   25, Enc::Text},
    {"VendorAddress1",         31,   25, Enc::Text},
    {"VendorAddress2",         56,   25, Enc::Text},
    {"VendorCity",             81,   23, Enc::Text},
    {"VendorState",           104,    2, Enc::Text},
    {"VendorZip",             106,    9, Enc::Text},
    {"VendorPhoneArea",       115,    3, Enc::Text},
    {"VendorPhoneExchange",   118,    3, Enc::Text},
    {"VendorPhoneNumber",     121,    4, Enc::Text},
    {"VendorYtdPaid",         125,    8, Enc::Dbl},
    {"VendorExpenseAccount",  133,    4, Enc::Text},
    {"VendorExpenseSub",      137,    4, Enc::Text},
    {"VendorCashAccount",     141,    1, Enc::Text},
    {"VendorType",            142,    3, Enc::Text},
    {"VendorTaxId",           145,   15, Enc::Text},
    {"",                      160,    1, Enc::Filler},
};
// The length must match the last field's end: the filler at 160, 1 wide.
inline constexpr Layout kVendorLayout{"VENDOR", 160, kVendorFields};
static_assert(tilesRecord(kVendorFields, 160));

}  // namespace records
