// Any byte string as the topic: the run succeeds and writes either the help
// screen of a key, or the closing screen with the topic shown in it, after
// the reply of a fun word at most. No line holds a control byte.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "app/topic_table.h"
#include "screens/fun_word_table.h"
#include "tests/fake_console.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::string Shown(std::string_view topic) {
  std::string shown;
  for (char c : topic) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += '^';
      shown += byte == 127 ? '?' : static_cast<char>(byte + 64);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view topic(reinterpret_cast<const char*>(data), size);
  FakeConsole console;
  Require(Run(console, topic) == 0);
  Require(console.clears == 1 && !console.wrote_before_clear);
  Require(console.reports == 0);

  std::vector<std::string> lines = console.Lines();
  for (const std::string& line : lines) {
    for (char c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      Require(byte >= 32 && byte != 127);
    }
  }

  for (const TopicRow& row : TopicTable) {
    if (row.key != topic) continue;
    Require(lines.size() == row.screen.size() + 2);
    Require(lines[0] == BannerLine && lines[1].empty());
    for (std::size_t i = 0; i < row.screen.size(); ++i) {
      Require(lines[i + 2] == row.screen[i]);
    }
    return 0;
  }

  std::size_t first = 0;
  for (const FunWord& fun : FunWordTable) {
    if (fun.word != topic) continue;
    Require(!lines.empty() && lines[0] == fun.reply);
    first = 1;
  }
  Require(lines.size() == first + 7);
  Require(lines[first] == BannerLine && lines[first + 1].empty());
  Require(lines[first + 2] ==
          "Sorry, but \"" + Shown(topic) + "\" is not in my list...");
  Require(lines[first + 3].empty());
  Require(lines[first + 6].empty());
  return 0;
}
