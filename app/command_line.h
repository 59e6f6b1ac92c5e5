#ifndef QHINT_APP_COMMAND_LINE_H_
#define QHINT_APP_COMMAND_LINE_H_

#include <string_view>

// The topic of a command line handed over as one string, as DOS does: the
// first run of characters above code 32. Every byte from 0 to 32 separates
// arguments; quote characters are ordinary. Empty when there is no such run.
std::string_view TopicFromCommandLine(std::string_view arguments);

#endif  // QHINT_APP_COMMAND_LINE_H_
