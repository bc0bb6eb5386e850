#pragma once
// The posting rules of one voucher part, shared by the ledger posting and the
// expense distribution report's summary page so that the two always agree: when it counts as paid, ready for its
// payment to be posted, entitled to its discount; what its payment adds to the
// run's totals (payment side) and what a distribution of it posts as expense
// (expense side). Pure functions over the voucher's values, so each rule is
// tested on its own.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/money.h"
#include "records/voucher.h"

namespace records {

enum class Method { Accrual, Cash };
// Cash when the company record's accounting method is "C" or "c".
Method methodOf(std::string_view accounting_method);

// What a run posts or reports: the accounting method and the cut-off date (YYMMDD,
// "999999" without a limit) every date test compares with.
struct PostingPeriod {
  Method method = Method::Accrual;
  std::string cut_off;
};

// Amounts of the whole run. Index 1..4 of `cash` are the cash accounts.
struct RunTotals {
  Cents ap;
  std::array<Cents, 5> cash{};
  Cents discount, prepaid_in, prepaid_out;
};

// Amounts of the voucher part being processed, for its own payment entries.
struct PartAmounts {
  Cents discount, prepaid_in, prepaid_out, cash, ap;
  Cents sum() const { return discount + prepaid_in + prepaid_out + cash + ap; }
};

bool isPartialPart(const Voucher& v);  // part digit other than "0"
int cashIndex(const Voucher& v);       // its cash account 1..4, 1 when not a digit 1-4
bool paidInFull(const Voucher& v);
bool paymentReady(const Voucher& v, const PostingPeriod& run);
bool discountTaken(const Voucher& v);
inline bool worthPosting(Cents amount) { return differsFromZero(amount); }

// Adds a payment-ready part's payment to the totals, once per run. A payment that
// went to pre-paid expense in an earlier run ("C") leaves pre-paid with the whole
// invoice amount it entered with, and its discount, credited then, is not credited
// again. A payment none of the cases posts adds nothing, its discount included.
void addPayment(const Voucher& v, const PostingPeriod& run, RunTotals& totals, PartAmounts& part);

// What a distribution posts as expense for one part.
struct ExpenseOutcome {
  bool postable = false;
  Cents amount;        // the amount to post when postable
  bool stamp = false;  // the part is to be stamped as reached by this run
};

// `allocated`: for the cash method and a partial part, what this distribution
// receives from the part (nothing or zero: it receives nothing). `first_reach`:
// the part was not yet reached by this run; the A/P total grows only then.
ExpenseOutcome expenseSide(const Voucher& v, Cents dist_amount, const PostingPeriod& run,
                           std::optional<Cents> allocated, bool first_reach, RunTotals& totals, PartAmounts& part);

// What the posting of a part's payment put in the ledger (debit positive, credit
// negative), read from the part as it stands once posted: accrual "P" credits the
// cash and the discount and clears the payable; accrual "C" put the payment into
// pre-paid expense with the whole invoice amount; the cash method credits the cash
// and the discount against the expense, whose entries the caller takes from the
// distributions. Nothing (all zero) for a payment not posted. A void reverses it.
struct PostedPayment {
  int cash_index = 1;
  Cents cash, discount, ap, prepaid;
  bool expense = false;  // cash method: the distributions' expense was posted with it
  Cents sum() const { return cash + discount + ap + prepaid; }
};
PostedPayment postedPayment(const Voucher& v, Method method);

}  // namespace records
