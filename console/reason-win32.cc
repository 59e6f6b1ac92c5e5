#include "console/reason-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// FormatMessage fails outright, rather than cut a message, when it does
// not fit: room for the longest. Static, as the view outlives the call.
char reason[1024];

}  // namespace

std::string_view SystemReason(unsigned long code) {
  // Without FORMAT_MESSAGE_IGNORE_INSERTS a message with "%1" in it would
  // be read as a format that wants arguments, and there are none.
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reason, sizeof reason, nullptr);
  // System messages end in a full stop and CR LF; the line gets its own.
  while (length > 0 &&
         (reason[length - 1] == '\r' || reason[length - 1] == '\n' ||
          reason[length - 1] == '.')) {
    --length;
  }
  return std::string_view(reason, length);
}
