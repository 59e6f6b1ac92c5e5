#include "console/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecimalCase {
  unsigned long number;
  std::string digits;
};

class DecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTest, HasNoLeadingZeros) {
  Decimal number(GetParam().number);
  EXPECT_EQ(number.digits(), GetParam().digits);
}

// The widest is the largest code that every platform's unsigned long
// holds: 32 bits on Windows and DOS.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DecimalTest,
    testing::Values(DecimalCase{0, "0"}, DecimalCase{7, "7"},
                    DecimalCase{10, "10"}, DecimalCase{39, "39"},
                    DecimalCase{65535, "65535"},
                    DecimalCase{4294967295ul, "4294967295"}));

}  // namespace
