#ifndef QHINT_CONSOLE_REASON_WIN32_H_
#define QHINT_CONSOLE_REASON_WIN32_H_

#include <string_view>

// Windows's words for the error `code`, as the system's message table has
// them, without the full stop and line end that end them; empty where it
// has none. The text is never filled in: a message with inserts such as
// "%1" keeps them as they stand. The view is of a buffer that the next
// call overwrites.
std::string_view SystemReason(unsigned long code);

#endif  // QHINT_CONSOLE_REASON_WIN32_H_
