// The console on POSIX systems: standard output, cleared with ANSI escape
// sequences when it is a terminal.

#include "console/console.h"

#include <errno.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

class PosixConsole final : public Console {
 public:
  bool Clear() override {
    // A file or a pipe gets the lines alone, free of control sequences.
    if (!isatty(STDOUT_FILENO)) return true;
    // Cursor home, then erase the whole screen.
    return Write("\x1b[H\x1b[2J");
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The terminal driver turns it into CR LF.
  std::string_view LineEnd() const override { return "\n"; }

  void ReportWriteError() override {
    // One call, so the message reaches the error stream whole. If that
    // fails too there is no one left to tell.
    char prefix[] = "qhint: write error: ";
    char newline[] = "\n";
    char* reason = strerror(error_);
    iovec message[] = {{prefix, sizeof prefix - 1},
                       {reason, strlen(reason)},
                       {newline, 1}};
    ssize_t ignored = writev(STDERR_FILENO, message, 3);
    (void)ignored;
  }

 private:
  int error_ = 0;
};

// Constant-initialized: no start-up code and no guard.
PosixConsole standard_output;

}  // namespace

Console& SystemConsole() { return standard_output; }
