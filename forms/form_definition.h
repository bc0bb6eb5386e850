#pragma once
// A form is a table of fields: where each prompt and field sits on the screen, how
// many characters the field takes, its type and the record-manager key it is. Loading
// a form derives each field's input column and its place in the screen image, and on
// keyed screens puts the built-in action field in front of the stored fields.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

enum class FieldType { Integer = 1, Single = 2, Text = 3, Double = 4 };

inline constexpr int kNoKey = -1;
// The stored forms of the information maintenance program hold at most 25 fields; a
// program's own form (a header with a block of rows) may ask for more.
inline constexpr int kMaxFields = 25;

// A field as a form's table gives it.
struct FieldSpec {
  std::string_view Prompt;
  int Row;
  int Column;
  int Length;
  FieldType Type;
  int KeyNumber;
};

struct FieldDefinition {
  std::string Prompt;
  int Row = 0;
  int Column = 0;
  int Length = 0;
  FieldType Type = FieldType::Text;
  int KeyNumber = kNoKey;
  int InputColumn = 0;    // Column + length of Prompt + 1: the field's first character
  int ImagePosition = 0;  // 1-based place of the field's first character in the image

  bool isNumeric() const { return Type != FieldType::Text; }
  bool isKey() const { return KeyNumber != kNoKey; }
  // Bytes the field takes in the record: its Length as text, 2, 4 or 8 as a number.
  int recordWidth() const;
};

// Keyed screens find, step through and add records, and begin with the action field;
// one-record screens edit the single record of their file.
enum class FormKind { Keyed, OneRecord };

// Text the form draws besides its fields (a column heading).
struct FormLabel {
  std::string_view text;
  int row;
  int column;
};

struct FormDefinition {
  FormKind kind = FormKind::OneRecord;
  int file_group = 0;
  std::vector<FieldDefinition> fields;  // field n is fields[n - 1]
  std::vector<FormLabel> labels;

  bool keyed() const { return kind == FormKind::Keyed; }
  int count() const { return static_cast<int>(fields.size()); }
  const FieldDefinition& field(int n) const { return fields.at(static_cast<size_t>(n - 1)); }
  FieldDefinition& field(int n) { return fields.at(static_cast<size_t>(n - 1)); }
  // The action field is never stored: records begin with field 2 on keyed screens.
  int firstRecordField() const { return keyed() ? 2 : 1; }
  int imageLength() const;
  int recordLength() const;
};

// The action field of keyed screens.
inline constexpr FieldSpec kActionField{"Do you wish to Retrieve or Add?", 24, 23, 1, FieldType::Text, kNoKey};

// Builds the form from its stored table; throws std::invalid_argument for more
// fields than `max_fields` or a field that does not fit its row.
FormDefinition loadForm(FormKind kind, int file_group, std::span<const FieldSpec> stored,
                        std::vector<FormLabel> labels = {}, int max_fields = kMaxFields);

}  // namespace forms
