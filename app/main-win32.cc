// qhint TOPIC: clears the console and shows the help screen for TOPIC.

#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "app/command_line.h"
#include "app/run.h"
#include "console/console.h"

int main() {
  // Windows hands over the command line as one string, as DOS did, and the
  // topic is read from it by the DOS rule: quote characters are part of it.
  std::string_view topic =
      TopicFromCommandLine(ArgumentsAfterProgramName(GetCommandLineA()));
  return Run(SystemConsole(), topic);
}
