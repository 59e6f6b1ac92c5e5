// qhint TOPIC: clears the console and shows the help screen for TOPIC.

#include <signal.h>

#include <string_view>

#include "app/run.h"
#include "console/console.h"

int main(int argc, char** argv) {
  // A write past a file-size limit (ulimit -f) would otherwise kill qhint
  // with SIGXFSZ, silently; ignored, the write fails with EFBIG and qhint
  // says so, as it does of every other failed write.
  signal(SIGXFSZ, SIG_IGN);
  // The shell has already split the command line: the topic is the first
  // argument exactly as it arrives, blanks and all. Further ones are
  // ignored.
  std::string_view topic = argc > 1 ? argv[1] : "";
  return Run(SystemConsole(), topic);
}
