#pragma once
// The three shapes of a form's data and the conversions between them: the screen
// image (every field's characters, blank-padded, one after another), the field
// values (a text or a number per field) and the stored record (the record fields
// packed from byte 1: text at its Length, numbers as 2-byte integers and 4- and
// 8-byte Microsoft Binary Format reals).

#include <string>
#include <string_view>
#include <vector>

#include "forms/form_definition.h"

namespace forms {

struct FieldValue {
  std::string text;    // text fields
  double number = 0;   // integer, single and double fields
  std::string stored;  // a number read from a record: its bytes, written back unchanged
                       // while the value is not replaced by a typed one
};
using FieldValues = std::vector<FieldValue>;  // field n is values[n - 1]

// The characters of field n in the image.
std::string_view fieldText(const FormDefinition& form, std::string_view image, int n);

// True when the typed text of a numeric field is a number its type can hold: blank
// (zero), or an optional sign, digits and at most one decimal point, with blanks
// only before and after.
bool acceptsNumber(FieldType type, std::string_view text);
// The value of a numeric field's text: leading blanks skipped, reading stops at the
// first character that cannot continue a number, no digits give 0.
double numberFromText(std::string_view text);

// A number as a numeric field shows it: rounded to cents, "0" below 0.001, a minus
// sign for a negative value, no leading blank, left-justified, blank-padded and cut
// to `length` characters. `rounded` receives the rounded value.
std::string numberImage(double value, int length, double* rounded = nullptr);

// Every field's value read from the image.
FieldValues imageToValues(const FormDefinition& form, std::string_view image);
// Every field's value read from a record string that begins with the first record
// field; the action field of a keyed form is blank.
FieldValues recordToValues(const FormDefinition& form, std::string_view record);
// The record string of the values, blank wherever no field is stored. A number keeps
// the bytes it was read with; a typed whole number of cents in a double field is
// stored as the 8-byte real nearest its decimal value, as amounts are.
std::string valuesToRecord(const FormDefinition& form, const FieldValues& values);
// The key a field's value gives a record-manager search: its text, or its number in
// the field's stored encoding.
std::string keyBufferOf(const FieldDefinition& field, const FieldValue& value);

}  // namespace forms
