#include "console/skip_written.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SkipCase {
  std::vector<std::size_t> part_sizes;  // Cut from "abcdefghij" in order.
  std::size_t written;
  int parts_left;
  std::string left;  // What the parts left hold, one after the other.
};

class SkipWrittenTest : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipWrittenTest, LeavesExactlyTheBytesNotYetWritten) {
  static char text[] = "abcdefghij";
  std::vector<iovec> all;
  std::size_t at = 0;
  for (std::size_t size : GetParam().part_sizes) {
    all.push_back({text + at, size});
    at += size;
  }

  iovec* parts = all.data();
  int count =
      SkipWritten(parts, static_cast<int>(all.size()), GetParam().written);

  EXPECT_EQ(count, GetParam().parts_left);
  EXPECT_EQ(parts, all.data() + (all.size() - count));
  std::string left;
  for (int i = 0; i < count; ++i) {
    left.append(static_cast<const char*>(parts[i].iov_base), parts[i].iov_len);
  }
  EXPECT_EQ(left, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    ShortWrites, SkipWrittenTest,
    testing::Values(SkipCase{{3, 4}, 0, 2, "abcdefg"},
                    SkipCase{{3, 4}, 2, 2, "cdefg"},    // inside the first
                    SkipCase{{3, 4}, 3, 1, "defg"},     // at a boundary
                    SkipCase{{3, 4, 2}, 5, 2, "fghi"},  // across parts
                    SkipCase{{3, 4, 2}, 8, 1, "i"},
                    SkipCase{{3, 4, 2}, 9, 0, ""},  // all written
                    // An empty part, as an empty line's text is, is
                    // passed over once the bytes before it are written.
                    SkipCase{{3, 0, 4}, 3, 1, "defg"},
                    SkipCase{{10}, 9, 1, "j"}));

}  // namespace
