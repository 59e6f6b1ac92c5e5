#include "screens/line_writer.h"

#include <algorithm>
#include <cstring>

bool LineWriter::Text(std::string_view text) {
  while (!text.empty()) {
    if (used_ == sizeof buffer_ && !Flush()) return false;
    std::size_t take = std::min(text.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
  return true;
}

bool LineWriter::Echo(std::string_view text) {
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

bool LineWriter::End() { return Text(console_.LineEnd()) && Flush(); }

bool LineWriter::Put(char c) {
  if (used_ == sizeof buffer_ && !Flush()) return false;
  buffer_[used_++] = c;
  return true;
}

bool LineWriter::Flush() {
  std::string_view part(buffer_, used_);
  used_ = 0;
  return console_.Write(part);
}

bool WriteLine(Console& console, std::string_view text) {
  LineWriter line(console);
  return line.Text(text) && line.End();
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
