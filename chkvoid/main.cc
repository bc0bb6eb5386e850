// CHKVOID: voiding a recorded check, its vouchers open again for a new check.

#include "chkvoid/dialogue.h"
#include "frame/program.h"

int main() {
  return frame::runMain({.name = "CHKVOID", .title = chkvoid::kTitle, .dialogue = chkvoid::runCheckVoid});
}
