// Random key sequences through the field editor: whatever the operator types, the
// screen shows what the image holds (a blank position may show as a dot), and the
// image keeps its length.

#include <gtest/gtest.h>

#include <random>

#include "forms/form.h"
#include "frame/call.h"
#include "frame/frame_fixture.h"

namespace forms {
namespace {

const FieldSpec kSpec[] = {
    {" Key:", 5, 10, 5, FieldType::Text, 0},
    {" Name:", 6, 10, 8, FieldType::Text, 1},
    {" Amount:", 7, 10, 6, FieldType::Double, kNoKey},
    {" X:", 8, 10, 1, FieldType::Text, kNoKey},
};

const char* const kKeys[] = {"A", "R", "1", "2", " ", ".", "-", "Y", "N", "<Enter>", "<Up>", "<Down>", "<Left>",
                             "<Right>", "<Bksp>", "<F2>", "<F7>", "<F10>", "<F4>", "<Esc>", "<F1>"};

std::string randomScript(std::mt19937& rng, int length) {
  std::uniform_int_distribution<size_t> pick(0, std::size(kKeys) - 1);
  std::string keys;
  for (int i = 0; i < length; ++i) keys += kKeys[pick(rng)];
  return keys;
}

TEST(FieldEditorRandom, TheScreenAlwaysShowsTheImage) {
  std::mt19937 rng(20261222);
  for (FormKind kind : {FormKind::Keyed, FormKind::OneRecord}) {
    const FormDefinition def = loadForm(kind, 1, kSpec);
    for (int round = 0; round < 150; ++round) {
      const std::string keys = randomScript(rng, 120);
      frame::testing::FrameFixture fx;
      std::unique_ptr<Form> form;  // outlives the run, which ends when the keys run out
      const int status = fx.run(keys, [&](frame::ProgramContext& ctx) {
        form = std::make_unique<Form>(ctx, def);
        form->draw();
        for (;;) {
          form->edit();
          form->imageToValues();
          if (round % 2) {
            // The record built from what was typed, read back as a screen does.
            form->recordToValues(form->valuesToRecord());
            form->showValues();
          }
        }
      });
      ASSERT_EQ(status, frame::kExitScriptExhausted) << keys;
      ASSERT_EQ(form->image().size(), static_cast<size_t>(def.imageLength()));
      for (int n = 1; n <= def.count(); ++n) {
        const FieldDefinition& f = def.field(n);
        const std::string_view text = form->text(n);
        for (int p = 0; p < f.Length; ++p) {
          const char shown = static_cast<char>(fx.screen().at(f.Row, f.InputColumn + p).ch);
          const char held = text[static_cast<size_t>(p)];
          EXPECT_TRUE(shown == held || (held == ' ' && shown == '.'))
              << keys << "\nfield " << n << " position " << p + 1 << ": shows '" << shown << "', holds '" << held << "'";
        }
      }
    }
  }
}

}  // namespace
}  // namespace forms
