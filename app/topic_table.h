#ifndef QHINT_APP_TOPIC_TABLE_H_
#define QHINT_APP_TOPIC_TABLE_H_

#include <string_view>

#include "screens/help_screens.h"
#include "screens/screen.h"

// Every topic the program knows and the screen it selects. A key matches
// only the very same bytes: each word is a key in capitals and in small
// letters, and in no other form. The empty key is a run with no topic.
struct TopicRow {
  std::string_view key;
  Screen screen;
};

// One row a line, as the table is read.
// clang-format off
inline constexpr TopicRow TopicTable[] = {
    {"HELP", UsageScreen},
    {"help", UsageScreen},
    {"", UsageScreen},
    {"/?", UsageScreen},
    {"?", UsageScreen},
    {"ormi", OrmiScreen},
    {"ORMI", OrmiScreen},
    {"LST", CommandListScreen},
    {"lst", CommandListScreen},
    {"PESK", PeskScreen},
    {"pesk", PeskScreen},
    {"VUMP", VumpScreen},
    {"vump", VumpScreen},
    {"ZOPAR", ZoparScreen},
    {"zopar", ZoparScreen},
    {"QHINT", UsageScreen},
    {"qhint", UsageScreen},
    {"NEBIL", NebilScreen},
    {"nebil", NebilScreen},
    {"FUN", FunScreen},
    {"fun", FunScreen},
    {"TINDU", TinduScreen},
    {"tindu", TinduScreen},
    {"GRUMEL", GrumelScreen},
    {"grumel", GrumelScreen},
    {"YARB", YarbScreen},
    {"yarb", YarbScreen},
    {"MIZO", MizoScreen},
    {"mizo", MizoScreen},
};
// clang-format on

#endif  // QHINT_APP_TOPIC_TABLE_H_
