#pragma once
// The record manager's status as the programs see it: a named type holding the
// contract's number (the store keeps its own ints, store/status.h), with names for
// the outcomes a caller interprets instead of bare literals. It compares equal to
// the store's numbers, so `status == store::status::kKeyNotFound` reads as before.

#include "store/status.h"

namespace frame {

class Status {
 public:
  constexpr Status() = default;
  constexpr explicit Status(int code) : code_(code) {}

  constexpr int code() const { return code_; }
  constexpr bool ok() const { return code_ == store::status::kOk; }
  constexpr bool keyNotFound() const { return code_ == store::status::kKeyNotFound; }
  constexpr bool duplicateKey() const { return code_ == store::status::kDuplicateKey; }
  constexpr bool endOfFile() const { return code_ == store::status::kEndOfFile; }

  friend constexpr bool operator==(Status, Status) = default;
  friend constexpr bool operator==(Status s, int code) { return s.code_ == code; }

 private:
  int code_ = store::status::kOk;
};

// The statuses the record-manager call hands back to its caller; every other one
// ends the program (frame/call.h).
namespace status {
inline constexpr Status kOk{store::status::kOk};
inline constexpr Status kKeyNotFound{store::status::kKeyNotFound};
inline constexpr Status kDuplicateKey{store::status::kDuplicateKey};
inline constexpr Status kInvalidPositioning{store::status::kInvalidPositioning};  // no current record
inline constexpr Status kEndOfFile{store::status::kEndOfFile};
inline constexpr Status kKeyNotModifiable{10};  // an Update that would change an unmodifiable key
inline constexpr Status kCloseError{17};
// Set Directory to a folder that does not exist, or a path that is not a plain DOS path.
inline constexpr Status kDirectoryError{35};
}  // namespace status

}  // namespace frame
