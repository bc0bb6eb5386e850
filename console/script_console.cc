/*
 * Runs a program from a parsed key script instead of a keyboard and records the screen as text.
 * parseKeyScript() makes the key list, and next_ is the position in it that readKey(), pollKey()
 * and discardTypeAhead() move forward. Position and snapshot count pass between processes in two
 * ways: through the environment to a program that follows, and through a handback file from a
 * child to the program that resumes.
 */
#include "console/script_console.h"

#include <cstdlib>
#include <stdexcept>

#include "console/cp437.h"

namespace console {

namespace {

// Decodes one UTF-8 character at `at`, moving past it.
char32_t nextCodePoint(const std::string& s, size_t& at) {
  const auto c = static_cast<unsigned char>(s[at++]);
  if (c < 0x80) return c;
  // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9,
  // extra is 1, C3 & 1F is 3, and 3 * 64 + 41 gives 233. Text that ends early stops the loop.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> extra);
  while (extra-- > 0 && at < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[at++]) & 0x3F);
  return cp;
}

// One letter per cell keeps the attribute rows aligned with the columns; colours without a letter
// of their own share x.
char attributeLetter(uint8_t attr) {
  switch (attr) {
    case kNormal: return 'n';
    case kReverse: return 'r';
    case kBright: return 'b';
    case kBlinkingBright: return 'k';
    default: return 'x';
  }
}

}  // namespace

// Line ends separate lines but produce no key, so Enter has to be written as <Enter>. Characters
// with a meaning in the script need another form: <lt>, <x7E> for a tilde, and <x23> for a # at
// the start of a line.
std::vector<ScriptKey> parseKeyScript(const std::string& text, const std::string& name) {
  std::vector<ScriptKey> keys;
  size_t line_start = 0;
  int line_number = 0;
  while (line_start < text.size()) {
    size_t line_end = text.find('\n', line_start);
    if (line_end == std::string::npos) line_end = text.size();
    std::string line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line was already counted, so error messages number lines as an editor does.
    if (!line.empty() && line[0] == '#') continue;
    auto fail = [&](const std::string& problem) {
      throw std::runtime_error(name + ": line " + std::to_string(line_number) + ": " + problem);
    };
    // Set by "~" and used up by the next key alone; it cannot carry over to another line.
    bool ahead = false;
    for (size_t at = 0; at < line.size();) {
      if (line[at] == '~') {
        ahead = true;
        ++at;
        continue;
      }
      RawKey key;
      if (line[at] == '<') {
        const size_t close = line.find('>', at);
        if (close == std::string::npos) fail("a \"<\" without \">\" (write <lt> for the character)");
        const std::string key_name = line.substr(at + 1, close - at - 1);
        auto k = keyByName(key_name);
        if (!k) fail("unknown key <" + key_name + ">");
        key = *k;
        at = close + 1;
      } else {
        const char32_t cp = nextCodePoint(line, at);
        if (cp > 0xFF) fail("a character that is not on the PC keyboard");
        key = RawKey::character(static_cast<uint8_t>(cp));
      }
      keys.push_back({key, ahead});
      ahead = false;
    }
    if (ahead) fail("a \"~\" with no key after it");
  }
  return keys;
}

// Trailing blanks are cut from the text rows, while the attribute rows keep their full 80 letters,
// so coloured blanks still show there.
std::string renderSnapshot(const Screen& screen, int number, size_t keys_read, bool with_attributes) {
  std::string out = "--- screen " + std::to_string(number) + " key " + std::to_string(keys_read) + " cursor " +
                    std::to_string(screen.cursorRow()) + "," + std::to_string(screen.cursorColumn()) +
                    (screen.cursorVisible() ? " on" : " off") + " ---\n";
  for (int r = 1; r <= kRows; ++r) {
    std::string row = screen.rowText(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    for (char c : row) out += utf8(cp437ToUnicode(static_cast<uint8_t>(c)));
    out += '\n';
  }
  if (with_attributes) {
    out += "--- attributes ---\n";
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) out += attributeLetter(screen.at(r, c).attr);
      out += '\n';
    }
  }
  return out;
}

ScriptConsole::ScriptConsole(std::vector<ScriptKey> keys, const std::filesystem::path& transcript,
                             bool with_attributes, size_t first_key, int snapshots_taken)
    : keys_(std::move(keys)), next_(first_key), with_attributes_(with_attributes), snapshots_(snapshots_taken) {
  if (!transcript.empty()) {
    // Append mode lets a program that carries on add to the same transcript instead of wiping it.
    transcript_ = std::fopen(transcript.c_str(), "a");
    if (!transcript_) throw std::runtime_error("cannot write the screen transcript " + transcript.string());
  }
}

ScriptConsole::~ScriptConsole() {
  if (transcript_) std::fclose(transcript_);
}

// Without a transcript the count stays put. The flush puts the text in the file at once, before
// another process appends to it.
void ScriptConsole::snapshot() {
  if (!transcript_) return;
  const std::string text = renderSnapshot(screen_, ++snapshots_, next_, with_attributes_);
  std::fwrite(text.data(), 1, text.size(), transcript_);
  std::fflush(transcript_);
}

// The snapshot comes before the check for the end, so a script that runs out still leaves the
// screen it ran out on.
RawKey ScriptConsole::readKey() {
  snapshot();
  if (next_ >= keys_.size()) throw ScriptExhausted();
  return keys_[next_++].key;
}

// A key without the mark counts as not typed yet: it stays in place for readKey(). Polling takes
// no snapshot.
std::optional<RawKey> ScriptConsole::pollKey() {
  if (next_ < keys_.size() && keys_[next_].typed_ahead) return keys_[next_++].key;
  return std::nullopt;
}

void ScriptConsole::discardTypeAhead() {
  while (next_ < keys_.size() && keys_[next_].typed_ahead) ++next_;
}

// The guard makes a second call do nothing, so there is one closing snapshot. It is taken before
// the handback, whose count therefore includes it.
void ScriptConsole::finish() {
  if (finished_) return;
  finished_ = true;
  snapshot();
  // A program the menu started tells the menu how far the script and the transcript
  // went, so the menu goes on after the keys this program (or its chain) consumed.
  if (const char* handback = std::getenv("AP_KEYS_HANDBACK"); handback && *handback) {
    if (FILE* f = std::fopen(handback, "w")) {
      std::fprintf(f, "%zu %d\n", next_, snapshots_);
      std::fclose(f);
    }
  }
}

void ScriptConsole::resumeAfterChild(const std::string& handback) {
  // A child that never reached its program end (killed) leaves no file: the menu
  // then goes on where it was.
  FILE* f = std::fopen(handback.c_str(), "r");
  if (!f) return;
  size_t next = 0;
  int snapshots = 0;
  // Both numbers must parse, and the position may neither go back nor pass the end. With next_ at
  // 3 of 10 keys, "2 5" is ignored and "7 5" accepted.
  if (std::fscanf(f, "%zu %d", &next, &snapshots) == 2 && next >= next_ && next <= keys_.size()) {
    next_ = next;
    snapshots_ = snapshots;
  }
  std::fclose(f);
}

// Sets the variables openConsole() reads; the last argument replaces values inherited from an
// earlier program.
void ScriptConsole::exportForNextProgram() {
  setenv("AP_KEYS_POSITION", std::to_string(next_).c_str(), 1);
  setenv("AP_SCREEN_COUNT", std::to_string(snapshots_).c_str(), 1);
}

}  // namespace console
