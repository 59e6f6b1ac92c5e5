#include "app/run.h"

#include "app/topic_table.h"
#include "screens/fun_word_table.h"
#include "screens/line_writer.h"
#include "screens/unknown_topic_screen.h"

namespace {

bool WriteAnswer(Console& console, std::string_view topic) {
  for (const TopicRow& row : TopicTable) {
    if (row.key == topic) return WriteScreen(console, row.screen);
  }
  // A fun word gets its reply, and the closing screen follows it all the
  // same.
  for (const FunWord& fun : FunWordTable) {
    if (fun.word == topic && !WriteLine(console, fun.reply)) return false;
  }
  return WriteUnknownTopicScreen(console, topic);
}

}  // namespace

int Run(Console& console, std::string_view topic) {
  if (console.Clear() && WriteAnswer(console, topic)) return 0;
  console.ReportWriteError();
  return 1;
}
