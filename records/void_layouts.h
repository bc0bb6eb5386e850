#pragma once
// The history of voided checks, kept beside the vouchers (file group 3) so that a
// void is written in one transaction with the vouchers it opens again. VOIDCHK
// holds the void itself, VOIDVCH each voucher the check had paid, and VOIDDIST the
// expense entries the ledger posting had made for such a payment under the cash
// method. The amounts "as posted" are what the ledger received when the payment was
// posted (debit positive, credit negative); the ledger posting's reversal of the
// void is their negation. docs/chkvoid.md tells the whole protocol.

#include "records/fields.h"

namespace records {

// The void of one check: key 0 is the cash account, the check number and the check
// date (1-13).
inline constexpr Field kVoidCheckFields[] = {
    {"VoidCashAccount",   1,  1, Enc::Text},
    {"CheckNo",           2,  6, Enc::Text},   // zero-filled, as the vouchers kept it
    {"CheckDate",         8,  6, Enc::Date},
    {"VoidDate",         14,  6, Enc::Date},
    {"VendorKey",        20,  5, Enc::Text},
    {"Payee",            25, 25, Enc::Text},   // the name printed on the check
    {"CheckAmount",      50,  8, Enc::Dbl},    // the check's net amount
    {"VoidReason",       58, 30, Enc::Text},
    {"VoucherCount",     88,  2, Enc::Int},    // VOIDVCH records of the void
    {"CheckBookId",      90, 15, Enc::Text},   // blank without the check-book link
    // "W" waiting to reach the check book, "P" posted there, "M" no CHKACCT account,
    // "U" the check book holds no record of the check, "N" not linked or nothing to post.
    {"CheckBookState",  105,  1, Enc::Flag},
    // "W" a posted payment waits for its reversal, "P" reversed by the ledger
    // posting, "N" the payment was never posted: nothing to reverse.
    {"ReversalState",   106,  1, Enc::Flag},
    {"ReversalStamp",   107,  8, Enc::Text},   // run stamp of the posting that reversed it
    // "W" the void's positive pay file is still to be written, "P" written, "N" no
    // positive pay (none set up, or a check the bank was never told of).
    {"PositivePayState", 115, 1, Enc::Flag},
    {"PositivePayStamp", 116, 13, Enc::Text},  // YYMMDD-HHMMSS that names the file
};
inline constexpr Layout kVoidCheckLayout{"VOIDCHK", 128, kVoidCheckFields};
static_assert(tilesRecord(kVoidCheckFields, 128));

// A voucher the voided check had paid: key 0 is the void's key and the line (1-16).
inline constexpr Field kVoidVoucherFields[] = {
    {"VoidCashAccount",   1,  1, Enc::Text},
    {"CheckNo",           2,  6, Enc::Text},
    {"CheckDate",         8,  6, Enc::Date},
    {"VoidLine",         14,  3, Enc::Text},   // 001, 002, ...
    {"VoucherNo",        17,  6, Enc::Text},   // the voucher or part that carried the check
    // "W" the whole voucher got its payment fields back; "J" a part split off by the
    // payment, joined back into its whole voucher (ReopenedVoucherNo) and deleted.
    {"ReopenedHow",      23,  1, Enc::Flag},
    {"ReopenedVoucherNo", 24, 6, Enc::Text},
    {"VendorKey",        30,  5, Enc::Text},
    {"InvoiceNo",        35, 10, Enc::Text},
    {"InvoiceDate",      45,  6, Enc::Date},
    {"AmountPaid",       51,  8, Enc::Dbl},    // paid on the check, discount included
    {"DiscountTaken",    59,  8, Enc::Dbl},
    {"NetPaid",          67,  8, Enc::Dbl},
    {"PaymentPosted",    75,  1, Enc::Flag},   // as the voucher had them when it was voided
    {"InvoicePosted",    76,  1, Enc::Flag},
    {"PostedCashIndex",  77,  1, Enc::Text},   // cash account 1-4 of the set-up accounts
    {"PostedCash",       78,  8, Enc::Dbl},
    {"PostedDiscount",   86,  8, Enc::Dbl},
    {"PostedAp",         94,  8, Enc::Dbl},
    {"PostedPrepaid",   102,  8, Enc::Dbl},
};
inline constexpr Layout kVoidVoucherLayout{"VOIDVCH", 109, kVoidVoucherFields};
static_assert(tilesRecord(kVoidVoucherFields, 109));

// An expense entry of a payment posted under the cash method: key 0 is the voucher
// line's key and the entry (1-19).
inline constexpr Field kVoidExpenseFields[] = {
    {"VoidCashAccount",   1,  1, Enc::Text},
    {"CheckNo",           2,  6, Enc::Text},
    {"CheckDate",         8,  6, Enc::Date},
    {"VoidLine",         14,  3, Enc::Text},
    {"ExpenseLine",      17,  3, Enc::Text},
    {"DistAccount",      20,  4, Enc::Text},
    {"DistSub",          24,  4, Enc::Text},
    {"PostedExpense",    28,  8, Enc::Dbl},
};
inline constexpr Layout kVoidExpenseLayout{"VOIDDIST", 35, kVoidExpenseFields};
static_assert(tilesRecord(kVoidExpenseFields, 35));

// The key of a void: cash account, check number and check date.
inline constexpr int kVoidKeyLength = 13;

}  // namespace records
