#ifndef QHINT_CONSOLE_WRITE_ERROR_H_
#define QHINT_CONSOLE_WRITE_ERROR_H_

#include <string_view>

// The one message with which a failed write ends the run, on every
// platform: "qhint: write error: REASON" and the line end, on the error
// stream, in one write so that the line arrives whole. Each console gives
// only what is its own: its error stream, and the reason in its platform's
// words or a code it has no words for.

// A platform's error stream.
struct ErrorStream {
  std::string_view line_end;
  // Writes all of `message` in one call. If that fails too there is no one
  // left to tell, so it returns nothing.
  void (*write)(std::string_view message);
};

// Writes the message to `stream`. REASON is `reason`; where that is empty,
// `unnamed` and then `code` in decimal, as in "DOS error 39". What would
// make the message longer than 300 bytes is cut, short of the line end.
void WriteErrorMessage(const ErrorStream& stream, std::string_view reason,
                       std::string_view unnamed = {}, unsigned long code = 0);

#endif  // QHINT_CONSOLE_WRITE_ERROR_H_
