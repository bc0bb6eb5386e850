#include "forms/form.h"

#include "frame/message.h"
#include "frame/screen_text.h"

namespace forms {

Form::Form(frame::ProgramContext& ctx, FormDefinition definition, FormHooks hooks)
    : ctx_(ctx),
      def_(std::move(definition)),
      hooks_(std::move(hooks)),
      image_(static_cast<size_t>(def_.imageLength()), ' '),
      values_(forms::imageToValues(def_, image_)),
      shown_(static_cast<size_t>(def_.count()), false),
      edited_(static_cast<size_t>(def_.count()), false) {}

char& Form::imageAt(int n, int position) {
  return image_[static_cast<size_t>(def_.field(n).ImagePosition - 1 + position - 1)];
}

void Form::draw() {
  frame::ShowMessage(ctx_, {.title = true});
  message_ = false;
  for (const auto& l : def_.labels) frame::PrintAt(ctx_.screen(), l.row, l.column, l.text);
  for (const auto& f : def_.fields) {
    frame::PrintAt(ctx_.screen(), f.Row, f.Column, f.Prompt, f.isKey() ? console::kBright : console::kNormal);
    // The dots start at the input column even where a longer label runs into it.
    frame::PrintAt(ctx_.screen(), f.Row, f.InputColumn - 1, " " + std::string(static_cast<size_t>(f.Length), '.'));
  }
}

void Form::printField(int n, uint8_t attr) {
  const FieldDefinition& f = def_.field(n);
  std::string shown(text(n));
  const size_t last = shown.find_last_not_of(' ');
  const size_t kept = last == std::string::npos ? 0 : last + 1;
  for (size_t i = kept; i < shown.size(); ++i) shown[i] = '.';
  frame::PrintAt(ctx_.screen(), f.Row, f.InputColumn, shown, attr);
}

void Form::setText(int n, std::string_view text) {
  std::string t(text);
  t.resize(static_cast<size_t>(def_.field(n).Length), ' ');
  image_.replace(static_cast<size_t>(def_.field(n).ImagePosition - 1), t.size(), t);
  shown_[static_cast<size_t>(n - 1)] = false;
  edited_[static_cast<size_t>(n - 1)] = false;
  printField(n, console::kNormal);
}

void Form::showValues() {
  for (int n = 1; n <= def_.count(); ++n) {
    const FieldDefinition& f = def_.field(n);
    FieldValue& v = values_[static_cast<size_t>(n - 1)];
    std::string t = f.isNumeric() ? numberImage(v.number, f.Length, &v.number) : v.text;
    t.resize(static_cast<size_t>(f.Length), ' ');
    image_.replace(static_cast<size_t>(f.ImagePosition - 1), t.size(), t);
    printField(n, console::kNormal);
    shown_[static_cast<size_t>(n - 1)] = true;
    edited_[static_cast<size_t>(n - 1)] = false;
    if (hooks_.valueShown) hooks_.valueShown(n);
  }
}

void Form::clear() {
  if (hooks_.cleared) hooks_.cleared();
  for (int n = def_.firstRecordField(); n <= def_.count(); ++n) setText(n, "");
}

void Form::showMessage(const std::string& text) {
  changed_ = false;
  showRefusal(text);
}

void Form::showRefusal(const std::string& text) {
  ctx_.console.beep();
  message_ = true;
  // Nothing of an earlier line ("Please Wait . . .") stays beside the message.
  frame::WriteScreenText(ctx_.screen(), std::string(80, ' '), 25, 1, console::kNormal);
  frame::ShowMessage(ctx_, {.text = text, .row = 25, .bright = true});
}

void Form::imageToValues() {
  const FieldValues typed = forms::imageToValues(def_, image_);
  for (int n = 1; n <= def_.count(); ++n) {
    const auto i = static_cast<size_t>(n - 1);
    // A number shown cut to its field keeps its whole value unless it was edited.
    if (def_.field(n).isNumeric() && shown_[i]) continue;
    values_[i] = typed[i];
  }
}

void Form::recordToValues(std::string_view record) {
  values_ = forms::recordToValues(def_, record);
  if (def_.keyed()) action_letter_ = ' ';
  loaded_ = true;
  // The form now holds the record as it is on file: nothing is unsaved.
  changed_ = false;
}

std::string Form::valuesToRecord() {
  loaded_ = false;
  return forms::valuesToRecord(def_, values_);
}

void Form::markEdited(int n, bool look_at_action_letter) {
  shown_[static_cast<size_t>(n - 1)] = false;
  edited_[static_cast<size_t>(n - 1)] = true;
  if (!def_.keyed()) {
    changed_ = true;
    return;
  }
  // Typing a new record's key, or any field of a record being added, is no change
  // of a record on file.
  if (n == 1 || def_.field(n).KeyNumber == 0) return;
  if (look_at_action_letter && (action_letter_ == 'A' || action_letter_ == 'a')) return;
  changed_ = true;
}

}  // namespace forms
