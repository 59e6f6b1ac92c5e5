#ifndef QHINT_TESTS_FAKE_CONSOLE_H_
#define QHINT_TESTS_FAKE_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// A console that records what is written to it and can be told to fail.
// It holds on to each text it is given until Flush, as a console that
// gathers does, and sees whether the caller kept it unchanged till then.
class FakeConsole final : public Console {
 public:
  // The call to Clear, Write or WriteLine with this number (counted from
  // 1) fails; with 0 none does.
  explicit FakeConsole(int fail_at = 0) : fail_at_(fail_at) {}

  bool Clear() override {
    if (!Call()) return false;
    ++clears;
    return true;
  }

  bool Write(std::string_view text) override { return Output(text, ""); }

  bool WriteLine(std::string_view text) override { return Output(text, "\n"); }

  bool Flush() override {
    if (failed_) ++calls_after_failure;
    for (const Held& held : held_) {
      if (held.view != held.copy) ++changed_before_flush;
    }
    held_.clear();
    ++flushes;
    return true;
  }

  void ReportWriteError() override { ++reports; }

  // Texts given since the last Flush.
  std::size_t Unflushed() const { return held_.size(); }

  // The output cut at its line ends; a last line without one is kept too.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
      std::size_t end = output.find('\n', start);
      if (end == std::string::npos) end = output.size();
      lines.push_back(output.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  std::string output;
  int clears = 0;
  int writes = 0;
  int reports = 0;
  bool wrote_before_clear = false;
  int calls_after_failure = 0;
  int flushes = 0;
  // Texts that were not the same at Flush as when they were given.
  int changed_before_flush = 0;

 private:
  bool Output(std::string_view text, std::string_view line_end) {
    if (clears == 0) wrote_before_clear = true;
    if (!Call()) return false;
    ++writes;
    held_.push_back({text, std::string(text)});
    output += text;
    output += line_end;
    return true;
  }

  bool Call() {
    if (failed_) ++calls_after_failure;
    if (++calls_ != fail_at_) return true;
    failed_ = true;
    return false;
  }

  struct Held {
    std::string_view view;
    std::string copy;
  };

  std::vector<Held> held_;
  int fail_at_;
  int calls_ = 0;
  bool failed_ = false;
};

#endif  // QHINT_TESTS_FAKE_CONSOLE_H_
