/*
 * Shows the 80x25 screen buffer on a terminal through ncurses and turns curses input back into PC
 * keys. Drawing goes from the buffer through show(), which maps each cell's byte to Unicode and
 * its attribute byte to a colour pair and curses attributes. Input goes from get_wch through
 * translate(), shared by the blocking and the polling read. One flag, g_active, records whether
 * curses holds the terminal; the destructor, the exit handler, the signal handler and the handover
 * to another program go through restoreTerminal(), and the next show() sets the flag again.
 */
#include "console/curses_console.h"

// Must come before curses.h, which declares wide-character calls such as get_wch and setcchar
// according to it.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "console/cp437.h"

namespace console {

namespace {

// True while the terminal is in curses mode. It is global because the exit and signal handlers
// have no console object to ask.
bool g_active = false;

// The flag drops before endwin(), so a signal that arrives during endwin() does not enter it a
// second time. Repeated calls do nothing until show() sets the flag again.
void restoreTerminal() {
  if (g_active) {
    g_active = false;
    endwin();
  }
}

// With the default action back in place, the raised signal ends the process with its usual status;
// otherwise the raise would lead into this handler again.
void onFatalSignal(int sig) {
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// PC colour numbers (black, blue, green, cyan, red, magenta, brown, grey) in curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Our own key codes for sequences the terminal description may not name.
enum : int { kKeyCtrlHome = KEY_MAX + 1 };

class CursesConsole : public Console {
 public:
  CursesConsole() {
    // Has to run before newterm: ncurses takes the terminal's character encoding from the locale.
    std::setlocale(LC_ALL, "");
    // Unlike initscr, newterm reports failure by returning null instead of ending the program, so
    // the caller gets an exception.
    if (!newterm(nullptr, stdout, stdin)) throw std::runtime_error("this terminal cannot be used (TERM is not known)");
    g_active = true;
    std::atexit(restoreTerminal);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGQUIT})
      std::signal(sig, onFatalSignal);
    // In raw mode Ctrl-C and Ctrl-Z arrive as characters instead of raising signals.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // Milliseconds to wait after an Esc byte before taking it as the Esc key rather than the start
    // of a key sequence.
    set_escdelay(25);
    const char* term = std::getenv("TERM");
    linux_console_ = term && std::strncmp(term, "linux", 5) == 0;
    if (has_colors()) {
      start_color();
      // 16 foregrounds times 8 backgrounds make 128 pairs, and pair 0 is reserved by curses, hence
      // 129.
      bright_colours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
      // Pair numbers must agree with pairOf(). Foreground 12 on background 1 is pair 1 + 96 + 1 =
      // 98, and its curses foreground is COLOR_RED + 8.
      for (int fg = 0; fg < (bright_colours_ ? 16 : 8); ++fg)
        for (int bg = 0; bg < 8; ++bg)
          init_pair(static_cast<short>(1 + fg * 8 + bg),
                    static_cast<short>(kPcToCurses[fg & 7] + ((fg & 8) ? 8 : 0)), kPcToCurses[bg]);
    }
    // Common sequences that not every terminal description names.
    define_key("\033[1;5H", kKeyCtrlHome);
    define_key("\033[1~", KEY_HOME);
    // tigetstr gives -1 for a name that is not a string capability and null for one the terminal
    // lacks; both are passed over.
    if (const char* s = tigetstr(const_cast<char*>("kHOM5")); s && s != reinterpret_cast<char*>(-1))
      define_key(s, kKeyCtrlHome);
  }
  ~CursesConsole() override { restoreTerminal(); }

  // Draws the buffer first, so the user sees the current screen while the program waits. Input
  // that translate() does not know is dropped and the wait goes on.
  RawKey readKey() override {
    show();
    // Counts failures in a row: the 101st throws, and a successful read starts the count again.
    int failed_reads = 0;
    for (;;) {
      wint_t ch = 0;
      const int kind = get_wch(&ch);
      if (kind == ERR) {
        // A blocking read that fails means the input is gone (a closed terminal).
        if (++failed_reads > 100) throw InputClosed();
        continue;
      }
      failed_reads = 0;
      if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
        show();
        continue;
      }
      // While the size message covers the screen, keys are swallowed so that nobody types into a
      // screen they cannot see.
      if (tooSmall()) continue;
      if (auto key = translate(kind, ch)) return *key;
    }
  }

  // nodelay makes get_wch return ERR at once when nothing is waiting. Blocking mode has to be put
  // back before returning, because readKey() relies on it.
  std::optional<RawKey> pollKey() override {
    nodelay(stdscr, TRUE);
    std::optional<RawKey> found;
    for (;;) {
      wint_t ch = 0;
      const int kind = get_wch(&ch);
      if (kind == ERR) break;
      if (auto key = translate(kind, ch)) {
        found = key;
        break;
      }
    }
    nodelay(stdscr, FALSE);
    return found;
  }

  void discardTypeAhead() override { flushinp(); }
  void beep() override { ::beep(); }
  // Draws before the pause, so that what was written to the buffer is visible during it.
  void sleep(int ms) override {
    show();
    napms(ms);
  }
  void finish() override { restoreTerminal(); }
  void exportForNextProgram() override { restoreTerminal(); }
  // The child drew on the terminal itself: the next show repaints every cell.
  void resumeAfterChild(const std::string&) override { clearok(curscr, TRUE); }

  void show() override {
    g_active = true;  // drawing again after endwin() takes the terminal back
    if (tooSmall()) {
      erase();
      const std::string msg = "This program needs a terminal of at least 80 columns and 25 rows (this one has " +
                              std::to_string(COLS) + " x " + std::to_string(LINES) + ").";
      mvaddnstr(0, 0, msg.c_str(), COLS * LINES);
      refresh();
      return;
    }
    // Curses compares the new contents with what the terminal shows, so rewriting the whole buffer
    // does not resend unchanged cells.
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = screen_.at(r, c);
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attributes(cell.attr), pairOf(cell.attr), nullptr);
        // The buffer counts rows and columns from 1, curses from 0.
        mvadd_wch(r - 1, c - 1, &cc);
      }
    }
    if (screen_.cursorVisible()) {
      curs_set(1);
      move(screen_.cursorRow() - 1, screen_.cursorColumn() - 1);
    } else {
      curs_set(0);
    }
    refresh();
  }

 private:
  static bool tooSmall() { return LINES < kRows || COLS < kColumns; }

  // Gives the pair set up in the constructor. Attribute 0x1E has foreground 14 and background 1:
  // pair 114 with bright colours, otherwise foreground 6 and pair 50, with attributes() adding
  // bold.
  short pairOf(uint8_t attr) const {
    if (!has_colors()) return 0;
    int fg = attr & 15;
    if (!bright_colours_) fg &= 7;
    return static_cast<short>(1 + fg * 8 + ((attr >> 4) & 7));
  }
  // Carries what the pair cannot: bit 7 blinks, bit 3 becomes bold without bright colours, and on
  // a terminal without colour a non-black background shows as reverse.
  attr_t attributes(uint8_t attr) const {
    attr_t a = A_NORMAL;
    if (attr & 128) a |= A_BLINK;
    if ((attr & 8) && !bright_colours_) a |= A_BOLD;
    if (!has_colors() && ((attr >> 4) & 7) != 0) a |= A_REVERSE;
    return a;
  }

  // Kind OK means ch is a character; otherwise it is a curses key code. An empty result tells both
  // readers to go on to the next input.
  std::optional<RawKey> translate(int kind, wint_t ch) const {
    if (kind == OK) {
      if (ch == '\n' || ch == '\r') return kEnterKey;
      // Many terminals send 127 for Backspace; the PC code is 8.
      if (ch == 127) return RawKey::character(8);
      if (ch <= 0xFF) return RawKey::character(static_cast<uint8_t>(ch));
      return std::nullopt;
    }
    const int code = static_cast<int>(ch);
    // Both number ranges are consecutive, so F10 becomes 59 + 9 = 68.
    if (code >= KEY_F(1) && code <= KEY_F(10)) return RawKey::scan(static_cast<uint8_t>(scan::kF1 + code - KEY_F(1)));
    if (linux_console_ && code == KEY_F(12)) return RawKey::scan(scan::kShiftF2);  // Shift-F2 on the Linux console
    switch (code) {
      case KEY_F(14): return RawKey::scan(scan::kShiftF2);  // xterm: shifted F-keys are F13..F24
      case KEY_F(31): return RawKey::scan(scan::kCtrlF7);   // control: F25..F36
      case KEY_F(50): return RawKey::scan(scan::kAltF2);    // alt: F49..F60
      case KEY_F(51): return RawKey::scan(scan::kAltF3);
      case KEY_F(52): return RawKey::scan(scan::kAltF4);
      case KEY_F(58): return RawKey::scan(scan::kAltF10);
      case kKeyCtrlHome: return RawKey::scan(scan::kCtrlHome);
      case KEY_UP: return RawKey::scan(scan::kUp);
      case KEY_DOWN: return RawKey::scan(scan::kDown);
      case KEY_LEFT: return RawKey::scan(scan::kLeft);
      case KEY_RIGHT: return RawKey::scan(scan::kRight);
      case KEY_BACKSPACE: return RawKey::character(8);
      case KEY_ENTER: return kEnterKey;
      case KEY_BTAB: return RawKey::scan(15);
      default: return std::nullopt;
    }
  }

  // Set once in the constructor; pair numbering and the bold fallback both depend on it.
  bool bright_colours_ = false;
  bool linux_console_ = false;
};

}  // namespace

std::unique_ptr<Console> openCursesConsole() { return std::make_unique<CursesConsole>(); }

}  // namespace console
