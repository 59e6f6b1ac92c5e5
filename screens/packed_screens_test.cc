#include "screens/packed_screens.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/topic_table.h"
#include "screens/line_writer.h"
#include "tests/fake_console.h"

namespace {

// The DOS build's table, packed as it packs it.
constexpr auto kPackedTopics = PackTable<TopicTable>();

// What WriteScreen writes of `screen`, and then the console is flushed.
std::string Plain(Screen screen) {
  FakeConsole console;
  EXPECT_TRUE(WriteScreen(console, screen));
  console.Flush();
  return console.output;
}

// What WritePackedScreen writes of the screen at `packed`; each text the
// console was given must be unchanged when it is flushed.
std::string Expanded(const char* packed) {
  static char buffer[4096];
  FakeConsole console;
  EXPECT_TRUE(WritePackedScreen(console, packed, buffer));
  console.Flush();
  EXPECT_EQ(console.changed_before_flush, 0);
  return console.output;
}

TEST(PackedScreensTest, EveryKeyOfTheTableGetsItsScreensVeryLines) {
  ASSERT_EQ(std::size(kPackedTopics.rows), std::size(TopicTable));
  for (std::size_t i = 0; i < std::size(TopicTable); ++i) {
    SCOPED_TRACE("key \"" + std::string(TopicTable[i].key) + "\"");
    EXPECT_EQ(kPackedTopics.rows[i].key, TopicTable[i].key);
    EXPECT_EQ(Expanded(kPackedTopics.text + kPackedTopics.rows[i].at),
              Plain(TopicTable[i].screen));
  }
}

TEST(PackedScreensTest, TheBufferHoldsTheLargestScreen) {
  std::size_t largest = 0;
  for (const TopicRow& row : TopicTable) {
    std::size_t size = 0;
    for (std::string_view line : row.screen) size += line.size();
    if (size > largest) largest = size;
  }
  EXPECT_EQ(LargestScreen(TopicTable), largest);
}

// Blanks in every place a screen can have them: none, one, runs at the
// start, between words and at the end, a line of blanks alone, and a run
// longer than one byte can say.
constexpr std::string_view kBlanks[] = {
    "",
    " ",
    "  ",
    "a b",
    "   a  b   c ",
    "end   ",
    "                                                                      "
    "                                                            x",
    "",
};
constexpr std::string_view kOther[] = {"x"};

struct Row {
  std::string_view key;
  Screen screen;
};

constexpr Row kTable[] = {
    {"A", kBlanks},
    {"B", kOther},
    {"a", kBlanks},
};
constexpr auto kPacked = PackTable<kTable>();

TEST(PackedScreensTest, KeepsEveryBlank) {
  EXPECT_EQ(Expanded(kPacked.text + kPacked.rows[0].at), Plain(kBlanks));
  EXPECT_EQ(Expanded(kPacked.text + kPacked.rows[1].at), Plain(kOther));
}

TEST(PackedScreensTest, HoldsAScreenOnceHoweverManyKeysSelectIt) {
  EXPECT_EQ(kPacked.rows[2].at, kPacked.rows[0].at);
  EXPECT_EQ(sizeof kPacked.text, packing::PackedScreenSize(kBlanks) +
                                     packing::PackedScreenSize(kOther));
}

TEST(PackedScreensTest, ARunOfBlanksIsOneByte) {
  // "   a  b   c ": three runs, three letters, the last blank as it is,
  // and the line end.
  EXPECT_EQ(packing::PackedLineSize("   a  b   c "), 8u);
}

TEST(PackedScreensTest, StopsAtTheFailedWrite) {
  static char buffer[4096];
  // The banner, the empty line, then the first line of the body fails.
  FakeConsole console(3);
  EXPECT_FALSE(WritePackedScreen(console, kPacked.text, buffer));
  EXPECT_EQ(console.calls_after_failure, 0);
}

}  // namespace
