#ifndef QHINT_SCREENS_LINE_WRITER_H_
#define QHINT_SCREENS_LINE_WRITER_H_

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "screens/screen.h"

// Writes `text` and a line end.
bool WriteLine(Console& console, std::string_view text);

// Writes each line in turn, each with its line end.
bool WriteLines(Console& console, Screen lines);

// Writes the banner, an empty line, then the screen's body.
bool WriteScreen(Console& console, Screen screen);

// Builds one line from pieces, for the one line that is not constant. A
// line that fits the buffer reaches the console in one call of its
// WriteLine; a longer one (only an echoed topic can be) goes out in
// buffer-sized parts first, each flushed before the buffer is reused. The
// console may still hold a view of the buffer after EndLine: flush it
// before the writer goes. Each call returns false once a write has
// failed, and writes nothing more.
class LineWriter {
 public:
  explicit LineWriter(Console& console) : console_(console) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Adds `text` as it stands.
  bool Append(std::string_view text);

  // Adds `text` so that it cannot act on a terminal: each control byte
  // (0 to 31, and 127) becomes a caret and a printable character, as
  // `cat -v` shows them: ESC is ^[, a line feed ^J, DEL ^?. All other
  // bytes, those above 127 included, are added unchanged.
  bool AppendInCaretNotation(std::string_view text);

  // Writes what is still buffered and the line end.
  bool EndLine();

 private:
  bool Put(char c);

  Console& console_;
  std::size_t used_ = 0;
  char buffer_[4096];
};

#endif  // QHINT_SCREENS_LINE_WRITER_H_
