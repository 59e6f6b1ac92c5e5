#ifndef QHINT_SCREENS_UNKNOWN_TOPIC_SCREEN_H_
#define QHINT_SCREENS_UNKNOWN_TOPIC_SCREEN_H_

#include <string_view>

#include "console/console.h"

// Writes the closing screen, which ends every run whose topic is not a key
// of the topic table, fun words included (their reply comes before it),
// with the topic echoed in its third line.
bool WriteUnknownTopicScreen(Console& console, std::string_view topic);

#endif  // QHINT_SCREENS_UNKNOWN_TOPIC_SCREEN_H_
