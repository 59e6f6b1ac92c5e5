// The console on POSIX systems: standard output, cleared with ANSI escape
// sequences when it is a terminal. A run's output is gathered and goes out
// in one writev: one trip through the terminal driver, or the file
// system, for the whole screen.

#include "console/console.h"

#include <errno.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include "console/skip_written.h"
#include "console/write_error.h"

namespace {

iovec Part(std::string_view text) {
  // writev never writes through iov_base; it is not const only for the
  // sake of readv.
  return {const_cast<char*>(text.data()), text.size()};
}

// Through writev, as every other write: write would be one more symbol to
// import from the C library, which costs the dynamic loader some 400
// instructions at every start (callgrind).
void WriteToErrorStream(std::string_view message) {
  iovec part = Part(message);
  ssize_t ignored = writev(STDERR_FILENO, &part, 1);
  (void)ignored;
}

constexpr ErrorStream kErrorStream = {"\n", WriteToErrorStream};

class PosixConsole final : public Console {
 public:
  bool Clear() override {
    // A file or a pipe gets the lines alone, free of control sequences.
    if (!isatty(STDOUT_FILENO)) return true;
    // Cursor home, then erase the whole screen.
    return Write("\x1b[H\x1b[2J");
  }

  bool Write(std::string_view text) override { return Gather(text); }

  // The text and its line end, without copying the text. The terminal
  // driver shows the line feed as CR LF.
  bool WriteLine(std::string_view text) override {
    return Gather(text) && Gather("\n");
  }

  bool Flush() override {
    iovec* parts = parts_;
    int count = count_;
    count_ = 0;
    return WriteAll(parts, count);
  }

  void ReportWriteError() override {
    WriteErrorMessage(kErrorStream, strerror(error_));
  }

 private:
  // The longest screen is 20 lines, two parts each (the text and its line
  // end), after the clear: 41. A full array is sent at once, so that any
  // number of parts can follow.
  static constexpr int kParts = 64;

  bool Gather(std::string_view text) {
    if (text.empty()) return true;
    if (count_ == kParts && !Flush()) return false;
    parts_[count_++] = Part(text);
    return true;
  }

  // Retries after a signal and after a partial write, which a pipe, a
  // terminal or a file-size limit can each cause.
  bool WriteAll(iovec* parts, int count) {
    while (count > 0) {
      ssize_t written = writev(STDOUT_FILENO, parts, count);
      if (written < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      count = SkipWritten(parts, count, static_cast<std::size_t>(written));
    }
    return true;
  }

  iovec parts_[kParts] = {};
  int count_ = 0;
  int error_ = 0;
};

// Constant-initialized, as constinit makes the compiler check: no start-up
// code and no guard.
constinit PosixConsole standard_output;

}  // namespace

Console& SystemConsole() { return standard_output; }
