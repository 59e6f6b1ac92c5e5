// qtest.exe, a Windows program for the Windows suite alone. From outside,
// a test can neither see a console's cells nor run two programs in one
// console (each program that wine starts from a terminal gets a console of
// its own), so this does both:
//
//   qtest SIZE OUTPUT REPORT PROGRAM [ARGUMENT...]
//
// makes the console's buffer SIZE, COLUMNSxROWS: 80x50 is taller than its
// window, as a console with scrollback is, 80x3000 as tall as the
// scrollback that Windows keeps by default, 200x25 wider than it is tall.
// It paints the buffer: "earlier output " over and over in white on red,
// yellow on blue the current colours, the cursor in the middle (column
// COLUMNS / 2 of row ROWS / 2). Then it runs PROGRAM with the
// arguments in this console: standard input and standard error the
// console, standard output as OUTPUT says: `console`, `nul` (the NUL
// device, which is a character device but no console) or `pipe` (a pipe
// that qtest reads to its end). Then it writes REPORT:
//
//   status N                 PROGRAM's exit status
//   size COLUMNS ROWS        of the console's buffer
//   cursor COLUMN ROW
//   the buffer's rows of characters, each ended by a line feed
//   its rows of attributes, each cell as two hexadecimal digits
//   for `pipe`, a line "piped:" and the bytes that came through the pipe
//
// It exits with 2, saying why on the console, when it cannot.

#include <cstdio>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr WORD kOldColours = 0x4f;      // White on red.
constexpr WORD kCurrentColours = 0x1e;  // Yellow on blue.

int Fail(const char* what) {
  std::fprintf(stderr, "qtest: %s failed: error %lu\n", what, GetLastError());
  return 2;
}

HANDLE OpenInherited(const char* name, DWORD access) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, OPEN_EXISTING, 0, nullptr);
}

// COLUMNSxROWS, each from 1 to 9999; false if `text` is not that.
bool ParseSize(const std::string& text, COORD& size) {
  int columns = 0, rows = 0;
  char end;
  if (std::sscanf(text.c_str(), "%dx%d%c", &columns, &rows, &end) != 2 ||
      columns < 1 || columns > 9999 || rows < 1 || rows > 9999) {
    return false;
  }
  size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
  return true;
}

bool Paint(HANDLE console, COORD size) {
  if (!SetConsoleScreenBufferSize(console, size)) return false;
  const std::string pattern = "earlier output ";
  std::string row;
  while (row.size() < static_cast<std::size_t>(size.X)) row += pattern;
  row.resize(static_cast<std::size_t>(size.X));
  for (SHORT y = 0; y < size.Y; ++y) {
    COORD start = {0, y};
    DWORD done;
    if (!WriteConsoleOutputCharacterA(console, row.data(), size.X, start,
                                      &done) ||
        !FillConsoleOutputAttribute(console, kOldColours, size.X, start,
                                    &done)) {
      return false;
    }
  }
  COORD cursor = {static_cast<SHORT>(size.X / 2),
                  static_cast<SHORT>(size.Y / 2)};
  return SetConsoleTextAttribute(console, kCurrentColours) &&
         SetConsoleCursorPosition(console, cursor);
}

bool Describe(HANDLE console, DWORD status, std::string& report) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return false;
  COORD size = info.dwSize;
  report = "status " + std::to_string(status) + "\nsize " +
           std::to_string(size.X) + " " + std::to_string(size.Y) + "\ncursor " +
           std::to_string(info.dwCursorPosition.X) + " " +
           std::to_string(info.dwCursorPosition.Y) + "\n";
  std::string characters(static_cast<std::size_t>(size.X), ' ');
  std::vector<WORD> attributes(static_cast<std::size_t>(size.X));
  std::string colours;
  static const char kHex[] = "0123456789ABCDEF";
  for (SHORT y = 0; y < size.Y; ++y) {
    COORD start = {0, y};
    DWORD done;
    if (!ReadConsoleOutputCharacterA(console, characters.data(), size.X, start,
                                     &done) ||
        !ReadConsoleOutputAttribute(console, attributes.data(), size.X, start,
                                    &done)) {
      return false;
    }
    report += characters + "\n";
    for (WORD attribute : attributes) {
      colours += kHex[attribute >> 4 & 0xf];
      colours += kHex[attribute & 0xf];
    }
    colours += "\n";
  }
  report += colours;
  return true;
}

bool Save(const char* name, const std::string& report) {
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool whole = WriteFile(file, report.data(), static_cast<DWORD>(report.size()),
                         &written, nullptr) &&
               written == report.size();
  return CloseHandle(file) && whole;
}

}  // namespace

int main(int argc, char** argv) {
  COORD size;
  if (argc < 5 || !ParseSize(argv[1], size)) {
    std::fprintf(stderr,
                 "usage: qtest COLUMNSxROWS console|nul|pipe REPORT PROGRAM "
                 "[ARGUMENT...]\n");
    return 2;
  }
  std::string output = argv[2];
  const char* report_name = argv[3];
  std::string command_line = argv[4];
  for (int i = 5; i < argc; ++i) command_line += std::string(" ") + argv[i];

  HANDLE console_in = OpenInherited("CONIN$", GENERIC_READ | GENERIC_WRITE);
  HANDLE console_out = OpenInherited("CONOUT$", GENERIC_READ | GENERIC_WRITE);
  if (console_in == INVALID_HANDLE_VALUE ||
      console_out == INVALID_HANDLE_VALUE) {
    return Fail("opening the console");
  }

  HANDLE child_out = console_out;
  HANDLE piped_in = nullptr;
  if (output == "nul") {
    child_out = OpenInherited("NUL", GENERIC_WRITE);
    if (child_out == INVALID_HANDLE_VALUE) return Fail("opening NUL");
  } else if (output == "pipe") {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&piped_in, &child_out, &inherited, 0) ||
        !SetHandleInformation(piped_in, HANDLE_FLAG_INHERIT, 0)) {
      return Fail("making the pipe");
    }
  } else if (output != "console") {
    std::fprintf(stderr, "qtest: no such output: %s\n", output.c_str());
    return 2;
  }

  if (!Paint(console_out, size)) return Fail("painting the console");

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = console_in;
  startup.hStdOutput = child_out;
  startup.hStdError = console_out;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return Fail("starting the program");
  }

  std::string piped;
  if (piped_in != nullptr) {
    // The program holds the only write end now: the pipe ends when it does.
    CloseHandle(child_out);
    char buffer[4096];
    DWORD got;
    while (ReadFile(piped_in, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      piped.append(buffer, got);
    }
  }
  DWORD status;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &status)) {
    return Fail("waiting for the program");
  }

  std::string report;
  if (!Describe(console_out, status, report)) {
    return Fail("reading the console");
  }
  if (piped_in != nullptr) report += "piped:\n" + piped;
  if (!Save(report_name, report)) return Fail("writing the report");
  return 0;
}
