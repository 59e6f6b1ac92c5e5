#include "app/run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/topic_table.h"
#include "screens/fun_word_table.h"
#include "screens/help_screens.h"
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

// A name for a case that GoogleTest takes and shows: the topic, each byte
// that is not a letter or a digit written as _ and its hex code (so _ is
// one too, and distinct topics keep distinct names); the empty topic is
// "empty".
std::string TopicName(std::string_view topic) {
  if (topic.empty()) return "empty";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (char c : topic) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z')) {
      name += c;
    } else {
      name += {'_', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return name;
}

template <typename Param>
std::string NameOf(const testing::TestParamInfo<Param>& info) {
  return TopicName(info.param);
}

// The screen a key selects, named here by hand: the run must write its
// banner, the empty line and its body, and nothing else. The end-to-end
// tests compare every byte with the screens as written down.
struct HelpCase {
  std::string topic;
  Screen screen;
};

// Shown where a case fails, in place of the case's bytes.
[[maybe_unused]] void PrintTo(const HelpCase& help, std::ostream* out) {
  *out << "topic \"" << help.topic << "\"";
}

class RunHelpTest : public testing::TestWithParam<HelpCase> {};

TEST_P(RunHelpTest, TopicKeyWritesItsScreenAlone) {
  FakeConsole console;
  EXPECT_EQ(::Run(console, GetParam().topic), 0);
  std::vector<std::string> expected = {kBanner, ""};
  expected.insert(expected.end(), GetParam().screen.begin(),
                  GetParam().screen.end());
  EXPECT_EQ(console.Lines(), expected);
  EXPECT_EQ(console.reports, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RunHelpTest,
    testing::Values(HelpCase{"", UsageScreen}, HelpCase{"HELP", UsageScreen},
                    HelpCase{"help", UsageScreen}, HelpCase{"/?", UsageScreen},
                    HelpCase{"?", UsageScreen}, HelpCase{"QHINT", UsageScreen},
                    HelpCase{"qhint", UsageScreen},
                    HelpCase{"LST", CommandListScreen},
                    HelpCase{"lst", CommandListScreen},
                    // A topic, not a fun word: no reply comes before it.
                    HelpCase{"fun", FunScreen}, HelpCase{"NEBIL", NebilScreen},
                    HelpCase{"mizo", MizoScreen}, HelpCase{"ORMI", OrmiScreen}),
    [](const testing::TestParamInfo<HelpCase>& info) {
      return TopicName(info.param.topic);
    });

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
                                         "\"mizo\"", "/??", "help me"),
                         NameOf<std::string>);

// As long as a key or a fun word and the same but for the last byte: a
// match that stopped one byte short would take each for it.
INSTANTIATE_TEST_SUITE_P(LastByteDiffers, RunUnknownTest,
                         testing::Values("mizO", "lsT", "NEBIl", "/!", "!",
                                         "qhinT", "whalE"),
                         NameOf<std::string>);

bool IsKey(std::string_view topic) {
  for (const TopicRow& row : TopicTable) {
    if (row.key == topic) return true;
  }
  return false;
}

// Every key with one byte changed, at each position in turn: one code up,
// one down, and a letter in the other case. Each is a topic that no key
// matches, so it gets the closing screen (after its reply, were it a fun
// word), unless it is another key itself: a match that skipped any one
// position would take it for the key.
TEST(RunTest, AKeyWithOneByteChangedGetsTheClosingScreen) {
  int tried = 0;
  for (const TopicRow& row : TopicTable) {
    for (std::size_t at = 0; at < row.key.size(); ++at) {
      unsigned char byte = static_cast<unsigned char>(row.key[at]);
      std::vector<unsigned char> changed = {
          static_cast<unsigned char>(byte + 1),
          static_cast<unsigned char>(byte - 1)};
      if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')
        changed.push_back(byte ^ 0x20);
      for (unsigned char other : changed) {
        std::string topic(row.key);
        topic[at] = static_cast<char>(other);
        if (IsKey(topic)) continue;
        // Echoed as it is: the test's own word for the shown topic holds
        // for printable bytes only.
        ASSERT_TRUE(other >= ' ' && other < 127) << topic;
        std::vector<std::string> expected = ClosingScreen(topic);
        for (const FunWord& fun : FunWordTable) {
          if (fun.word == topic)
            expected.insert(expected.begin(), std::string(fun.reply));
        }
        FakeConsole console;
        EXPECT_EQ(::Run(console, topic), 0) << topic;
        EXPECT_EQ(console.Lines(), expected)
            << "the key \"" << row.key << "\" with byte " << at
            << " changed: \"" << topic << "\"";
        ++tried;
      }
    }
  }
  EXPECT_GT(tried, 0);
}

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
                         testing::Values("mizo", "LST", "whale", "quandrel"),
                         NameOf<std::string_view>);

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
                         testing::Values("nebil", "whale", "Mizo"),
                         NameOf<std::string>);

}  // namespace
