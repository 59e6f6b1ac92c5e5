#ifndef QHINT_APP_RUN_H_
#define QHINT_APP_RUN_H_

#include <string_view>

#include "console/console.h"

// The whole run: clears the console, writes what `topic` selects and
// returns the exit status, 0, or 1 after a failed write, which stops the
// run at once and is reported on the error stream.
int Run(Console& console, std::string_view topic);

#endif  // QHINT_APP_RUN_H_
