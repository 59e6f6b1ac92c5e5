#include "console/write_whole.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// A system call that writes, at each call in turn, the number of bytes
// its script says, or fails where the script says -1; it records what it
// was given. Past its script it fails, so that a loop that does not stop
// ends all the same.
struct ScriptedWrite {
  std::vector<long> script;
  std::vector<std::string> given;

  bool operator()(std::string_view text, std::size_t& written) {
    given.emplace_back(text);
    if (given.size() > script.size()) return false;
    long step = script[given.size() - 1];
    if (step < 0) return false;
    written = static_cast<std::size_t>(step);
    return true;
  }
};

struct WholeCase {
  std::vector<long> script;
  WriteOutcome outcome;
  std::vector<std::string> given;
};

class WriteWholeTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WriteWholeTest, GoesOnWhereTheLastPartEndedAndStopsWhenItMust) {
  ScriptedWrite write{GetParam().script, {}};
  EXPECT_EQ(WriteWhole("abcdef",
                       [&write](std::string_view text, std::size_t& written) {
                         return write(text, written);
                       }),
            GetParam().outcome);
  EXPECT_EQ(write.given, GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WriteWholeTest,
    testing::Values(
        WholeCase{{6}, WriteOutcome::kWritten, {"abcdef"}},
        WholeCase{{2, 3, 1}, WriteOutcome::kWritten, {"abcdef", "cdef", "f"}},
        WholeCase{{-1}, WriteOutcome::kFailed, {"abcdef"}},
        WholeCase{{4, -1}, WriteOutcome::kFailed, {"abcdef", "ef"}},
        // Success with nothing written, at once or after a part.
        WholeCase{{0}, WriteOutcome::kStalled, {"abcdef"}},
        WholeCase{{5, 0}, WriteOutcome::kStalled, {"abcdef", "f"}},
        // More than was asked is no success either.
        WholeCase{{7}, WriteOutcome::kStalled, {"abcdef"}},
        WholeCase{{3, 4}, WriteOutcome::kStalled, {"abcdef", "def"}}));

TEST(WriteWholeTest, NothingToWriteCallsNothing) {
  ScriptedWrite write{{}, {}};
  EXPECT_EQ(WriteWhole("",
                       [&write](std::string_view text, std::size_t& written) {
                         return write(text, written);
                       }),
            WriteOutcome::kWritten);
  EXPECT_TRUE(write.given.empty());
}

}  // namespace
