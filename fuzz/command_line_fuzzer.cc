// Any command line: the topic holds no byte of code 32 or below, and it is
// the first run of the line, whole.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/command_line.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool SeparatesArguments(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::string_view topic = TopicFromCommandLine(line);

  for (char c : topic) Require(!SeparatesArguments(c));
  if (topic.empty()) {
    for (char c : line) Require(SeparatesArguments(c));
    return 0;
  }
  Require(topic.data() >= line.data() &&
          topic.data() + topic.size() <= line.data() + line.size());
  std::size_t start = static_cast<std::size_t>(topic.data() - line.data());
  std::size_t end = start + topic.size();
  for (std::size_t i = 0; i < start; ++i) Require(SeparatesArguments(line[i]));
  Require(end == line.size() || SeparatesArguments(line[end]));
  return 0;
}
