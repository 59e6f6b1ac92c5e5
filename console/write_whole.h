#ifndef QHINT_CONSOLE_WRITE_WHOLE_H_
#define QHINT_CONSOLE_WRITE_WHOLE_H_

#include <cstddef>
#include <string_view>

// How a write of a whole text ended.
enum class WriteOutcome {
  kWritten,  // every byte
  kFailed,   // the system refused a part: its error says why
  kStalled,  // the system reported success with no byte written, or with
             // more than it was given; asking again could loop for ever
};

// Writes all of `text` through `write_part`, one call of the system's
// that writes a first part of the text it is given:
//
//   bool write_part(std::string_view text, std::size_t& written)
//
// returns false when the call failed, and otherwise sets `written` to the
// number of bytes it wrote. After a partial write it goes on with the
// rest.
template <typename WritePart>
WriteOutcome WriteWhole(std::string_view text, WritePart write_part) {
  while (!text.empty()) {
    std::size_t written = 0;
    if (!write_part(text, written)) return WriteOutcome::kFailed;
    if (written == 0 || written > text.size()) return WriteOutcome::kStalled;
    text.remove_prefix(written);
  }
  return WriteOutcome::kWritten;
}

#endif  // QHINT_CONSOLE_WRITE_WHOLE_H_
