#ifndef QHINT_SCREENS_UNKNOWN_TOPIC_SCREEN_H_
#define QHINT_SCREENS_UNKNOWN_TOPIC_SCREEN_H_

#include <string_view>

#include "console/console.h"

// Writes the closing screen for a topic that no table knows, with the topic
// echoed in its third line.
bool WriteUnknownTopicScreen(Console& console, std::string_view topic);

#endif  // QHINT_SCREENS_UNKNOWN_TOPIC_SCREEN_H_
