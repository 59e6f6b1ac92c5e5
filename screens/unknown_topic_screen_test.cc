/*
 * Compares the whole closing screen, line by line, with a copy kept here, for plain topics and for
 * ones with quotes, blanks, control bytes or bytes above 127.
 */
#include "screens/unknown_topic_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake_console.h"

namespace {

// Takes the topic as it should appear, not as given. Lines() drops the line ends, so the last ""
// stands for the second of the two that close the output.
std::vector<std::string> ClosingScreen(const std::string& shown) {
  return {"Quandrel Help V1.0+",
          "",
          "Sorry, but \"" + shown + "\" is not in my list...",
          "",
          "Please write \"Qhint lst\" to get a list of commands ",
          "supported by this version.",
          ""};
}

TEST(UnknownTopicScreenTest, IsSevenLinesEndingInAnEmptyOne) {
  FakeConsole console;
  ASSERT_TRUE(WriteUnknownTopicScreen(console, "Mizo"));
  EXPECT_EQ(console.Lines(), ClosingScreen("Mizo"));
  EXPECT_EQ(console.output.substr(console.output.size() - 2), "\n\n");
}

TEST(UnknownTopicScreenTest, EchoedLineIsOneLine) {
  FakeConsole console;
  ASSERT_TRUE(WriteUnknownTopicScreen(console, "whale"));
  std::vector<std::string> lines = ClosingScreen("whale");
  // Stops the test here if lines are missing, since [2] is read below.
  ASSERT_EQ(console.Lines().size(), lines.size());
  EXPECT_EQ(console.Lines()[2], "Sorry, but \"whale\" is not in my list...");
  // 12 characters before the topic, 5 in it and 22 after.
  EXPECT_EQ(console.Lines()[2].size(), 39u);
  // One call to the console a line, the echoed one too.
  EXPECT_EQ(console.writes, static_cast<int>(lines.size()));
}

// The unnamed namespace keeps this type apart from the EchoCase in line_writer_test.cc.
struct EchoCase {
  std::string topic;
  std::string shown;
};

class UnknownTopicEchoTest : public testing::TestWithParam<EchoCase> {};

TEST_P(UnknownTopicEchoTest, EchoesTheTopic) {
  FakeConsole console;
  ASSERT_TRUE(WriteUnknownTopicScreen(console, GetParam().topic));
  EXPECT_EQ(console.Lines(), ClosingScreen(GetParam().shown));
}

// A raw line feed in "x\ny" would cut the third line in two and give eight lines instead of seven.
INSTANTIATE_TEST_SUITE_P(
    Topics, UnknownTopicEchoTest,
    testing::Values(EchoCase{"\"FUCK\"", "\"FUCK\""}, EchoCase{"\"\"", "\"\""},
                    EchoCase{"a  b ", "a  b "},
                    EchoCase{"caf\xe9\x80\xff", "caf\xe9\x80\xff"},
                    EchoCase{"x\ny", "x^Jy"},
                    EchoCase{"\x1b[2J\x1b[H", "^[[2J^[[H"},
                    EchoCase{std::string(300, 'q'), std::string(300, 'q')}));

}  // namespace
