#ifndef QHINT_APP_COMMAND_LINE_H_
#define QHINT_APP_COMMAND_LINE_H_

#include <string_view>

// The topic of a command line handed over as one string, as DOS does: the
// first run of characters above code 32. Every byte from 0 to 32 separates
// arguments; quote characters are ordinary. Empty when there is no such run.
std::string_view TopicFromCommandLine(std::string_view arguments);

// What follows the program's own name in a Windows command line. The name
// is read as the C run-time reads argv[0]: up to the first blank or tab
// that is not between double quotes, the quotes themselves skipped over.
std::string_view ArgumentsAfterProgramName(std::string_view command_line);

#endif  // QHINT_APP_COMMAND_LINE_H_
