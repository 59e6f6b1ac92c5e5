#include "app/run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/fake_console.h"

namespace {

const std::string kBanner = "Quandrel Help V1.0+";

std::vector<std::string> ClosingScreen(const std::string& topic) {
  return {kBanner,
          "",
          "Sorry, but \"" + topic + "\" is not in my list...",
          "",
          "Please write \"Qhint lst\" to get a list of commands ",
          "supported by this version.",
          ""};
}

// A help screen, told apart by its first body line and its length; the
// end-to-end tests compare every byte.
struct HelpCase {
  std::string topic;
  std::string first_body_line;
  std::size_t lines;
};

class RunHelpTest : public testing::TestWithParam<HelpCase> {};

TEST_P(RunHelpTest, TopicKeyWritesItsScreenAlone) {
  FakeConsole console;
  EXPECT_EQ(::Run(console, GetParam().topic), 0);
  std::vector<std::string> lines = console.Lines();
  ASSERT_EQ(lines.size(), GetParam().lines);
  EXPECT_EQ(lines[0], kBanner);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], GetParam().first_body_line);
  EXPECT_NE(lines.back(), "");
  EXPECT_EQ(console.reports, 0);
}

const char kUsage[] = "Syntax:";
const char kList[] = "   These are the commands that are available for V1.0+ ";

INSTANTIATE_TEST_SUITE_P(
    Keys, RunHelpTest,
    testing::Values(
        HelpCase{"", kUsage, 15}, HelpCase{"HELP", kUsage, 15},
        HelpCase{"help", kUsage, 15}, HelpCase{"/?", kUsage, 15},
        HelpCase{"?", kUsage, 15}, HelpCase{"QHINT", kUsage, 15},
        HelpCase{"qhint", kUsage, 15}, HelpCase{"LST", kList, 16},
        HelpCase{"lst", kList, 16},
        // A topic, not a fun word: no reply comes before it.
        HelpCase{"fun",
                 "   HA HA HA !!! Did you realy think I would be so STUPID",
                 13},
        HelpCase{"NEBIL", "   Ondrix, when executed, Displays the  ", 20},
        HelpCase{"mizo", "   Mizo, when executed, Scans your HD/floppy and   ",
                 11},
        HelpCase{"ORMI", "   Directory Dir, when executed, provides a list of ",
                 12}));

TEST(RunTest, FunWordReplyComesFirstThenTheClosingScreen) {
  FakeConsole console;
  EXPECT_EQ(::Run(console, "whale"), 0);
  std::vector<std::string> expected = ClosingScreen("whale");
  expected.insert(expected.begin(), "KILL THE WHALES!!!!");
  EXPECT_EQ(console.Lines(), expected);
}

class RunUnknownTest : public testing::TestWithParam<std::string> {};

TEST_P(RunUnknownTest, WritesTheClosingScreenAlone) {
  FakeConsole console;
  EXPECT_EQ(::Run(console, GetParam()), 0);
  EXPECT_EQ(console.Lines(), ClosingScreen(GetParam()));
}

// Near misses of keys and fun words: other letter case, one character more
// or less, quotes kept, blanks kept.
INSTANTIATE_TEST_SUITE_P(NearMisses, RunUnknownTest,
                         testing::Values("Mizo", "Lst", "Ormi", "QHint",
                                         "mizo.", "miz", " mizo", "FUCK",
                                         "\"FUCK\"", "Whale", "whales",
                                         "\"mizo\"", "/??", "help me"));

// As long as a key or a fun word and the same but for the last byte: a
// match that stopped one byte short would take each for it.
INSTANTIATE_TEST_SUITE_P(LastByteDiffers, RunUnknownTest,
                         testing::Values("mizO", "lsT", "NEBIl", "/!", "!",
                                         "qhinT", "whalE"));

// A topic is a view, and where the command line comes as one string it is
// a slice of it: the bytes that follow it there are not part of it. Each
// topic here is a key or fun word less its last byte, cut from the whole.
class RunSliceTest : public testing::TestWithParam<std::string_view> {};

TEST_P(RunSliceTest, MatchesOnlyTheTopicsOwnBytes) {
  std::string_view whole = GetParam();
  std::string_view topic = whole.substr(0, whole.size() - 1);
  FakeConsole console;
  EXPECT_EQ(::Run(console, topic), 0);
  EXPECT_EQ(console.Lines(), ClosingScreen(std::string(topic)));
}

INSTANTIATE_TEST_SUITE_P(CutFromLongerWords, RunSliceTest,
                         testing::Values("mizo", "LST", "whale", "quandrel"));

TEST(RunTest, ClearsOnceBeforeWritingAnything) {
  for (const char* topic : {"", "nebil", "whale", "Mizo"}) {
    FakeConsole console;
    ::Run(console, topic);
    EXPECT_EQ(console.clears, 1) << topic;
    EXPECT_FALSE(console.wrote_before_clear) << topic;
  }
}

// A console may keep a view of each text until Flush: every run must end
// with everything flushed, and every text still as it was given, the echo
// of a topic longer than the line writer's buffer among them.
TEST(RunTest, HandsOverEveryTextUnchangedAndFlushed) {
  for (const std::string& topic :
       {std::string(), std::string("nebil"), std::string("whale"),
        std::string("Mizo"), std::string("a\x1b[2Jb"), std::string(5000, 'x'),
        std::string(9000, '\x1b')}) {
    FakeConsole console;
    EXPECT_EQ(::Run(console, topic), 0) << topic.size();
    EXPECT_EQ(console.Unflushed(), 0u) << topic.size();
    EXPECT_EQ(console.changed_before_flush, 0) << topic.size();
  }
}

// Fails each call to the console in turn, the clear first: the run must
// stop right there with status 1, report once, and leave whole lines only.
class RunFailureTest : public testing::TestWithParam<std::string> {};

TEST_P(RunFailureTest, StopsAtTheFailedWrite) {
  FakeConsole good;
  ASSERT_EQ(::Run(good, GetParam()), 0);
  std::vector<std::string> all = good.Lines();
  int calls = 1 + good.writes;

  for (int n = 1; n <= calls; ++n) {
    FakeConsole console(n);
    EXPECT_EQ(::Run(console, GetParam()), 1) << "failing call " << n;
    EXPECT_EQ(console.calls_after_failure, 0) << "failing call " << n;
    EXPECT_EQ(console.reports, 1) << "failing call " << n;
    // Call 1 is the clear; call k writes line k - 1.
    std::size_t written = n > 1 ? n - 2 : 0;
    EXPECT_EQ(console.Lines(),
              std::vector<std::string>(all.begin(), all.begin() + written))
        << "failing call " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Topics, RunFailureTest,
                         testing::Values("nebil", "whale", "Mizo"));

}  // namespace
