// The field editor: one editing pass over the form, from field 1 until a key ends
// it. The cursor moves through the fields and their character positions; printable
// keys go into the screen image; a numeric field refuses what cannot be a number
// with a beep and keeps the cursor until its text reads as one.

#include "forms/form.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/screen_text.h"

namespace forms {

namespace key = frame::key;

namespace {

constexpr const char* kPressF10 = " Press <F10> to Save Record ";
constexpr const char* kQuitQuestion = "Your work won't be saved if you quit now.  Do you want to quit? (Y/N)";

constexpr uint8_t kF2 = key::kF1 + 1, kF3 = key::kF1 + 2, kF4 = key::kF1 + 3, kF7 = key::kF1 + 6;

bool printable(uint8_t k) { return k >= 32 && k <= 125; }

bool canContinueNumber(uint8_t k) { return (k >= '0' && k <= '9') || k == '.' || k == '-' || k == '+' || k == ' '; }

}  // namespace

class Form::Editor {
 public:
  explicit Editor(Form& form) : f_(form), ctx_(form.ctx_), def_(form.def_) {}

  uint8_t run() {
    moveTo(1, true);
    for (;;) {
      placeCursor();
      const uint8_t k = readKey();
      if (printable(k)) {
        typeCharacter(k);
        continue;
      }
      switch (k) {
        case key::kBackspace: backspace(false); break;
        case key::kEnter: case key::kDown: case key::kRight:
          if (mayLeave()) moveTo(field_ == def_.count() ? 1 : field_ + 1, true);
          break;
        case key::kUp: case key::kLeft:
          if (mayLeave()) moveTo(field_ > 1 ? field_ - 1 : 1, false);
          break;
        case kF2: erase(); break;
        case kF7:
          editFieldMode();
          if (mayLeave()) moveTo(field_ == def_.count() ? 1 : field_ + 1, true);
          break;
        case kF3: case kF4: case key::kShiftF2: case key::kAltF3: case key::kAltF4:
          if (def_.keyed() && mayLeave()) return finish(k);
          break;
        case key::kF10:
          if (mayLeave() && maySave()) return finish(k);
          break;
        case key::kEsc:
          if (quitConfirmed()) return finish(k);
          break;
        default: break;  // F1, F5, F6, F8, F9, Alt-F2, Alt-F10 and the rest do nothing
      }
    }
  }

 private:
  const FieldDefinition& field() const { return def_.field(field_); }

  void placeCursor() {
    frame::Locate(ctx_.screen(), field().Row, field().InputColumn + position_ - 1);
    frame::CursorOn(ctx_.screen());
  }

  // A message stays on row 25 until the next key, which is then handled as usual.
  uint8_t readKey() {
    const uint8_t k = frame::ReadKey(ctx_);
    if (f_.message_) {
      clearRow25();
      f_.message_ = false;
      placeCursor();
    }
    return k;
  }

  void clearRow25() { frame::WriteScreenText(ctx_.screen(), std::string(80, ' '), 25, 1, console::kNormal); }

  // Goes to field n at its first position; unless the move came from Up or Left,
  // the field-entry checks run, which may move on to field 2.
  void moveTo(int n, bool checks) {
    const int from = started_ ? field_ : 0;
    started_ = true;
    field_ = n;
    position_ = 1;
    if (checks && def_.keyed()) {
      f_.action_letter_ = f_.image_[0];
      if (field_ == 2 && (f_.action_letter_ == 'R' || f_.action_letter_ == 'r')) f_.clear();
      // After a record has been read, a pass starts on its first field.
      if (field_ == 1 && f_.loaded_) {
        field_ = 2;
        f_.action_letter_ = ' ';
      }
    }
    if (f_.hooks_.route) field_ = f_.hooks_.route(from, field_, checks);
    if (checks && f_.hooks_.fieldEntered) f_.hooks_.fieldEntered(field_);
  }

  // A numeric field is left only when its text reads as a number of its type, and
  // any field only when the screen keeps its text.
  bool mayLeave() {
    if (field().isNumeric() && !acceptsNumber(field().Type, f_.text(field_))) {
      ctx_.console.beep();
      return false;
    }
    if (!f_.hooks_.refusal) return true;
    const auto why = f_.hooks_.refusal(field_);
    if (why) f_.showRefusal(*why);
    return !why;
  }

  // F10 saves only fields the screen can keep together; else the cursor goes to the
  // field named.
  bool maySave() {
    if (!f_.hooks_.saveRefusal) return true;
    const auto why = f_.hooks_.saveRefusal();
    if (!why) return true;
    moveTo(why->first, false);
    f_.showRefusal(why->second);
    return false;
  }

  bool refused(uint8_t k) {
    if (!field().isNumeric() || canContinueNumber(k)) return false;
    ctx_.console.beep();
    return true;
  }

  // Stores a typed character and echoes it.
  void put(int position, char c, uint8_t attr) {
    f_.imageAt(field_, position) = c;
    frame::PrintAt(ctx_.screen(), field().Row, field().InputColumn + position - 1, std::string(1, c), attr);
  }
  // Blanks a position, which shows as a dot.
  void blankOut(int position, uint8_t attr) {
    f_.imageAt(field_, position) = ' ';
    frame::PrintAt(ctx_.screen(), field().Row, field().InputColumn + position - 1, ".", attr);
  }

  void typeCharacter(uint8_t k) {
    if (refused(k)) return;
    put(position_, static_cast<char>(k), console::kNormal);
    // A new value typed from the field's start replaces the whole old one.
    if (position_ == 1 && field().Length > 1)
      for (int p = 2; p <= field().Length; ++p) blankOut(p, console::kNormal);
    f_.markEdited(field_, true);
    if (position_ < field().Length) {
      ++position_;
      return;
    }
    if (!mayLeave()) return;
    if (field_ < def_.count()) {
      moveTo(field_ + 1, true);
      return;
    }
    // The pass ran past the last field.
    if (def_.keyed()) frame::PrintAt(ctx_.screen(), 25, 1, std::string(kPressF10) + std::string(80 - 28, ' '));
    moveTo(1, true);
  }

  void backspace(bool edit_mode) {
    if (position_ == 1) return;
    --position_;
    blankOut(position_, edit_mode ? console::kReverse : console::kNormal);
    // Blanking a character is an edit as much as typing one.
    f_.markEdited(field_, !edit_mode);
  }

  void erase() {
    f_.image_.assign(f_.image_.size(), ' ');
    f_.values_ = forms::imageToValues(def_, f_.image_);
    f_.shown_.assign(f_.shown_.size(), false);
    f_.edited_.assign(f_.edited_.size(), false);
    f_.draw();
    if (f_.hooks_.erased) f_.hooks_.erased();
    f_.loaded_ = false;
    moveTo(1, true);
  }

  // F7: overtyping inside the field in reverse video until Enter, Esc or F10. What
  // was typed stays, whichever of them ends it.
  void editFieldMode() {
    f_.printField(field_, console::kReverse);
    for (;;) {
      placeCursor();
      const uint8_t k = readKey();
      if (printable(k)) {
        if (refused(k)) continue;
        put(position_, static_cast<char>(k), console::kReverse);
        f_.markEdited(field_, false);
        if (position_ < field().Length) ++position_;
      } else if (k == key::kRight) {
        if (position_ < field().Length) ++position_;
      } else if (k == key::kLeft) {
        if (position_ > 1) --position_;
      } else if (k == key::kBackspace) {
        backspace(true);
      } else if (k == key::kEnter || k == key::kEsc || k == key::kF10) {
        break;
      }
    }
    f_.printField(field_, console::kNormal);
  }

  // Esc: with unsaved changes the operator confirms; "N" goes back to the same place.
  bool quitConfirmed() {
    if (!f_.changed_) return true;
    for (;;) {
      clearRow25();  // nothing of an earlier line stays beside the question
      frame::ShowMessage(ctx_, {.text = kQuitQuestion, .row = 25});
      const console::RawKey raw = ctx_.console.waitKey();
      if (raw.extended) continue;
      if (raw.code == 'Y' || raw.code == 'y') return true;
      if (raw.code == 'N' || raw.code == 'n') {
        clearRow25();
        return false;
      }
    }
  }

  uint8_t finish(uint8_t k) {
    frame::CursorOff(ctx_.screen());
    f_.exit_key_ = k;
    if (def_.keyed() && f_.hooks_.passEnded) f_.hooks_.passEnded();
    return k;
  }

  Form& f_;
  frame::ProgramContext& ctx_;
  const FormDefinition& def_;
  int field_ = 1;
  int position_ = 1;
  bool started_ = false;  // the pass has put the cursor on its first field
};

uint8_t Form::edit() { return Editor(*this).run(); }

}  // namespace forms
