#pragma once
// The record manager's operation codes and status numbers. These numbers are the
// contract every caller relies on, so they cross the store boundary unchanged.

namespace store {

enum class Op : int {
  Open = 0,               // key buffer: the file name; the handle gets no position
  Close = 1,              // the handle forgets its file and position
  Insert = 2,             // the new record becomes the current record
  Update = 3,             // REQUIRES a current record; it stays current with its new keys
  Delete = 4,             // REQUIRES a current record; Get Next/Previous go on from its place
  GetEqual = 5,           // first record (in duplicate order) whose key equals the key buffer
  GetNext = 6,            // the record after the current one in the order of the key asked for
  GetPrevious = 7,        // the record before the current one in that order
  GetGreater = 8,         // first record whose key is greater than the key buffer
  GetGreaterOrEqual = 9,  // first record whose key is greater than or equal to the key buffer
  GetFirst = 12,          // first record in key order
  GetLast = 13,           // last record in key order
  SetDirectory = 17,      // handled by the frame, which owns the drives and directories
  GetDirectory = 18,
  BeginTransaction = 19,  // the changes up to End Transaction become durable together
  EndTransaction = 20,
  AbortTransaction = 21,  // every change since Begin Transaction is undone
};

namespace status {
inline constexpr int kOk = 0;
inline constexpr int kIoError = 2;              // a damaged or unreadable store
inline constexpr int kFileNotOpen = 3;
inline constexpr int kKeyNotFound = 4;
inline constexpr int kDuplicateKey = 5;
inline constexpr int kInvalidKeyNumber = 6;
inline constexpr int kInvalidPositioning = 8;   // no current record
inline constexpr int kEndOfFile = 9;
inline constexpr int kFileNotFound = 12;
inline constexpr int kManagerUnavailable = 20;
inline constexpr int kDataBufferTooShort = 22;
inline constexpr int kInvalidOperation = 1;     // an operation code the store does not offer
inline constexpr int kTransactionActive = 37;   // Begin Transaction inside a transaction
inline constexpr int kNoTransaction = 39;       // End or Abort without a transaction
inline constexpr int kFileLocked = 85;          // another process held the store too long
}  // namespace status

}  // namespace store
