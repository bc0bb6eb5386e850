#pragma once
// One form on the screen: its definition, the screen image, the field values and
// the editor's flags, with the operations a screen is built from (draw, show the
// values, edit one pass, clear, show a message) and the conversions between image,
// values and record. A screen adds its own behaviour through the hooks.
//
// A number too long for its field is shown cut, but the cut text is never read back:
// a numeric field keeps the value it was shown with until the operator edits it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/conversions.h"
#include "forms/form_definition.h"
#include "frame/context.h"

namespace forms {

struct FormHooks {
  // The cursor enters field n by any key but Up or Left.
  std::function<void(int n)> fieldEntered;
  // Field n was shown with a record's value.
  std::function<void(int n)> valueShown;
  // Keyed screens: the end of every editing pass, with the image as typed.
  std::function<void()> passEnded;
  // The operator erased the form with F2.
  std::function<void()> erased;
  // The form was cleared for a new record.
  std::function<void()> cleared;
  // Every move of the cursor, after the field-entry checks and before fieldEntered:
  // from field `from` (0 at the start of a pass) to field `to`, `forward` false for
  // Up and Left. Returns the field the cursor goes to instead, or `to`; a screen
  // whose form holds more than it shows (a block of rows that scrolls) moves it here.
  std::function<int(int from, int to, bool forward)> route;
  // The cursor is to leave field n (by any key that moves on or ends the pass but
  // Esc): a message when the field's text cannot be kept. The cursor then stays in
  // the field with the text as typed.
  std::function<std::optional<std::string>(int n)> refusal;
  // F10: a field to go back to and why, when the fields together cannot be saved.
  std::function<std::optional<std::pair<int, std::string>>()> saveRefusal;
};

class Form {
 public:
  Form(frame::ProgramContext& ctx, FormDefinition definition, FormHooks hooks = {});

  const FormDefinition& definition() const { return def_; }
  FormDefinition& definition() { return def_; }

  // Clears the screen and draws the title, the labels, every prompt and empty field.
  void draw();
  // Writes every field's value into the image and onto the screen.
  void showValues();
  // Runs the field editor from field 1; returns the key that ended the pass.
  uint8_t edit();
  // Blanks every field but the action field.
  void clear();
  // Beeps and shows the text centred and bright on row 25 until the next key.
  void showMessage(const std::string& text);
  // The same for a value refused at its field: the changed flag stays, since the
  // operator's typing stays on the form.
  void showRefusal(const std::string& text);

  void imageToValues();
  // Also clears the changed flag: what the form shows is then the record on file.
  void recordToValues(std::string_view record);
  std::string valuesToRecord();

  const std::string& image() const { return image_; }
  std::string_view text(int n) const { return fieldText(def_, image_, n); }
  // Replaces field n's characters in the image and on the screen.
  void setText(int n, std::string_view text);
  const FieldValues& values() const { return values_; }
  const FieldValue& value(int n) const { return values_.at(static_cast<size_t>(n - 1)); }

  char actionLetter() const { return action_letter_; }
  void setActionLetter(char c) { action_letter_ = c; }
  bool changed() const { return changed_; }
  // The operator typed or blanked a character of field n since it was last shown or
  // set: a value already on file is checked only once it is edited.
  bool edited(int n) const { return edited_.at(static_cast<size_t>(n - 1)); }
  void clearChanged() { changed_ = false; }
  bool loaded() const { return loaded_; }
  void clearLoaded() { loaded_ = false; }
  uint8_t exitKey() const { return exit_key_; }

  // Prints field n's characters up to the last non-blank one and a dot for every
  // trailing blank.
  void printField(int n, uint8_t attr);

 private:
  class Editor;

  char& imageAt(int n, int position);
  void markEdited(int n, bool at_first_position_rule_applies);

  frame::ProgramContext& ctx_;
  FormDefinition def_;
  FormHooks hooks_;
  std::string image_;
  FieldValues values_;
  std::vector<bool> shown_;   // the field still holds the text its value was shown as
  std::vector<bool> edited_;  // see edited()
  char action_letter_ = ' ';
  bool changed_ = false;
  bool loaded_ = false;
  bool message_ = false;
  uint8_t exit_key_ = 0;
};

}  // namespace forms
