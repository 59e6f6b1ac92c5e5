#include "console/write_error.h"

#include <cstddef>

#include "console/decimal.h"

namespace {

// Not on the stack: in DOS's 16-bit code a frame this large makes every
// access to the frame several bytes longer, and the .COM must fit in 8 KB.
char message[300];

// Copies what fits of `piece` to the message at `size`, leaving `keep`
// bytes free after it; returns the message's size after it.
std::size_t Add(std::size_t size, std::string_view piece, std::size_t keep) {
  for (char c : piece) {
    if (size + keep < sizeof message) message[size++] = c;
  }
  return size;
}

}  // namespace

void WriteErrorMessage(const ErrorStream& stream, std::string_view reason,
                       std::string_view unnamed, unsigned long code) {
  Decimal number(code);
  if (reason.empty()) {
    reason = number.digits();
  } else {
    unnamed = {};
  }
  std::size_t keep = stream.line_end.size();
  std::size_t size = Add(0, "qhint: write error: ", keep);
  size = Add(size, unnamed, keep);
  size = Add(size, reason, keep);
  size = Add(size, stream.line_end, 0);
  stream.write(std::string_view(message, size));
}
