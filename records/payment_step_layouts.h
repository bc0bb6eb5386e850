#pragma once
// The journal that makes a check run's recording and check-book posting happen
// exactly once. PAYSTEP and PAYCHKS live beside the vouchers (file group 3), so
// they are written in the same transaction as the recording; CHKPOST lives beside
// the check book, so each check's mark is written in the same transaction as its
// posting. docs/payrun-exactly-once.md tells the whole protocol.

#include "records/fields.h"

namespace records {

// One record per cash account whose recorded check run is not finished yet.
inline constexpr Field kPaymentStepFields[] = {
    {"StepCashAccount",  1,  1, Enc::Text},
    {"StepRunId",        2, 16, Enc::Text},  // 16 hexadecimal digits, new for every run
    {"StepCheckDate",   18,  6, Enc::Date},
    {"StepCheckBookId", 24, 15, Enc::Text},  // blank without the check-book link
    {"StepChecks",      39,  2, Enc::Int},   // PAYCHKS records of the run
    {"StepBatchCount",  41,  2, Enc::Int},   // BatchCount of the batch it recorded
    {"StepBatchPrint",  43, 16, Enc::Text},  // fingerprint of that batch's entries
    {"StepOverflow",    59,  2, Enc::Int},   // overflow records of the run
    {"StepRecorded",    61,  2, Enc::Int},   // batch entries recorded
    {"",                63,  2, Enc::Filler},
};
inline constexpr Layout kPaymentStepLayout{"PAYSTEP", 64, kPaymentStepFields};
static_assert(tilesRecord(kPaymentStepFields, 64));

// The checks of a recorded run that go to the check book: its transfer records.
inline constexpr Field kPaymentStepCheckFields[] = {
    {"StepCashAccount",  1,  1, Enc::Text},
    {"StepCheckSeq",     2,  4, Enc::Text},  // transfer record number, 4 digits
    {"CheckNo",          6,  8, Enc::Text},  // as CHKBOOK.TMP holds it
    {"Payee",           14, 30, Enc::Text},
    {"NetAmount",       44,  8, Enc::Dbl},
};
inline constexpr Layout kPaymentStepCheckLayout{"PAYCHKS", 51, kPaymentStepCheckFields};
static_assert(tilesRecord(kPaymentStepCheckFields, 51));

// A check of a run that has reached the check book (or was found to have no account).
inline constexpr Field kCheckPostedFields[] = {
    {"CompanyCode",      1,  6, Enc::Text},
    {"StepCashAccount",  7,  1, Enc::Text},
    {"StepRunId",        8, 16, Enc::Text},
    {"StepCheckSeq",    24,  4, Enc::Text},
    {"PostResult",      28,  1, Enc::Flag},  // "P" posted, "M" no CHKACCT record
};
inline constexpr Layout kCheckPostedLayout{"CHKPOST", 28, kCheckPostedFields};
static_assert(tilesRecord(kCheckPostedFields, 28));

}  // namespace records
