#ifndef QHINT_CONSOLE_DECIMAL_H_
#define QHINT_CONSOLE_DECIMAL_H_

#include <cstddef>
#include <limits>
#include <string_view>

// A number as decimal digits, without leading zeros: for a code that has
// no words to it. There is no C library to format it on DOS.
class Decimal {
 public:
  constexpr explicit Decimal(unsigned long n) {
    do {
      digits_[--start_] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
  }

  // Valid while this object is.
  constexpr std::string_view digits() const {
    return std::string_view(digits_ + start_, sizeof digits_ - start_);
  }

 private:
  char digits_[std::numeric_limits<unsigned long>::digits10 + 1];
  std::size_t start_ = sizeof digits_;
};

#endif  // QHINT_CONSOLE_DECIMAL_H_
