#ifndef QHINT_CONSOLE_SKIP_WRITTEN_H_
#define QHINT_CONSOLE_SKIP_WRITTEN_H_

#include <sys/uio.h>

#include <cstddef>

// After a writev that wrote only `written` bytes of the `count` parts at
// `parts`: drops the parts it wrote whole and moves the start of the first
// one left past the bytes it wrote of it, so that the next writev goes on
// where this one stopped. Returns how many parts are left; `parts` then
// points at the first of them.
inline int SkipWritten(iovec*& parts, int count, std::size_t written) {
  while (count > 0 && written >= parts->iov_len) {
    written -= parts->iov_len;
    ++parts;
    --count;
  }
  if (count > 0) {
    parts->iov_base = static_cast<char*>(parts->iov_base) + written;
    parts->iov_len -= written;
  }
  return count;
}

#endif  // QHINT_CONSOLE_SKIP_WRITTEN_H_
