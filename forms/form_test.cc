#include "forms/form.h"

#include <gtest/gtest.h>

#include "frame/call.h"
#include "frame/frame_fixture.h"
#include "frame/keyboard.h"

namespace forms {
namespace {

using frame::testing::centred;
using frame::testing::FrameFixture;
namespace key = frame::key;
constexpr uint8_t kF4 = key::kF1 + 3;

// A keyed form: key field (key 0), name (key 1), an amount and a one-character flag.
const FieldSpec kSpec[] = {
    {" Key:", 5, 10, 5, FieldType::Text, 0},
    {" Name:", 6, 10, 8, FieldType::Text, 1},
    {" Amount:", 7, 10, 6, FieldType::Double, kNoKey},
    {" X:", 8, 10, 1, FieldType::Text, kNoKey},
};

std::string amountBytes(double v) {
  FieldValues values = {{" "}, {""}, {""}, {"", v}, {""}};
  return valuesToRecord(loadForm(FormKind::Keyed, 1, kSpec), values).substr(13, 8);
}

// A record of the form: key ABCDE, name SMITHERS, amount 12.5, flag Q.
std::string sampleRecord() { return "ABCDESMITHERS" + amountBytes(12.5) + "Q"; }

struct Editing {
  FrameFixture fx;
  FormKind kind = FormKind::Keyed;
  std::vector<uint8_t> exits;
  std::string image;
  bool changed = false, loaded = false;
  int status = -1;

  // Runs `setup`, then one editing pass for every ending key the script holds.
  void run(FormKind form_kind, const std::string& keys, const std::function<void(Form&)>& setup = {}, int passes = 1,
           FormHooks hooks = {}) {
    kind = form_kind;
    status = fx.run(keys, [&](frame::ProgramContext& ctx) {
      Form form(ctx, loadForm(kind, 1, kSpec), hooks);
      form.draw();
      if (setup) setup(form);
      for (int i = 0; i < passes; ++i) {
        exits.push_back(form.edit());
        image = form.image();
        changed = form.changed();
        loaded = form.loaded();
      }
    });
  }
  // The form on its record.
  void runOnRecord(const std::string& keys, int passes = 1, FormKind form_kind = FormKind::Keyed) {
    run(form_kind, keys, [](Form& f) {
      f.recordToValues(sampleRecord());
      f.showValues();
    }, passes);
  }
  std::string text(int n) { return std::string(fieldText(loadForm(kind, 1, kSpec), image, n)); }
};

TEST(DrawForm, PromptsThenABlankAndDotsWithKeyPromptsBright) {
  Editing e;
  e.run(FormKind::Keyed, "<F10>");
  EXPECT_EQ(e.fx.row(1), std::string(33, ' ') + "Test Program");  // the title centred in reverse video
  EXPECT_EQ(e.fx.screen().at(1, 34).attr, console::kReverse);
  EXPECT_EQ(e.fx.row(2), std::string(34, ' ') + "07/15/89");
  EXPECT_EQ(e.fx.row(5), std::string(9, ' ') + " Key: .....");
  EXPECT_EQ(e.fx.row(7), std::string(9, ' ') + " Amount: ......");
  EXPECT_EQ(e.fx.row(24), std::string(22, ' ') + "Do you wish to Retrieve or Add? .");
  EXPECT_EQ(e.fx.screen().at(5, 10).attr, console::kBright);   // a key field's prompt
  EXPECT_EQ(e.fx.screen().at(5, 15).attr, console::kNormal);   // the blank and the dots
  EXPECT_EQ(e.fx.screen().at(5, 16).attr, console::kNormal);
  EXPECT_EQ(e.fx.screen().at(7, 10).attr, console::kNormal);   // no key
  EXPECT_EQ(e.fx.screen().at(24, 23).attr, console::kNormal);  // the action field is no key
}

TEST(ShowValues, TextAndNumbersWithTrailingBlanksAsDots) {
  Editing e;
  e.runOnRecord("<F10>");
  EXPECT_EQ(e.fx.row(5), std::string(9, ' ') + " Key: ABCDE");
  EXPECT_EQ(e.fx.row(6), std::string(9, ' ') + " Name: SMITHERS");
  EXPECT_EQ(e.fx.row(7), std::string(9, ' ') + " Amount: 12.5..");
  EXPECT_EQ(e.fx.row(24), std::string(22, ' ') + "Do you wish to Retrieve or Add? .");
  EXPECT_EQ(e.text(4), "12.5  ");
}

TEST(FieldEditor, TypingAtTheFirstPositionReplacesTheWholeValue) {
  Editing e;
  // A read record starts the pass on the key field; Enter reaches the name.
  e.runOnRecord("<Enter>J<F10>");
  EXPECT_EQ(e.text(3), "J       ");
  EXPECT_EQ(e.fx.row(6), std::string(9, ' ') + " Name: J.......");
  EXPECT_EQ(e.text(2), "ABCDE");

  Editing blank;  // a typed blank is a blank, only untyped positions are dots
  blank.runOnRecord("<Enter>J S<F10>");
  EXPECT_EQ(blank.fx.row(6), std::string(9, ' ') + " Name: J S.....");
}

TEST(FieldEditor, BackspaceBlanksTheCharacterBeforeTheCursorButNotAtTheStart) {
  Editing e;
  e.run(FormKind::Keyed, "<Enter><Bksp>AB<Bksp>Z<F10>");
  EXPECT_EQ(e.text(2), "AZ   ");
  EXPECT_EQ(e.fx.row(5), std::string(9, ' ') + " Key: AZ...");

  Editing shown;
  shown.run(FormKind::Keyed, "<Enter>AB<Bksp><F10>");
  EXPECT_EQ(shown.fx.row(5), std::string(9, ' ') + " Key: A....");
}

TEST(FieldEditor, TheLastCharacterOfTheLastFieldWrapsWithTheSaveHint) {
  Editing e;
  // x fills the one-character action field and moves on; Q fills the last field.
  e.run(FormKind::Keyed, "x<Enter><Enter><Enter>Qy<F10>");
  EXPECT_EQ(e.fx.row(25), " Press <F10> to Save Record");
  EXPECT_EQ(e.text(5), "Q");
  EXPECT_EQ(e.text(1), "y");  // the pass went on at field 1

  Editing enter;  // Enter on the last field wraps without the hint
  enter.run(FormKind::Keyed, "<Enter><Enter><Enter><Enter><Enter>z<F10>");
  EXPECT_EQ(enter.fx.row(25), "");
  EXPECT_EQ(enter.text(1), "z");

  Editing one;  // one-record screens wrap silently
  one.run(FormKind::OneRecord, "<Enter><Enter><Enter>Q<F10>");
  EXPECT_EQ(one.fx.row(25), "");
}

TEST(FieldEditor, AfterARecordIsReadTheActionFieldIsReachedOnlyWithUpOrLeft) {
  Editing wrap;
  wrap.runOnRecord("<Enter><Enter><Enter><Enter>K<F10>");
  EXPECT_EQ(wrap.text(2), "K    ");  // the wrap went to field 2
  EXPECT_EQ(wrap.text(1), " ");

  Editing up;
  // Up reaches the action field; R typed there clears the form on the way into field 2.
  up.runOnRecord("<Up>R<F10>");
  EXPECT_EQ(up.text(1), "R");
  EXPECT_EQ(up.text(3), "        ");
  EXPECT_EQ(up.fx.row(6), std::string(9, ' ') + " Name: ........");

  Editing left;  // Left on field 1 stays on field 1
  left.run(FormKind::Keyed, "<Left><Left>A<F10>");
  EXPECT_EQ(left.text(1), "A");
}

TEST(FieldEditor, ChangedFlagRules) {
  struct Case {
    const char* what;
    FormKind kind;
    bool on_record;
    const char* keys;
    bool changed;
  };
  const Case cases[] = {
      {"name of a record on file", FormKind::Keyed, true, "<Enter>J<F10>", true},
      {"key field", FormKind::Keyed, true, "K<F10>", false},
      {"any field of a record being added", FormKind::Keyed, false, "A<Enter>N<F10>", false},
      {"edit-field mode, any position", FormKind::Keyed, true, "<Enter><F7><Right><Right>X<Enter><F10>", true},
      {"edit-field mode while adding", FormKind::Keyed, false, "A<Enter><F7>X<Enter><F10>", true},
      {"edit-field mode on the key", FormKind::Keyed, true, "<F7><Right>X<Enter><F10>", false},
      {"backspace in the name", FormKind::Keyed, true, "<Enter><F7><Right><Bksp><Enter><F10>", true},
      {"moving only", FormKind::Keyed, true, "<Enter><Down><Up><F10>", false},
      {"one-record form, any field", FormKind::OneRecord, false, "<Enter><Enter>7<F10>", true},
      {"one-record form, edit-field mode", FormKind::OneRecord, false, "<F7><Right>X<Enter><F10>", true},
  };
  for (const auto& c : cases) {
    Editing e;
    if (c.on_record) e.runOnRecord(c.keys, 1, c.kind);
    else e.run(c.kind, c.keys);
    EXPECT_EQ(e.status, 0) << c.what;
    EXPECT_EQ(e.changed, c.changed) << c.what;
  }
}

TEST(FieldEditor, EscQuitsAtOnceWhenNothingChangedAndAsksOtherwise) {
  Editing plain;
  plain.runOnRecord("<Esc>");
  EXPECT_EQ(plain.exits, std::vector<uint8_t>{key::kEsc});
  EXPECT_EQ(plain.fx.row(25), "");

  const std::string question = "Your work won't be saved if you quit now.  Do you want to quit? (Y/N)";
  Editing asked;
  // Any other key asks again; N goes back to the same field and position.
  asked.runOnRecord("<Enter>J<Esc>x<F10>nK<Esc>Y");
  EXPECT_EQ(asked.exits, std::vector<uint8_t>{key::kEsc});
  EXPECT_EQ(asked.text(3), "JK      ");
  EXPECT_EQ(asked.fx.row(25), centred(question));

  Editing hinted;  // the question replaces the save hint whole
  hinted.runOnRecord("<Enter><Enter><Enter>Z<Esc>Y");
  EXPECT_EQ(hinted.fx.row(25), centred(question));

  // A record read into the form after a change leaves nothing unsaved.
  FrameFixture fx;
  bool changed_before = false;
  std::vector<uint8_t> exits;
  EXPECT_EQ(fx.run("<Enter>J<F10><Esc>", [&](frame::ProgramContext& ctx) {
    Form f(ctx, loadForm(FormKind::Keyed, 1, kSpec));
    f.draw();
    f.recordToValues(sampleRecord());
    f.showValues();
    exits.push_back(f.edit());
    changed_before = f.changed();
    f.recordToValues(sampleRecord());
    f.showValues();
    exits.push_back(f.edit());
  }), 0);
  EXPECT_TRUE(changed_before);
  EXPECT_EQ(exits, (std::vector<uint8_t>{key::kF10, key::kEsc}));
  EXPECT_EQ(fx.row(25), "");
}

TEST(FieldEditor, AMessageStaysUntilTheNextKeyWhichIsThenHandled) {
  Editing e;
  std::string before;
  bool changed_after_message = true;
  e.run(FormKind::Keyed, "A<F10>", [&](Form& f) {
    f.showMessage("Invalid Action");
    before = e.fx.row(25);
    changed_after_message = f.changed();
  });
  EXPECT_EQ(before, centred("Invalid Action"));
  EXPECT_FALSE(changed_after_message);
  EXPECT_EQ(e.fx.row(25), "");
  EXPECT_EQ(e.text(1), "A");
}

TEST(FieldEditor, ANumericFieldRefusesWhatIsNoNumber) {
  Editing e;
  // A letter is refused; "1-2" cannot be left (Enter, F10) until it reads as a number.
  e.run(FormKind::Keyed, "<Enter><Enter><Enter>1A2<Enter><Up>1-2<Enter><F10><Bksp><Bksp><Enter><F10>");
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.text(4), "1     ");
  EXPECT_EQ(e.exits, std::vector<uint8_t>{key::kF10});

  Editing first;
  first.run(FormKind::Keyed, "<Enter><Enter><Enter>1A2<Enter><F10>");
  EXPECT_EQ(first.text(4), "12    ");
}

TEST(FieldEditor, ANumberCutToItsFieldKeepsItsValueUntilEdited) {
  std::string shown, first_record;
  std::vector<double> values;
  FrameFixture fx;
  // The first pass changes the name only; the second types 5 into the amount.
  const int status = fx.run("<Enter>N<F10><Enter><Enter><Enter>5<F10>", [&](frame::ProgramContext& ctx) {
    Form f(ctx, loadForm(FormKind::Keyed, 1, kSpec));
    f.draw();
    f.recordToValues("ABCDESMITHERS" + amountBytes(12345678.91) + "Q");
    f.showValues();
    shown = f.text(4);
    f.edit();
    f.imageToValues();
    values.push_back(f.value(4).number);
    first_record = f.valuesToRecord();
    f.edit();
    f.imageToValues();
    values.push_back(f.value(4).number);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, "123456");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values[0], 12345678.91);
  EXPECT_EQ(first_record.substr(13, 8), amountBytes(12345678.91));
  EXPECT_EQ(values[1], 5);
}

TEST(FieldEditor, EraseBlanksEverythingAndForgetsTheRecord) {
  Editing e;
  int erased = 0;
  e.run(FormKind::Keyed, "<Enter>J<F2>A<F10>", [](Form& f) {
    f.recordToValues(sampleRecord());
    f.showValues();
  }, 1, FormHooks{.erased = [&] { ++erased; }});
  EXPECT_EQ(erased, 1);
  EXPECT_FALSE(e.loaded);
  EXPECT_EQ(e.text(1), "A");  // editing went on at field 1
  EXPECT_EQ(e.image.substr(1), std::string(20, ' '));
  EXPECT_EQ(e.fx.row(6), std::string(9, ' ') + " Name: ........");
  EXPECT_EQ(e.fx.row(7), std::string(9, ' ') + " Amount: ......");
}

TEST(FieldEditor, EditFieldModeOvertypesInReverseVideo) {
  Editing inside;  // the script ends inside the mode, so the screen is as it was then
  inside.runOnRecord("<Enter><F7><Right><Right>X");
  EXPECT_EQ(inside.status, frame::kExitScriptExhausted);
  EXPECT_EQ(inside.fx.row(6), std::string(9, ' ') + " Name: SMXTHERS");
  for (int c = 17; c <= 24; ++c) EXPECT_EQ(inside.fx.screen().at(6, c).attr, console::kReverse) << c;

  Editing e;
  // Right stops at the last character; Esc ends the mode and keeps what was typed.
  e.runOnRecord("<Enter><F7><Right><Right>X<Right><Right><Right><Right><Right><Right>Z<Left><Bksp><Esc><F10>");
  EXPECT_EQ(e.text(3), "SMXTH RZ");
  EXPECT_EQ(e.fx.row(6), std::string(9, ' ') + " Name: SMXTH RZ");
  for (int c = 17; c <= 24; ++c) EXPECT_EQ(e.fx.screen().at(6, c).attr, console::kNormal) << c;
}

TEST(FieldEditor, ExitKeysOfKeyedAndOneRecordForms) {
  Editing keyed;
  keyed.run(FormKind::Keyed, "<F1><F5><F4><Shift-F2><F3><Alt-F3><Alt-F4>", {}, 5);
  EXPECT_EQ(keyed.exits, (std::vector<uint8_t>{kF4, key::kShiftF2, key::kF1 + 2, key::kAltF3, key::kAltF4}));

  Editing one;
  one.run(FormKind::OneRecord, "<F1><F3><F4><Shift-F2><Alt-F3><Alt-F4><Alt-F2>A<F10>");
  EXPECT_EQ(one.exits, std::vector<uint8_t>{key::kF10});
  EXPECT_EQ(one.text(1), "A    ");
}

TEST(FieldEditor, EntryHooksSkipUpAndLeftAndThePassEndHookIsForKeyedForms) {
  std::vector<int> entered;
  int ended = 0;
  FormHooks hooks{.fieldEntered = [&](int n) { entered.push_back(n); }, .passEnded = [&] { ++ended; }};
  Editing e;
  e.run(FormKind::Keyed, "<Enter><Enter><Up><Left><Enter><F10>", {}, 1, hooks);
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(ended, 1);

  Editing one;
  ended = 0;
  one.run(FormKind::OneRecord, "<F10>", {}, 1, hooks);
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace forms
