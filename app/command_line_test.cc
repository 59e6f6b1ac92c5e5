/*
 * Checks the two functions that find the topic in a one-string command line, each alone over a
 * table of rows, then chained. Both return views into the line they are given, so that line must
 * outlive the comparison: it sits in the stored parameter or in a literal. A new case is one more
 * row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  // May hold NUL bytes: the row built with length 7 keeps both of its own, where a bare literal
  // would end at the first.
  std::string line;
  std::string topic;
};

class TopicFromCommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(TopicFromCommandLineTest, TakesTheFirstRunAboveCode32) {
  EXPECT_EQ(TopicFromCommandLine(GetParam().line), GetParam().topic);
}

// A \x escape takes in each hex digit after it, so a letter right behind one must lie outside a to
// f.
INSTANTIATE_TEST_SUITE_P(
    Lines, TopicFromCommandLineTest,
    testing::Values(Case{"", ""}, Case{"mizo", "mizo"}, Case{" mizo", "mizo"},
                    Case{"mizo ", "mizo"}, Case{"mizo extra words", "mizo"},
                    Case{"  \t mizo\textra", "mizo"},
                    // Every code up to 32 separates, not just blank and tab.
                    Case{std::string("\x01\x1f\r\nmizo\x0bx"), "mizo"},
                    Case{std::string("\0mizo\0x", 7), "mizo"},
                    Case{"   \t\t  ", ""}, Case{"\r\n", ""},
                    // Quote characters are ordinary.
                    Case{"\"mizo\"", "\"mizo\""}, Case{"\"a b\"", "\"a"},
                    Case{"'/?' x", "'/?'"},
                    // Bytes above 127 are ordinary, 127 among them.
                    Case{"\x80\xff\xe9t\xe9 y", "\x80\xff\xe9t\xe9"},
                    Case{" \x7f ", "\x7f"}));

struct ProgramCase {
  std::string line;
  // Still starts with the blank or tab that ended the name.
  std::string arguments;
};

class ArgumentsAfterProgramNameTest
    : public testing::TestWithParam<ProgramCase> {};

TEST_P(ArgumentsAfterProgramNameTest, SkipsTheNameAsTheRuntimeReadsIt) {
  EXPECT_EQ(ArgumentsAfterProgramName(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ArgumentsAfterProgramNameTest,
    testing::Values(ProgramCase{"qhint", ""},
                    ProgramCase{"qhint mizo", " mizo"},
                    ProgramCase{"C:\\q\\qhint.exe\tmizo x", "\tmizo x"},
                    ProgramCase{"\"C:\\Program Files\\qhint.exe\" lst", " lst"},
                    ProgramCase{"\"C:\\Program Files\"\\q\\qhint.exe \"mizo\"",
                                " \"mizo\""},
                    // An unclosed quote runs to the end of the line.
                    ProgramCase{"\"C:\\a b\\qhint.exe mizo", ""},
                    ProgramCase{"", ""}));

// The two together, as a Windows command line is read.
TEST(CommandLineTest, QuotedTopicKeepsItsQuotes) {
  // The inner call leaves ' "mizo" extra'; the outer one skips the leading blank and stops at the
  // next.
  std::string_view line = "\"C:\\Q Tools\\qhint.exe\" \"mizo\" extra";
  EXPECT_EQ(TopicFromCommandLine(ArgumentsAfterProgramName(line)), "\"mizo\"");
}

}  // namespace
