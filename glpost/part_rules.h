#pragma once
// The posting rules of a voucher part live in records/, shared with the expense
// distribution report's summary page; the posting run uses them by these names.

#include "glpost/run_values.h"
#include "records/posting_rules.h"

namespace glpost {

using records::Cents;
using records::ExpenseOutcome;
using records::PartAmounts;
using records::RunTotals;
using records::addPayment;
using records::cashIndex;
using records::discountTaken;
using records::expenseSide;
using records::isPartialPart;
using records::paidInFull;
using records::paymentReady;
using records::worthPosting;

}  // namespace glpost
