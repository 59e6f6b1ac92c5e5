// The console on Windows: standard output, cleared through the console API
// when it is a console window. A run's output is gathered and goes out in
// one WriteFile.

#include "console/console.h"

#include <cstddef>

#include "console/reason-win32.h"
#include "console/write_error.h"
#include "console/write_whole.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

void WriteToErrorStream(std::string_view message) {
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(),
            static_cast<DWORD>(message.size()), &written, nullptr);
}

constexpr ErrorStream kErrorStream = {"\r\n", WriteToErrorStream};

class Win32Console final : public Console {
 public:
  bool Clear() override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    // A file or a pipe gets the lines alone.
    if (!GetConsoleMode(out, &mode)) return true;

    // Blanks in the current colours over the whole buffer, then the cursor
    // to the top left.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return Failed();
    DWORD cells =
        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD top_left = {0, 0};
    DWORD done;
    if (!FillConsoleOutputCharacterA(out, ' ', cells, top_left, &done) ||
        !FillConsoleOutputAttribute(out, info.wAttributes, cells, top_left,
                                    &done) ||
        !SetConsoleCursorPosition(out, top_left)) {
      return Failed();
    }
    return true;
  }

  bool Write(std::string_view text) override { return Gather(text); }

  bool WriteLine(std::string_view text) override {
    return Gather(text) && Gather("\r\n");
  }

  bool Flush() override {
    std::string_view gathered(buffer_, used_);
    used_ = 0;
    return Send(gathered);
  }

  void ReportWriteError() override {
    // A code the system has no text for is shown as a number.
    WriteErrorMessage(kErrorStream, SystemReason(error_), "", error_);
  }

 private:
  // WriteFile takes one buffer: the text is copied. What does not fit
  // goes out after what is gathered, and a text longer than the whole
  // buffer (only an echoed topic can be) as it stands.
  bool Gather(std::string_view text) {
    if (text.size() > sizeof buffer_ - used_) {
      if (!Flush()) return false;
      if (text.size() > sizeof buffer_) return Send(text);
    }
    for (char c : text) buffer_[used_++] = c;
    return true;
  }

  bool Send(std::string_view text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    auto write_part = [out](std::string_view part, std::size_t& written) {
      DWORD done = 0;
      bool ok = WriteFile(out, part.data(), static_cast<DWORD>(part.size()),
                          &done, nullptr);
      written = done;
      return ok;
    };
    switch (WriteWhole(text, write_part)) {
      case WriteOutcome::kWritten:
        return true;
      case WriteOutcome::kFailed:
        return Failed();
      case WriteOutcome::kStalled:
        break;
    }
    error_ = ERROR_WRITE_FAULT;
    return false;
  }

  bool Failed() {
    error_ = GetLastError();
    return false;
  }

  DWORD error_ = 0;
  std::size_t used_ = 0;
  char buffer_[8192] = {};
};

// Constant-initialized, as constinit makes the compiler check: no start-up
// code and no guard.
constinit Win32Console standard_output;

}  // namespace

Console& SystemConsole() { return standard_output; }
