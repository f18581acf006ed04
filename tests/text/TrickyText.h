// The table of tricky texts that every caret, deletion and word rule of the
// text layer is checked against: each row is one text, cut three ways by
// hand, with '|' between the pieces.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace texttest {

struct TTrickyText {
  const char* Name;
  // The text cluster by cluster: where Left and Right stop, what Delete
  // removes at a time.
  const char* Clusters;
  // The text as Backspace takes it apart from the end; nullptr: as Clusters.
  const char* Backspaces;
  // The runs a double click selects: words, runs of spaces, runs of
  // punctuation and symbols, line breaks. Ctrl+Right and Ctrl+Left stop at
  // the start of every run that is not spaces.
  const char* Runs;
};

// clang-format off
inline const TTrickyText TrickyTexts[] = {
    {"ascii with punctuation", "H|i|,| |y|o|u|.|.|.| |3|.|5| |d|o|n|'|t", nullptr,
     "Hi|,| |you|...| |3.5| |don't"},
    {"several spaces and tabs", "a| | | |b| |\t| |c", nullptr, "a|   |b| \t |c"},
    {"emoji ZWJ family", "\U0001F468\u200D\U0001F469\u200D\U0001F467| |o|k", nullptr,
     "\U0001F468\u200D\U0001F469\u200D\U0001F467| |ok"},
    {"flags", "g|o| |\U0001F1E9\U0001F1EA|\U0001F1EB\U0001F1F7|!", nullptr,
     "go| |\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7!"},
    {"skin tone", "\U0001F44D\U0001F3FD|\U0001F44D| |o|k", nullptr,
     "\U0001F44D\U0001F3FD\U0001F44D| |ok"},
    {"keycap", "1\uFE0F\u20E3| |2", nullptr, "1\uFE0F\u20E3| |2"},
    {"e and combining acute", "c|a|f|e\u0301| |e\u0301", "c|a|f|e|\u0301| |e|\u0301",
     "cafe\u0301| |e\u0301"},
    {"hangul jamo and syllables", "\u1100\u1161\u11A8|\u1100\u1161| |\uD55C|\uAD6D",
     "\u1100|\u1161|\u11A8|\u1100|\u1161| |\uD55C|\uAD6D",
     "\u1100\u1161\u11A8\u1100\u1161| |\uD55C\uAD6D"},
    {"devanagari", "\u0915\u094D\u0937\u093F| |\u0928|\u092E|\u0938\u094D\u0924\u0947",
     "\u0915|\u094D|\u0937|\u093F| |\u0928|\u092E|\u0938|\u094D|\u0924|\u0947",
     "\u0915\u094D\u0937\u093F| |\u0928\u092E\u0938\u094D\u0924\u0947"},
    {"cjk", "\u65E5|\u672C|\u8A9E|\u306E|\u30C6|\u30AD|\u30B9|\u30C8|\u3002", nullptr,
     "\u65E5\u672C\u8A9E|\u306E|\u30C6\u30AD\u30B9\u30C8|\u3002"},
    {"arabic with a vowel mark", "\u0633\u064E|\u0644|\u0627|\u0645| |\u0639|\u0644|\u064A|\u0643|\u0645",
     "\u0633|\u064E|\u0644|\u0627|\u0645| |\u0639|\u0644|\u064A|\u0643|\u0645",
     "\u0633\u064E\u0644\u0627\u0645| |\u0639\u0644\u064A\u0643\u0645"},
    {"CR LF and LF", "a|b|\r\n|c|d|\n", nullptr, "ab|\r\n|cd|\n"},
    {"mixed", "H|i| |\U0001F44B\U0001F3FD|,| |\u0645|\u0631|\u062D|\u0628|\u0627| |\u4E2D|\u6587|!",
     nullptr, "Hi| |\U0001F44B\U0001F3FD,| |\u0645\u0631\u062D\u0628\u0627| |\u4E2D\u6587|!"},
};
// clang-format on

// What a failing test names its row by.
inline void PrintTo(const TTrickyText& row, std::ostream* os) {
  *os << row.Name;
}

inline std::vector<std::string> Pieces(const char* cut) {
  std::vector<std::string> pieces(1);
  for (const char* p = cut; *p; ++p) {
    if (*p == '|')
      pieces.emplace_back();
    else
      pieces.back() += *p;
  }
  return pieces;
}

inline std::string Joined(const std::vector<std::string>& pieces) {
  std::string s;
  for (const std::string& p : pieces)
    s += p;
  return s;
}

// The offsets at which the pieces start, and the end.
inline std::vector<std::size_t> Starts(const std::vector<std::string>& pieces) {
  std::vector<std::size_t> starts{0};
  for (const std::string& p : pieces)
    starts.push_back(starts.back() + p.size());
  return starts;
}

// A run of spaces and tabs alone (what a word move skips).
inline bool IsBlank(const std::string& run) {
  return run.find_first_not_of(" \t") == std::string::npos;
}

inline bool IsLineBreak(const std::string& run) {
  return run == "\n" || run == "\r\n";
}

}  // namespace texttest
