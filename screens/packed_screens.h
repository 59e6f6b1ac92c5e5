#ifndef QHINT_SCREENS_PACKED_SCREENS_H_
#define QHINT_SCREENS_PACKED_SCREENS_H_

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "screens/screen.h"

// A topic table's screens in a smaller form, for the DOS build, whose
// whole program must fit in 8 KB: there a screen as a table of views costs
// a view for each line (more than a quarter of the screens' bytes), and
// the blanks that indent the lines are a good part of the rest. The same
// constant screens are packed here at compile time, so that the source
// keeps each one once, as plain text; the run expands a screen into a
// buffer of the caller's before it writes it, and the console sees the
// very lines of the plain screen.
//
// The packed form: each line's bytes and then kLineEnd, a run of 2 to
// kLongestRun blanks as one byte, kBlankRun plus its length, and after a
// screen's last line kScreenEnd. A screen's text is printable ASCII, which
// leaves these bytes free; packing anything else does not compile.
inline constexpr unsigned char kScreenEnd = 0;
inline constexpr unsigned char kLineEnd = '\n';
inline constexpr unsigned char kBlankRun = 0x80;
inline constexpr std::size_t kLongestRun = 0x7f;

// A key of the table and where its screen starts in the packed text.
struct PackedRow {
  std::string_view key;
  unsigned short at;
};

template <std::size_t TextSize, std::size_t RowCount>
struct PackedTable {
  char text[TextSize];
  PackedRow rows[RowCount];
};

// Writes the banner, an empty line, then the packed screen at `packed`,
// expanded into `buffer`, which must hold the bytes of all its lines
// (LargestScreen) and stay as it is until the console is flushed.
bool WritePackedScreen(Console& console, const char* packed, char* buffer);

namespace packing {

// Not constexpr: reached while packing, it stops the compilation, and the
// compiler's message names it.
void ScreenByteIsNotPrintableAscii();
void PackedTableIsLongerThan64KB();

constexpr std::size_t PackedLineSize(std::string_view line) {
  std::size_t size = 1;  // kLineEnd
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t run = 0;
    while (i + run < line.size() && line[i + run] == ' ' && run < kLongestRun)
      ++run;
    i += run > 0 ? run : 1;
    ++size;
  }
  return size;
}

constexpr std::size_t PackedScreenSize(Screen screen) {
  std::size_t size = 1;  // kScreenEnd
  for (std::string_view line : screen) size += PackedLineSize(line);
  return size;
}

// Whether two screens have the same lines. Compared by their text, not
// by where they are: the sanitizers' build cannot compare the addresses
// of two screens while it compiles.
constexpr bool SameLines(Screen a, Screen b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The row before `row` whose screen has the same lines, or `row` itself.
template <typename Row, std::size_t N>
constexpr std::size_t FirstWithScreen(const Row (&table)[N], std::size_t row) {
  for (std::size_t i = 0; i < row; ++i) {
    if (SameLines(table[i].screen, table[row].screen)) return i;
  }
  return row;
}

// Every screen once, however many keys select it.
template <typename Row, std::size_t N>
constexpr std::size_t PackedTextSize(const Row (&table)[N]) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (FirstWithScreen(table, i) == i)
      size += PackedScreenSize(table[i].screen);
  }
  return size;
}

constexpr std::size_t PackLine(std::string_view line, char* out) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t run = 0;
    while (i + run < line.size() && line[i + run] == ' ' && run < kLongestRun)
      ++run;
    if (run >= 2) {
      out[n++] = static_cast<char>(kBlankRun + run);
      i += run;
      continue;
    }
    if (line[i] < ' ' || line[i] > '~') ScreenByteIsNotPrintableAscii();
    out[n++] = line[i++];
  }
  out[n++] = static_cast<char>(kLineEnd);
  return n;
}

}  // namespace packing

// The bytes of the lines of the largest screen of `table`: the buffer that
// WritePackedScreen needs.
template <typename Row, std::size_t N>
constexpr std::size_t LargestScreen(const Row (&table)[N]) {
  std::size_t largest = 0;
  for (const Row& row : table) {
    std::size_t size = 0;
    for (std::string_view line : row.screen) size += line.size();
    if (size > largest) largest = size;
  }
  return largest;
}

// The rows of a table. <iterator>'s std::size would do, but it brings in
// the locale's headers, which do not build against musl's.
template <typename Row, std::size_t N>
constexpr std::size_t RowCount(const Row (&)[N]) {
  return N;
}

// The table `Table` (rows of a key and a Screen) packed: its keys in its
// order, and its screens, each once.
template <const auto& Table>
constexpr auto PackTable() {
  constexpr std::size_t kRows = RowCount(Table);
  PackedTable<packing::PackedTextSize(Table), kRows> packed{};
  if (sizeof packed.text > 0xffff) packing::PackedTableIsLongerThan64KB();
  std::size_t used = 0;
  for (std::size_t i = 0; i < kRows; ++i) {
    std::size_t first = packing::FirstWithScreen(Table, i);
    packed.rows[i].key = Table[i].key;
    if (first != i) {
      packed.rows[i].at = packed.rows[first].at;
      continue;
    }
    packed.rows[i].at = static_cast<unsigned short>(used);
    for (std::string_view line : Table[i].screen)
      used += packing::PackLine(line, packed.text + used);
    packed.text[used++] = static_cast<char>(kScreenEnd);
  }
  return packed;
}

#endif  // QHINT_SCREENS_PACKED_SCREENS_H_
