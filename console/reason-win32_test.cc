#include "console/reason-win32.h"

#include <gtest/gtest.h>

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The system's message for `code` as it stands, read with a buffer larger
// than any message (wine refuses one of 32 KiB), inserts left in.
std::string StoredMessage(DWORD code) {
  static char text[4096];
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, text, sizeof text, nullptr);
  return std::string(text, length);
}

// Every code the system has a message for, those with inserts such as
// "%1" among them, gets that message, less the full stop and line end at
// its end; a code without one gets nothing, and is shown as its number.
TEST(SystemReasonTest, IsTheStoredMessageOfEveryCode) {
  int with_text = 0;
  int with_inserts = 0;
  for (DWORD code = 0; code < 16000; ++code) {
    std::string want = StoredMessage(code);
    if (!want.empty()) ++with_text;
    if (want.find('%') != std::string::npos) ++with_inserts;
    while (!want.empty() &&
           (want.back() == '\r' || want.back() == '\n' || want.back() == '.')) {
      want.pop_back();
    }
    ASSERT_EQ(SystemReason(code), want) << "code " << code;
  }
  // Else there would be nothing here to test.
  EXPECT_GT(with_text, 100);
  EXPECT_GT(with_inserts, 0);
}

}  // namespace
