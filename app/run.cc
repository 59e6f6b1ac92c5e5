#include "app/run.h"

#include "app/topic_table.h"
#include "screens/fun_word_table.h"
#include "screens/line_writer.h"
#include "screens/packed_screens.h"
#include "screens/unknown_topic_screen.h"

namespace {

#ifdef QHINT_PACKED_SCREENS
// The DOS build, whose program must fit in 8 KB, holds the table packed
// (screens/packed_screens.h): the plain table is read at compile time
// only, and is not in the program.
constexpr auto PackedTopicTable = PackTable<TopicTable>();
// Holds the screen that goes out until the console is flushed: in the
// bss, which a .COM does not carry in its file, and never on the heap.
char expanded_screen[LargestScreen(TopicTable)];
#endif

// Same length and the same byte at every position: no case folding, no
// trimming, no abbreviation. Spelt out as a loop rather than with ==, which
// calls memcmp for a key of the topic's length: dynamically linked, its
// first call costs the run a symbol look-up of some 700 instructions
// (callgrind), and statically linked it is slower for such short keys.
bool Matches(std::string_view key, std::string_view topic) {
  if (key.size() != topic.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != topic[i]) return false;
  }
  return true;
}

bool WriteAnswer(Console& console, std::string_view topic) {
#ifdef QHINT_PACKED_SCREENS
  for (const PackedRow& row : PackedTopicTable.rows) {
    if (Matches(row.key, topic))
      return WritePackedScreen(console, PackedTopicTable.text + row.at,
                               expanded_screen);
  }
#else
  for (const TopicRow& row : TopicTable) {
    if (Matches(row.key, topic)) return WriteScreen(console, row.screen);
  }
#endif
  // A fun word gets its reply, and the closing screen follows it all the
  // same.
  for (const FunWord& fun : FunWordTable) {
    if (Matches(fun.word, topic) && !WriteLine(console, fun.reply))
      return false;
  }
  return WriteUnknownTopicScreen(console, topic);
}

}  // namespace

int Run(Console& console, std::string_view topic) {
  if (console.Clear() && WriteAnswer(console, topic) && console.Flush())
    return 0;
  console.ReportWriteError();
  return 1;
}
