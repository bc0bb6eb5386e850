/*
 * Checks script parsing with its error messages, the difference between looking for a key and
 * waiting for one, and the exact text of a transcript. The console tests build a ScriptConsole
 * from a literal script, and the transcript test reads its file back.
 */
#include "console/script_console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/cp437.h"

namespace console {
namespace {

TEST(KeyScript, CharactersNamesCommentsAndTypedAhead) {
  // The comment and the line ends add nothing, which leaves ten keys; each "~" marks just the key
  // that follows it.
  auto keys = parseKeyScript("# a comment\nab<Enter>\n<F10><lt><x41>~<Esc>\n<Ctrl-Home><Shift-F2>~x\n", "k");
  ASSERT_EQ(keys.size(), 10u);
  EXPECT_EQ(keys[0].key, RawKey::character('a'));
  EXPECT_EQ(keys[2].key, kEnterKey);
  EXPECT_EQ(keys[3].key, RawKey::scan(68));
  EXPECT_EQ(keys[4].key, RawKey::character('<'));
  EXPECT_EQ(keys[5].key, RawKey::character('A'));
  EXPECT_EQ(keys[6].key, kEscKey);
  EXPECT_TRUE(keys[6].typed_ahead);
  EXPECT_FALSE(keys[5].typed_ahead);
  EXPECT_EQ(keys[7].key, RawKey::scan(119));
  EXPECT_EQ(keys[8].key, RawKey::scan(85));
  EXPECT_TRUE(keys[9].typed_ahead);
}

TEST(KeyScript, BadKeysNameTheLine) {
  EXPECT_THROW(parseKeyScript("ok\n<Foo>\n", "k"), std::runtime_error);
  try {
    // The error must count the good first line and carry the given name in front.
    parseKeyScript("ok\nx<Enter\n", "keys.txt");
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "keys.txt: line 2: a \"<\" without \">\" (write <lt> for the character)");
  }
  // The function keys end at F10, so F11 is an unknown name.
  EXPECT_THROW(parseKeyScript("<F11>", "k"), std::runtime_error);
  EXPECT_THROW(parseKeyScript("~", "k"), std::runtime_error);
}

TEST(ScriptConsole, ALookFindsOnlyKeysTypedAheadAndAWaitTakesAny) {
  // The first look finds nothing, because a is not marked. Once a is taken, b can be polled, the
  // discard drops Esc and stops at c, and c again needs a wait.
  ScriptConsole c(parseKeyScript("a~b~<Esc>c", "k"), "", false);
  EXPECT_FALSE(c.pollKey().has_value());
  EXPECT_EQ(c.waitKey(), RawKey::character('a'));
  EXPECT_EQ(c.pollKey(), RawKey::character('b'));
  c.discardTypeAhead();
  EXPECT_FALSE(c.pollKey().has_value());
  EXPECT_EQ(c.waitKey(), RawKey::character('c'));
  EXPECT_THROW(c.waitKey(), ScriptExhausted);
}

TEST(ScriptConsole, TheTranscriptShowsEachWaitAndTheEnd) {
  // The process number keeps test runs going on at the same time out of each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("transcript-" + std::to_string(getpid()));
  // The transcript is opened for appending, so a file left behind would come before the expected
  // text.
  std::filesystem::remove(path);
  {
    ScriptConsole c(parseKeyScript("x", "k"), path, true);
    // The two trailing blanks vanish from the text row but appear among the seven r letters of the
    // attribute row.
    c.screen().write(1, 1, "Hello  ", kReverse);
    c.screen().write(2, 1, std::string(1, kBoxTopLeft) + kBoxHorizontal + kBoxTopRight, kBlinkingBright);
    c.screen().write(3, 1, "B", kBright);
    // Red on blue has no letter of its own and must come out as x.
    c.screen().write(4, 1, "?", attribute(4, 1));
    c.screen().locate(3, 7);
    c.screen().showCursor(false);
    // The wait writes snapshot 1 with no key read yet; finish() writes snapshot 2 after one key.
    // The end of the block then closes the file before it is read.
    c.waitKey();
    c.finish();
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  std::filesystem::remove(path);
  const std::string first = "--- screen 1 key 0 cursor 3,7 off ---\nHello\n\u250C\u2500\u2510\nB\n?\n";
  EXPECT_EQ(t.substr(0, first.size()), first);
  EXPECT_NE(t.find("--- attributes ---\nrrrrrrrnnn"), std::string::npos);
  EXPECT_NE(t.find("\nkkkn"), std::string::npos);
  EXPECT_NE(t.find("\nbnn"), std::string::npos);
  EXPECT_NE(t.find("\nxnn"), std::string::npos);
  EXPECT_NE(t.find("--- screen 2 key 1 cursor 3,7 off ---"), std::string::npos);
}

}  // namespace
}  // namespace console
