// Compiled by the FieldNames tests (records/CMakeLists.txt) with FIELD_NAME set to
// a name of the vendor table, which must compile, and to a misspelt one, which
// must not: field access is checked when the code is built.
#include "records/vendor_layout.h"

const records::Field& fieldOfTheTest() {
  static constexpr const records::Field& f = records::kVendorLayout.field(FIELD_NAME);
  return f;
}
