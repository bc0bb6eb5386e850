#include "frame/voucher_number_set.h"

#include <algorithm>
#include <bit>

#include "records/voucher_layouts.h"

namespace frame {

namespace {

static_assert(records::kInvoiceLayout.field("VoucherNo").width <= 7, "a voucher number packs into 56 bits");

constexpr uint64_t kUsed = uint64_t{1} << 63;

// The number's length above its characters, so that "12345" and "12345\0" differ.
uint64_t pack(std::string_view voucher_no) {
  voucher_no = voucher_no.substr(0, 7);
  uint64_t packed = voucher_no.size();
  for (const char c : voucher_no) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed | kUsed;
}

uint64_t mix(uint64_t x) {  // splitmix64's finaliser: neighbouring numbers fall far apart
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

// At most half full, so that a look-up probes a slot or two.
VoucherNumberSet::VoucherNumberSet(size_t expected) : slots_(std::bit_ceil(std::max<size_t>(2 * expected, 64)), 0) {}

size_t VoucherNumberSet::slotOf(uint64_t packed) const {
  const size_t mask = slots_.size() - 1;
  size_t i = mix(packed) & mask;
  while (slots_[i] != 0 && slots_[i] != packed) i = (i + 1) & mask;
  return i;
}

void VoucherNumberSet::insert(std::string_view voucher_no) {
  const uint64_t packed = pack(voucher_no);
  const size_t i = slotOf(packed);
  if (slots_[i] == packed) return;
  slots_[i] = packed;
  if (++count_ * 2 > slots_.size()) grow();
}

void VoucherNumberSet::grow() {
  std::vector<uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  for (const uint64_t packed : old)
    if (packed != 0) slots_[slotOf(packed)] = packed;
}

bool VoucherNumberSet::contains(std::string_view voucher_no) const {
  const uint64_t packed = pack(voucher_no);
  return slots_[slotOf(packed)] == packed;
}

}  // namespace frame
