// qhint TOPIC: clears the console and shows the help screen for TOPIC.

#include <string_view>

#include "app/run.h"
#include "console/console.h"

int main(int argc, char** argv) {
  // The shell has already split the command line: the topic is the first
  // argument exactly as it arrives, blanks and all. Further ones are
  // ignored.
  std::string_view topic = argc > 1 ? argv[1] : "";
  return Run(SystemConsole(), topic);
}
