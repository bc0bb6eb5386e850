/*
 * Reads the key sections of case files into lists of keys, makes random or mutated lists, and
 * joins a list back into text for a program to read. Mutation starts from a list such as
 * caseScripts gives and draws its new keys from randomKey. Every choice advances the caller's
 * generator, so the same seed repeats a script only while the number and order of draws stay the
 * same.
 */
#include "tools/fuzz/key_scripts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// The keys of a script file's text: line ends are no keys, a line beginning
// with "#" is a comment.
std::vector<Key> splitKeys(const std::string& text) {
  std::vector<Key> keys;
  bool line_start = true, comment = false, typed_ahead = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      line_start = true;
      comment = false;
      ++i;
      continue;
    }
    if (line_start && c == '#') comment = true;
    line_start = false;
    if (comment) {
      ++i;
      continue;
    }
    if (c == '~') {
      // Held until the next key, even across a line end, and then put before it: "~<F1>a" gives
      // "~<F1>" and "a". A mark with no key after it is dropped.
      typed_ahead = true;
      ++i;
      continue;
    }
    size_t end = i + 1;
    // A "<" with no ">" anywhere after it is a key by itself. Other characters take their UTF-8
    // continuation bytes (10xxxxxx) along, so C3 A9 stays one key.
    if (c == '<' && text.find('>', i) != std::string::npos) end = text.find('>', i) + 1;
    else
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;  // UTF-8
    keys.push_back((typed_ahead ? "~" : "") + text.substr(i, end - i));
    typed_ahead = false;
    i = end;
  }
  return keys;
}

int draw(Rng& rng, int below) { return static_cast<int>(rng() % static_cast<unsigned>(below)); }

const char* const kSpecialKeys[] = {"<Tab>",    "<Bksp>",   "<Up>",      "<Down>",    "<Left>",   "<Right>",
                                    "<F1>",     "<F2>",     "<F3>",      "<F4>",      "<F5>",     "<F6>",
                                    "<F7>",     "<F8>",     "<F9>",      "<F10>",     "<Shift-F2>", "<Ctrl-F7>",
                                    "<Alt-F2>", "<Alt-F3>", "<Alt-F4>",  "<Alt-F10>", "<Ctrl-Home>", "<Ctrl-P>",
                                    "<lt>"};

}  // namespace

std::vector<std::vector<Key>> caseScripts(const fs::path& cases) {
  std::vector<std::vector<Key>> scripts;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(cases, ec)) {
    if (entry.path().extension() != ".case") continue;
    std::ifstream in(entry.path());
    std::string line, keys;
    bool in_keys = false;
    while (std::getline(in, line)) {
      if (line.rfind("=== ", 0) == 0) {
        // The next section heading ends the reading, so a file gives at most one script.
        if (in_keys) break;
        in_keys = line == "=== keys";
        continue;
      }
      if (in_keys) keys += line + "\n";
    }
    if (!keys.empty()) scripts.push_back(splitKeys(keys));
  }
  std::sort(scripts.begin(), scripts.end());  // the same order whatever the folder's
  return scripts;
}

Key randomKey(Rng& rng) {
  static const std::string kDigits = "0123456789", kYesNo = "YNyn", kMarks = " ./-,*$%'_@!&#()";
  // The bounds below are cumulative: 0-31 gives a digit (32 in 100), 32-43 a yes/no letter (12 in
  // 100), and so on.
  const int pick = draw(rng, 100);
  Key key;
  if (pick < 32) key = kDigits[static_cast<size_t>(draw(rng, 10))];
  else if (pick < 44) key = kYesNo[static_cast<size_t>(draw(rng, 4))];
  else if (pick < 54) key = static_cast<char>((draw(rng, 2) ? 'A' : 'a') + draw(rng, 26));
  else if (pick < 58) key = kMarks[static_cast<size_t>(draw(rng, static_cast<int>(kMarks.size())))];
  else if (pick < 76) key = "<Enter>";
  else if (pick < 80) key = "<Esc>";
  else if (pick < 94) key = kSpecialKeys[draw(rng, static_cast<int>(std::size(kSpecialKeys)))];
  else if (pick < 98) {
    char code[8];
    // Two hex digits cover 0 to 255; the longest text, "<xFF>", needs 6 bytes with its terminator.
    std::snprintf(code, sizeof code, "<x%02X>", draw(rng, 256));
    key = code;
  } else {
    key = "\xC3\xA9";  // a character beyond ASCII, as a hostile script may hold
  }
  if (draw(rng, 100) < 5) key = "~" + key;  // typed ahead
  return key;
}

std::vector<Key> randomScript(Rng& rng) {
  std::vector<Key> keys(static_cast<size_t>(1 + draw(rng, 200)));
  for (auto& k : keys) k = randomKey(rng);
  return keys;
}

std::vector<Key> mutatedScript(const std::vector<Key>& seed, Rng& rng) {
  std::vector<Key> keys = seed;
  for (int changes = 1 + draw(rng, 4); changes > 0; --changes) {
    // Drawn anew for each change because the length varies. An empty script uses 0, as draw would
    // divide by zero; inserting still works there, while erasing and replacing are skipped.
    const size_t at = keys.empty() ? 0 : static_cast<size_t>(draw(rng, static_cast<int>(keys.size())));
    switch (draw(rng, 5)) {
      case 0: keys.insert(keys.begin() + static_cast<long>(at), randomKey(rng)); break;
      case 1:
        if (!keys.empty()) keys.erase(keys.begin() + static_cast<long>(at));
        break;
      case 2:
        if (!keys.empty()) keys[at] = randomKey(rng);
        break;
      case 3:  // the operator starts over: the script again from some key on
        keys.insert(keys.end(), keys.begin() + static_cast<long>(at), keys.end());
        break;
      default:  // random keys after the script, for what comes after its end
        // Adds 0 to 29 keys; the count is drawn once, before the keys.
        for (int n = draw(rng, 30); n > 0; --n) keys.push_back(randomKey(rng));
    }
  }
  return keys;
}

std::string scriptText(const std::vector<Key>& keys) {
  std::string text;
  for (const auto& k : keys) text += k;
  return text + "\n";
}

}  // namespace fuzz
