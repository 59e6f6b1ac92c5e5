#include "app/command_line.h"

namespace {

bool Separates(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string_view TopicFromCommandLine(std::string_view arguments) {
  std::size_t start = 0;
  while (start < arguments.size() && Separates(arguments[start])) ++start;
  std::size_t end = start;
  while (end < arguments.size() && !Separates(arguments[end])) ++end;
  return arguments.substr(start, end - start);
}
