#include "screens/packed_screens.h"

#include "screens/line_writer.h"

bool WritePackedScreen(Console& console, const char* packed, char* buffer) {
  if (!WriteLine(console, BannerLine) || !WriteLine(console, "")) return false;
  char* line = buffer;
  char* end = buffer;
  for (;; ++packed) {
    unsigned char byte = static_cast<unsigned char>(*packed);
    if (byte == kScreenEnd) return true;
    if (byte == kLineEnd) {
      // Each line has its own bytes of the buffer: the console may still
      // hold a view of every one until it is flushed.
      if (!WriteLine(console, std::string_view(line, end - line))) return false;
      line = end;
    } else if (byte >= kBlankRun) {
      for (unsigned char n = byte - kBlankRun; n > 0; --n) *end++ = ' ';
    } else {
      *end++ = static_cast<char>(byte);
    }
  }
}
