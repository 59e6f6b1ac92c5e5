/*
 * Writes the screen for an unlisted topic from top to bottom, stopping at the first failed write,
 * so a false result can leave part of it shown.
 */
#include "screens/unknown_topic_screen.h"

#include "screens/line_writer.h"

namespace {

// The last, empty entry makes the screen end in two line ends.
constexpr std::string_view UnknownTopicTail[] = {
    "",
    "Please write \"Qhint lst\" to get a list of commands ",
    "supported by this version.",
    "",
};

}  // namespace

bool WriteUnknownTopicScreen(Console& console, std::string_view topic) {
  if (!WriteLine(console, BannerLine) || !WriteLine(console, "")) return false;
  LineWriter sorry(console);
  // Sent before `sorry`, which holds the echo, goes out of scope.
  return sorry.Append("Sorry, but \"") && sorry.AppendInCaretNotation(topic) &&
         sorry.Append("\" is not in my list...") && sorry.EndLine() &&
         WriteLines(console, UnknownTopicTail) && console.Flush();
}
