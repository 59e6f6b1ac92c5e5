#ifndef QHINT_CONSOLE_CONSOLE_H_
#define QHINT_CONSOLE_CONSOLE_H_

#include <string_view>

// The text console as the program sees it: clear it, write bytes at the
// cursor, and the byte sequence that ends a line there. Every call that
// writes reports whether it succeeded; after a failure the caller writes
// nothing more and asks the console to report it.
class Console {
 public:
  // Empties the console and puts the cursor at the top left. Where the
  // output is not a console (a file, a pipe) there is nothing to clear and
  // nothing is written.
  virtual bool Clear() = 0;

  // Writes all of `bytes`, or fails.
  virtual bool Write(std::string_view bytes) = 0;

  // What ends a line on this console.
  virtual std::string_view LineEnd() const = 0;

  // Tells the user, on the error stream, why the last write failed.
  virtual void ReportWriteError() = 0;

 protected:
  // Consoles are never deleted through this interface.
  ~Console() = default;
};

// The console of this process: its standard output.
Console& SystemConsole();

#endif  // QHINT_CONSOLE_CONSOLE_H_
