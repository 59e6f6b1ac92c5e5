#include "console/write_error.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Every write to the error stream, each as it was written.
std::vector<std::string> writes;

void Record(std::string_view message) { writes.emplace_back(message); }

struct MessageCase {
  std::string line_end;
  std::string reason;
  std::string unnamed;
  unsigned long code;
  std::string message;
};

class WriteErrorTest : public testing::TestWithParam<MessageCase> {};

TEST_P(WriteErrorTest, IsOneWriteOfOneLine) {
  writes.clear();
  const MessageCase& c = GetParam();
  WriteErrorMessage({c.line_end, Record}, c.reason, c.unnamed, c.code);
  EXPECT_EQ(writes, std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, WriteErrorTest,
    testing::Values(
        MessageCase{"\n", "No space left on device", "", 0,
                    "qhint: write error: No space left on device\n"},
        // A reason, where there is one, is all there is.
        MessageCase{"\r\n", "Access denied", "DOS error ", 5,
                    "qhint: write error: Access denied\r\n"},
        MessageCase{"\r\n", "", "DOS error ", 39,
                    "qhint: write error: DOS error 39\r\n"},
        MessageCase{"\r\n", "", "", 4294967295ul,
                    "qhint: write error: 4294967295\r\n"},
        // However long the reason a platform gives, the message stays
        // within its 300 bytes and still ends its line.
        MessageCase{"\r\n", std::string(1000, 'x'), "", 0,
                    "qhint: write error: " + std::string(278, 'x') + "\r\n"},
        MessageCase{"\n", std::string(279, 'x'), "", 0,
                    "qhint: write error: " + std::string(279, 'x') + "\n"}));

}  // namespace
