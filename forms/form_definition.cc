/*
 * Builds a form definition from a table of field specs and measures it two ways, in image
 * characters and in record bytes; loading uses the first measure to place each field.
 */
#include "forms/form_definition.h"

#include <stdexcept>

namespace forms {

int FieldDefinition::recordWidth() const {
  switch (Type) {
    case FieldType::Integer: return 2;
    case FieldType::Single: return 4;
    case FieldType::Double: return 8;
    case FieldType::Text: break;
  }
  return Length;
}

int FormDefinition::imageLength() const {
  int n = 0;
  for (const auto& f : fields) n += f.Length;
  return n;
}

int FormDefinition::recordLength() const {
  int n = 0;
  // A number counts at its binary width, so a 6-character Double adds 8 here but 6 to the image.
  for (int i = firstRecordField(); i <= count(); ++i) n += field(i).recordWidth();
  return n;
}

FormDefinition loadForm(FormKind kind, int file_group, std::span<const FieldSpec> stored,
                        std::vector<FormLabel> labels, int max_fields) {
  FormDefinition form;
  form.kind = kind;
  form.file_group = file_group;
  form.labels = std::move(labels);
  auto add = [&](const FieldSpec& s) {
    FieldDefinition f;
    f.Prompt = std::string(s.Prompt);
    f.Row = s.Row;
    f.Column = s.Column;
    f.Length = s.Length;
    f.Type = s.Type;
    f.KeyNumber = s.KeyNumber;
    f.InputColumn = s.Column + static_cast<int>(s.Prompt.size()) + 1;
    // The new field is not in the list yet, so the sum covers only earlier ones: after the
    // one-character action field, the next starts at 2.
    f.ImagePosition = form.imageLength() + 1;
    if (f.Length < 1 || f.Row < 1 || f.Row > 25 || f.Column < 1 || f.InputColumn + f.Length - 1 > 80)
      throw std::invalid_argument("a form field does not fit its row: " + f.Prompt);
    form.fields.push_back(std::move(f));
  };
  if (kind == FormKind::Keyed) add(kActionField);
  for (const auto& s : stored) add(s);
  // The action field counts too: with a limit of 25, a keyed form takes 24 stored fields.
  if (form.count() > max_fields)
    throw std::invalid_argument("a form holds at most " + std::to_string(max_fields) + " fields");
  return form;
}

}  // namespace forms
