// Build-time helper: prints every key of the topic table, one a line, so
// that files made from the keys (completions, fuzzing seeds) cannot drift
// from the program. With --fun-words it prints the fun words instead, for
// the fuzzing seeds only; it is never installed.

#include <cstdio>
#include <cstring>

#include "app/topic_table.h"
#include "screens/fun_word_table.h"

namespace {

void Print(std::string_view word) {
  std::fwrite(word.data(), 1, word.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--fun-words") == 0) {
    for (const FunWord& fun : FunWordTable) Print(fun.word);
  } else {
    for (const TopicRow& row : TopicTable) Print(row.key);
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
