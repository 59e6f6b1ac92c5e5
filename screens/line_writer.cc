/*
 * Passes ready-made lines straight to a Console, while LineWriter gathers a line from pieces in
 * its own buffer and hands it over at EndLine, or sooner when the buffer is full; the first
 * failure stops the work.
 */
#include "screens/line_writer.h"

bool WriteLine(Console& console, std::string_view text) {
  return console.WriteLine(text);
}

bool WriteLines(Console& console, Screen lines) {
  for (std::string_view text : lines) {
    if (!WriteLine(console, text)) return false;
  }
  return true;
}

bool WriteScreen(Console& console, Screen screen) {
  return WriteLine(console, BannerLine) && WriteLine(console, "") &&
         WriteLines(console, screen);
}

bool LineWriter::Append(std::string_view text) {
  for (char c : text) {
    if (!Put(c)) return false;
  }
  return true;
}

// A tab, byte 9, becomes ^ and I (9 + 64 = 73); byte 127 becomes ^?.
bool LineWriter::AppendInCaretNotation(std::string_view text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      if (!Put('^') || !Put(static_cast<char>(byte + 64))) return false;
    } else if (byte == 127) {
      if (!Put('^') || !Put('?')) return false;
    } else if (!Put(c)) {
      return false;
    }
  }
  return true;
}

// The console may hold this view of buffer_ until Flush, so flush before appending again.
bool LineWriter::EndLine() {
  std::string_view rest(buffer_, used_);
  used_ = 0;
  return console_.WriteLine(rest);
}

bool LineWriter::Put(char c) {
  if (used_ == sizeof buffer_) {
    std::string_view full(buffer_, used_);
    used_ = 0;
    // Sent before the buffer is filled anew.
    if (!console_.Write(full) || !console_.Flush()) return false;
  }
  buffer_[used_++] = c;
  return true;
}
