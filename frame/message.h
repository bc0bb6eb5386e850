#pragma once
// The message routine: clears or titles the screen, shows a message anywhere or
// centred, and optionally reads a short answer in a field of dots. Its parameters
// come as one value per call, so every flag is back at 0 for the next call.

#include <string>

#include "frame/context.h"

namespace frame {

struct Message {
  std::string text;      // "" shows nothing but still applies the clearing flags
  int row = 0;           // 1..25; anything else means row 13
  int column = 0;        // 1..80; anything else means centred
  bool centre = false;   // centre on row 13, whatever row and column say
  bool title = false;    // clear the screen and draw the title and date first
  bool clear = false;    // clear the screen first
  int input_length = 0;  // n > 0: read an answer of up to n characters
  bool blink = false;
  bool reverse = false;
  bool bright = false;
};

// Shows the message; with an answer field, returns the answer: the characters left
// of the cursor, or the key that ended the input when there are none (Esc always
// answers character 27).
std::string ShowMessage(ProgramContext& ctx, const Message& m);

// Clears the screen and draws the title on row 1 and the working date on row 2.
void ShowTitle(ProgramContext& ctx);

// The ledger posting's older message routine, without an answer field.
struct AttentionMessage {
  std::string text;
  bool clear = false, centre = false, blink = false, reverse = false, bright = false;
  bool wait = false;       // wait for any key after showing it
  bool attention = false;  // beep, clear rows 18-25, message on row 20, company line on row 18, wait
  int row = 0, column = 0;
};
// Returns the key that was waited for (character 0 when it did not wait).
uint8_t ShowOldMessage(ProgramContext& ctx, const AttentionMessage& m);

}  // namespace frame
