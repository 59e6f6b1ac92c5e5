// The console on Windows: standard output, cleared through the console API
// when it is a console window.

#include "console/console.h"

#include "console/write_error.h"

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

  bool Write(std::string_view text) override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!text.empty()) {
      DWORD written = 0;
      if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()),
                     &written, nullptr)) {
        return Failed();
      }
      // Success with nothing written would loop for ever.
      if (written == 0) {
        error_ = ERROR_WRITE_FAULT;
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
  }

  bool WriteLine(std::string_view text) override {
    return Write(text) && Write("\r\n");
  }

  void ReportWriteError() override {
    char reason[256];
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error_, 0, reason, sizeof reason, nullptr);
    // System messages end in a full stop and CR LF; the line gets its own.
    while (length > 0 &&
           (reason[length - 1] == '\r' || reason[length - 1] == '\n' ||
            reason[length - 1] == '.')) {
      --length;
    }
    // A code the system has no text for is shown as a number.
    WriteErrorMessage(kErrorStream, std::string_view(reason, length), "",
                      error_);
  }

 private:
  bool Failed() {
    error_ = GetLastError();
    return false;
  }

  DWORD error_ = 0;
};

// Constant-initialized, as constinit makes the compiler check: no start-up
// code and no guard.
constinit Win32Console standard_output;

}  // namespace

Console& SystemConsole() { return standard_output; }
