/*
 * Checks the message routine, the key filter and the centring arithmetic. Most cases feed a key
 * script to a fixture, which runs a lambda with a program context; the screen is then read back
 * after the run. Answers are captured by reference inside the lambda, because the run itself does
 * not return them. The filter and centring cases mostly call their functions directly.
 */
#include "frame/message.h"

#include <gtest/gtest.h>

#include "frame/frame_fixture.h"
#include "frame/keyboard.h"
#include "frame/screen_text.h"

namespace frame {
namespace {

using testing::FrameFixture;

// One key script, the field length it is typed into, and the answer expected back.
struct AnswerCase {
  const char* keys;
  int length;
  std::string answer;
};

TEST(ShowMessage, TheAnswerFieldRules) {
  const AnswerCase cases[] = {
      {"AB<Left><Enter>", 6, "A"},                 // characters right of the cursor are dropped
      {"<F10>", 6, std::string(1, '\x89')},          // nothing typed: the key that ended it
      {"A<F10>", 6, "A"},                           // the function key is not reported
      {"ABC<Esc>", 6, std::string(1, '\x1b')},       // Esc always answers 27
      {"<Enter>", 6, "\r"},
      {"ABCDEFG<Enter>", 3, "ABC"},                 // a full field ignores further characters
      {"AB<Left><Left><Right>C<Enter>", 6, "AC"},   // cursor keys move without erasing
      {"AB<Bksp>Z<Enter>", 6, "AZ"},
      {"<Tab>A<Up><Down><Ctrl-P><x11><x1E>B<Enter>", 6, "AB"},  // ignored keys
      {"<Right><Right><Enter>", 6, "  "},           // moved right over blanks
      {"~<lt>x<Enter>", 2, "<x"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, so that no keys or screen contents carry over from the last
    // one.
    FrameFixture f;
    std::string answer;
    f.run(c.keys, [&](ProgramContext& ctx) {
      answer = ShowMessage(ctx, {.text = "Code:", .row = 10, .column = 5, .input_length = c.length});
    });
    EXPECT_EQ(answer, c.answer) << c.keys;
  }
}

// The script has no ending key, so it runs out inside the field and leaves the half-typed answer
// on the screen to be checked.
TEST(ShowMessage, PlacesTheFieldAndCentresAsIfTheAnswerWereThere) {
  FrameFixture f;
  f.run("AB<Left>", [&](ProgramContext& ctx) {
    ShowMessage(ctx, {.text = "Enter Code:", .input_length = 6});
  });
  // 11 characters + 6: centred at int((80 - 17) / 2) = 31; the field two blanks after.
  EXPECT_EQ(f.row(13), std::string(30, ' ') + "Enter Code:  AB....");
  EXPECT_EQ(f.screen().cursorRow(), 13);
  // The field starts at 31 + 11 + 2 = 44. Two characters and one Left leave the cursor one further
  // on, over the B, which stays visible.
  EXPECT_EQ(f.screen().cursorColumn(), 44 + 1);
}

// All the messages share one screen, so their order matters: the title call must follow "junk" to
// show that it clears, and must precede the coloured rows, which it would otherwise wipe.
TEST(ShowMessage, TitleColoursAndLongMessages) {
  FrameFixture f;
  f.run("", [&](ProgramContext& ctx) {
    ShowMessage(ctx, {.text = "junk", .row = 5});
    ShowMessage(ctx, {.text = std::string(79, 'x'), .title = true});  // 79 characters: column 1
    ShowMessage(ctx, {.text = "Blink", .row = 3, .column = 2, .blink = true});
    ShowMessage(ctx, {.text = "Rev", .row = 4, .column = 2, .reverse = true});
    ShowMessage(ctx, {.text = "Bright", .row = 5, .column = 2, .bright = true});
    ShowMessage(ctx, {.text = "Plain", .row = 6, .column = 2});
    ShowMessage(ctx, {.text = "Row 30", .row = 30, .column = 1});
  });
  // The title has 13 characters with its leading blank, so it starts at int((80 - 13) / 2) = 33.
  // The reversed cell checked next is that blank.
  EXPECT_EQ(f.row(1), std::string(32, ' ') + " Test Program");
  EXPECT_EQ(f.screen().at(1, 33).attr, console::kReverse);
  EXPECT_EQ(f.row(2), std::string(34, ' ') + "07/15/89");
  // The six characters of "Row 30" overwrite the start of the 79 x's already on row 13, so an x
  // follows directly.
  EXPECT_EQ(f.row(13).substr(0, 7), "Row 30x");  // a row outside 1..25 is row 13
  // Blink without bright still shows bright, because it adds 24 to the foreground and not 16.
  EXPECT_EQ(f.screen().at(3, 2).attr, console::kBlinkingBright);
  EXPECT_EQ(f.screen().at(4, 2).attr, console::kReverse);
  EXPECT_EQ(f.screen().at(5, 2).attr, console::kBright);
  EXPECT_EQ(f.screen().at(6, 2).attr, console::kNormal);
  EXPECT_EQ(f.row(5), " Bright");  // the title cleared the screen
}

TEST(ShowMessage, EightyCharactersStartAtColumnOne) {
  FrameFixture f;
  f.run("", [&](ProgramContext& ctx) { ShowMessage(ctx, {.text = std::string(80, 'y'), .row = 7}); });
  EXPECT_EQ(f.row(7), std::string(80, 'y'));
}

TEST(KeyFilter, TranslatesTheExtendedKeysAndIgnoresTheRest) {
  using console::RawKey;
  // Each accepted scan code becomes scan + 69: 59 gives 128 and 119 gives 188. Accepted characters
  // keep their code, except that 30 becomes 29 and 31 becomes 28. An expected -1 means the key is
  // ignored.
  const std::pair<RawKey, int> cases[] = {
      {RawKey::scan(59), 128},  {RawKey::scan(68), 137},  {RawKey::scan(72), 141}, {RawKey::scan(75), 144},
      {RawKey::scan(77), 146},  {RawKey::scan(80), 149},  {RawKey::scan(85), 154}, {RawKey::scan(100), 169},
      {RawKey::scan(105), 174}, {RawKey::scan(106), 175}, {RawKey::scan(107), 176}, {RawKey::scan(113), 182},
      {RawKey::scan(119), 188}, {RawKey::character(8), 8}, {RawKey::character(13), 13}, {RawKey::character(16), 16},
      {RawKey::character(27), 27}, {RawKey::character(30), 29}, {RawKey::character(31), 28},
      {RawKey::character('A'), 'A'}, {RawKey::character(125), 125}, {RawKey::character(28), 28},
      {RawKey::character(9), -1}, {RawKey::character(17), -1}, {RawKey::character(126), -1},
      {RawKey::character(200), -1}, {RawKey::scan(71), -1}, {RawKey::scan(69), -1}, {RawKey::scan(15), -1},
  };
  for (const auto& [raw, code] : cases) {
    auto got = translateKey(raw);
    if (code < 0) EXPECT_FALSE(got.has_value()) << int(raw.code);
    else EXPECT_EQ(got, std::optional<uint8_t>(static_cast<uint8_t>(code))) << int(raw.code);
  }
}

TEST(KeyFilter, ReadKeyWaitsPastIgnoredKeysAndTheLookTakesOnlyTypedAhead) {
  FrameFixture f;
  std::vector<int> got;
  f.run("<Tab><x11><F2>~<Tab>~<Esc>", [&](ProgramContext& ctx) {
    got.push_back(ReadKey(ctx));
    got.push_back(LookForKey(ctx).value_or(0));
    got.push_back(LookForKey(ctx).value_or(0));
  });
  // ReadKey drops Tab and character 17 and returns F2 as 129. The first look passes over the
  // second Tab to Esc, 27; the second look finds nothing, which value_or turns into 0.
  EXPECT_EQ(got, (std::vector<int>{129, 27, 0}));
}

TEST(Screen, CentreColumnAndBlanksToLineEnd) {
  EXPECT_EQ(CentreColumn("abcd", 80), 38);
  EXPECT_EQ(CentreColumn(std::string(80, 'x'), 80), 1);
  // Text wider than the line gives the size of the difference: (80 - 90) / 2 is -5, and the column
  // is 5.
  EXPECT_EQ(CentreColumn(std::string(90, 'x'), 80), 5);
  EXPECT_EQ(CentreColumn("Page", 133), 64);
  // A full line gives 0 at width 133, but 1 at width 80.
  EXPECT_EQ(CentreColumn(std::string(133, 'x'), 133), 0);
  FrameFixture f;
  f.run("", [&](ProgramContext& ctx) {
    Locate(ctx.screen(), 3, 71);
    // Columns 71 to 80 are ten, yet nine blanks are expected: the last column is left out.
    EXPECT_EQ(BlanksToLineEnd(ctx.screen()), std::string(9, ' '));
  });
}

}  // namespace
}  // namespace frame
