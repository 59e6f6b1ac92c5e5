// qhint TOPIC at the DOS prompt: clears the console and shows the help
// screen for TOPIC. A .COM program: DOS loads it at offset 0x100 of one
// segment that holds code, data and stack, and the start-up code
// (app/crt-dos.cc) calls main.

#include <cstddef>
#include <string_view>

#include "app/command_line.h"
#include "app/run.h"
#include "console/console.h"

// The program segment prefix, which DOS puts at the start of the segment
// (the linker script places it there).
extern "C" const unsigned char dos_psp[256];

int main() {
  // The command tail as typed, after the program's name: its length at
  // 80h, its characters from 81h, ended by CR. It never holds more than
  // 127.
  std::size_t length = dos_psp[0x80];
  if (length > 127) length = 127;
  std::string_view tail(reinterpret_cast<const char*>(dos_psp + 0x81), length);
  return Run(SystemConsole(), TopicFromCommandLine(tail));
}
