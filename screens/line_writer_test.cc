/*
 * Checks the exact bytes that reach the console, both for whole lines and screens and for lines
 * built up in a LineWriter. A FakeConsole gathers the output and counts the writes that succeed.
 * Told to fail at a given call, it also shows whether the writer goes on calling afterwards.
 */
#include "screens/line_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fake_console.h"

namespace {

struct EchoCase {
  // A std::string, so that a topic can hold a zero byte when it is built with its length.
  std::string topic;
  std::string shown;
};

class EchoTest : public testing::TestWithParam<EchoCase> {};

TEST_P(EchoTest, ShowsControlBytesInCaretNotation) {
  FakeConsole console;
  LineWriter line(console);
  ASSERT_TRUE(line.AppendInCaretNotation(GetParam().topic) && line.EndLine());
  EXPECT_EQ(console.output, GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Topics, EchoTest,
    testing::Values(
        EchoCase{"mizo", "mizo"}, EchoCase{"a b  c ", "a b  c "},
        EchoCase{"\"x\"'y'", "\"x\"'y'"},
        EchoCase{"\x1b[2J\x1b]0;owned\x07", "^[[2J^[]0;owned^G"},
        EchoCase{"one\ntwo\r", "one^Jtwo^M"}, EchoCase{"\t", "^I"},
        EchoCase{std::string("\0\x01\x1f", 3), "^@^A^_"},
        EchoCase{"\x7f", "^?"},
        // Above 127 nothing is changed, whatever a terminal makes of it.
        EchoCase{"\x80\x9b\xc3\xa9\xff", "\x80\x9b\xc3\xa9\xff"},
        EchoCase{" !~", " !~"}));

TEST(LineWriterTest, ShortLineIsOneWrite) {
  FakeConsole console;
  ASSERT_TRUE(WriteLine(console, "   You have Mizo V2.0   "));
  EXPECT_EQ(console.output, "   You have Mizo V2.0   \n");
  EXPECT_EQ(console.writes, 1);
}

TEST(LineWriterTest, EmptyLineIsTheLineEndAlone) {
  FakeConsole console;
  ASSERT_TRUE(WriteLine(console, ""));
  EXPECT_EQ(console.output, "\n");
}

// A topic may be far longer than the buffer; it still comes out whole, as
// one line, with every control byte shown.
TEST(LineWriterTest, LongLineComesOutWhole) {
  std::string topic;
  for (int i = 0; i < 3000; ++i) topic += "ab\x1b";
  std::string shown;
  // Each \x1b takes two characters here, so 9000 bytes become 12000. With the "<" in front, the
  // first 4096 bytes are 1 + 1023 * 4 + 3, which end between a caret and its bracket.
  for (int i = 0; i < 3000; ++i) shown += "ab^[";

  FakeConsole console;
  LineWriter line(console);
  ASSERT_TRUE(line.Append("<") && line.AppendInCaretNotation(topic) &&
              line.Append(">") && line.EndLine());
  EXPECT_EQ(console.output, "<" + shown + ">\n");
  EXPECT_GT(console.writes, 1);
}

TEST(LineWriterTest, StopsAtTheFirstFailedPart) {
  FakeConsole console(/*fail_at=*/2);
  LineWriter line(console);
  // 20000 bytes are four full buffers and 3616 more, so the second write falls within the append,
  // and && then skips EndLine. The fake does not count the failed call in writes, hence 1.
  EXPECT_FALSE(line.AppendInCaretNotation(std::string(20000, 'x')) &&
               line.EndLine());
  EXPECT_EQ(console.writes, 1);
  EXPECT_EQ(console.calls_after_failure, 0);
}

TEST(LineWriterTest, ScreenOpensWithBannerAndEmptyLine) {
  constexpr std::string_view body[] = {"one", "", " two "};
  FakeConsole console;
  ASSERT_TRUE(WriteScreen(console, body));
  EXPECT_EQ(console.output, "Quandrel Help V1.0+\n\none\n\n two \n");
}

}  // namespace
