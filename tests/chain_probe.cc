// A program for the end-to-end tests of the program chain: it asks one question and
// then names the program of its argument-free sibling "keytest" as the next one, so
// the test sees the next program take over the same key script and transcript.

#include "frame/message.h"
#include "frame/program.h"

int main() {
  return frame::runMain({.name = "chain_probe",
                         .title = " Chain Probe ",
                         .clears_screen_at_end = true,
                         .dialogue = [](frame::ProgramContext& ctx) {
                           frame::ShowMessage(ctx, {.text = "Go on?", .title = true, .input_length = 1});
                           ctx.NextProgram = "keytest";
                         }});
}
