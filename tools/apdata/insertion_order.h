#pragma once
// The records of a record file in an order that, inserted afresh, gives every key
// the duplicate order the file has: a copy of a file must list a vendor's vouchers
// on key 1 as the original does, and the store keeps duplicates in the order they
// were added. The store gives no insertion order out, so it is worked out from the
// files' own orders: each key with duplicates says which of its equal records came
// first, and an order that agrees with every key is taken, key 0 order where the
// keys leave a choice.

#include <string>
#include <vector>

#include "store/handle.h"

namespace apdata {

// Every record of the file open on `h`. Throws CommandError naming `name` when the
// file cannot be read whole or its keys disagree with each other (a damaged store).
std::vector<std::string> readInInsertionOrder(store::Handle& h, const std::string& name);

}  // namespace apdata
