#include "app/command_line.h"

namespace {

// By the DOS rule the blank and every code below it separate arguments;
// DEL (127) and the bytes above it do not.
bool SeparatesArguments(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string_view TopicFromCommandLine(std::string_view arguments) {
  std::size_t start = 0;
  while (start < arguments.size() && SeparatesArguments(arguments[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < arguments.size() && !SeparatesArguments(arguments[end])) {
    ++end;
  }
  // Not substr: it may throw, and a DOS program has nothing to throw with.
  return std::string_view(arguments.data() + start, end - start);
}

std::string_view ArgumentsAfterProgramName(std::string_view command_line) {
  bool quoted = false;
  std::size_t i = 0;
  for (; i < command_line.size(); ++i) {
    char c = command_line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      break;
    }
  }
  command_line.remove_prefix(i);
  return command_line;
}
