#pragma once
// Which vouchers this run has reached, so that each is counted once in its
// summary however many distributions lead to it. The run stamp written into a
// voucher is the seconds of the time of day, two characters: a run started at the
// same second of another minute, or a ledger posting whose stamp begins with the
// same hour, left the same two characters, so the stamp alone cannot tell. Before
// the scan the run lists the vouchers that already hold its stamp; a voucher is
// reached when it holds the stamp and is not among them, or was among them and has
// been reached since. Nothing is kept for a voucher whose stamp differs, which is
// every voucher in the usual run, so memory does not grow with the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace distrpt {

class ReachedVouchers {
 public:
  explicit ReachedVouchers(std::string stamp) : stamp_(std::move(stamp)) {}

  // Before the scan, every voucher on file in voucher-number order: its number and
  // the posting stamp it holds.
  void onFile(std::string_view voucher_no, std::string_view stored_stamp);

  // Whether this run has reached the voucher, which holds `stored_stamp` now.
  bool reached(std::string_view voucher_no, std::string_view stored_stamp) const;
  // The run has written its stamp into the voucher.
  void reach(std::string_view voucher_no);

 private:
  bool holdsStamp(std::string_view stored) const { return stored.substr(0, stamp_.size()) == stamp_; }
  // Where the voucher stands among those that held the stamp before the run, or -1.
  long earlier(std::string_view voucher_no) const;

  std::string stamp_;
  std::vector<uint64_t> held_before_;  // packed numbers, ascending
  std::vector<bool> reached_since_;    // beside each of them
};

}  // namespace distrpt
