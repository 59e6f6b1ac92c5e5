#ifndef QHINT_SCREENS_SCREEN_H_
#define QHINT_SCREENS_SCREEN_H_

#include <span>
#include <string_view>

// The body of a screen: the lines that follow the banner and the empty line
// every screen opens with. Blanks at either end of a line belong to it.
using Screen = std::span<const std::string_view>;

inline constexpr std::string_view BannerLine = "Quandrel Help V1.0+";

#endif  // QHINT_SCREENS_SCREEN_H_
