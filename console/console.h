#ifndef QHINT_CONSOLE_CONSOLE_H_
#define QHINT_CONSOLE_CONSOLE_H_

#include <string_view>

// The text console as the program sees it: clear it, write text at the
// cursor, end a line, and hand over what was written. Every call that
// writes reports whether it succeeded; after a failure the caller writes
// nothing more and asks the console to report it.
//
// A console may gather what it is given and send it on only at Flush, so
// that a whole screen costs one system call: until then it may keep a view
// of each text it was given, which the caller keeps alive and unchanged.
class Console {
 public:
  // Empties the console and puts the cursor at the top left. Where the
  // output is not a console (a file, a pipe) there is nothing to clear and
  // nothing is written.
  virtual bool Clear() = 0;

  // Writes all of `text` at the cursor, or fails.
  virtual bool Write(std::string_view text) = 0;

  // Writes all of `text` and then the console's own line end, or fails.
  virtual bool WriteLine(std::string_view text) = 0;

  // Sends everything gathered since the last Flush, or fails. A console
  // that writes at once has nothing to send.
  virtual bool Flush() = 0;

  // Tells the user, on the error stream, why the last write failed.
  virtual void ReportWriteError() = 0;

 protected:
  // Consoles are never deleted through this interface.
  ~Console() = default;
};

// The console of this process: its standard output.
Console& SystemConsole();

#endif  // QHINT_CONSOLE_CONSOLE_H_
