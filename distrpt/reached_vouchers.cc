#include "distrpt/reached_vouchers.h"

#include <algorithm>

#include "records/voucher_layouts.h"

namespace distrpt {

namespace {

static_assert(records::kInvoiceLayout.field("VoucherNo").width <= 8, "a voucher number packs into 64 bits");

// The voucher number's characters, the first most significant, so that the packed
// numbers sort as the file's key does.
uint64_t pack(std::string_view voucher_no) {
  uint64_t packed = 0;
  for (size_t i = 0; i < 8; ++i)
    packed = packed << 8 | (i < voucher_no.size() ? static_cast<unsigned char>(voucher_no[i]) : 0u);
  return packed;
}

}  // namespace

void ReachedVouchers::onFile(std::string_view voucher_no, std::string_view stored_stamp) {
  if (!holdsStamp(stored_stamp)) return;
  const uint64_t packed = pack(voucher_no);
  // The file gives them in order; one out of order is put in its place.
  const auto at = held_before_.empty() || held_before_.back() < packed
                      ? held_before_.end()
                      : std::lower_bound(held_before_.begin(), held_before_.end(), packed);
  if (at != held_before_.end() && *at == packed) return;
  reached_since_.insert(reached_since_.begin() + (at - held_before_.begin()), false);
  held_before_.insert(at, packed);
}

long ReachedVouchers::earlier(std::string_view voucher_no) const {
  const uint64_t packed = pack(voucher_no);
  const auto at = std::lower_bound(held_before_.begin(), held_before_.end(), packed);
  return at != held_before_.end() && *at == packed ? at - held_before_.begin() : -1;
}

bool ReachedVouchers::reached(std::string_view voucher_no, std::string_view stored_stamp) const {
  if (!holdsStamp(stored_stamp)) return false;
  const long i = earlier(voucher_no);
  return i < 0 || reached_since_[static_cast<size_t>(i)];
}

void ReachedVouchers::reach(std::string_view voucher_no) {
  if (const long i = earlier(voucher_no); i >= 0) reached_since_[static_cast<size_t>(i)] = true;
}

}  // namespace distrpt
