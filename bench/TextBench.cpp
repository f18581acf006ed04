// Caret queries at the end of long texts: a cluster move and a word move
// each way, with the iterators' memory of earlier queries (warm, as a caret
// walking through the text has it) and without (cold: the text bound
// afresh before every query, as after every edit). Each runs at 1,000,
// 10,000 and 100,000 characters of mixed text (Latin words, an emoji
// sequence, Devanagari, CJK, punctuation); a query that cost what the text
// costs would take a hundred times longer at the last size than at the
// first, as the walk over all the clusters of the text does. The edit model's keystroke at the end
// of the text (a character typed, then taken back by Backspace) is measured the same way.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/TextBoundaries.h"
#include "text/TextEditModel.h"
#include "text/Utf8.h"

namespace {

using namespace cl;

// `characters` code points of text made of a repeating mix of scripts.
std::string MixedText(std::size_t characters) {
  static const std::string pieces[] = {
      "Hello, ",
      "world! ",
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 ",
      "\u0915\u094D\u0937\u093F ",
      "\u65E5\u672C\u8A9E\u306E ",
      "e\u0301t\u00E9 ",
      "don't... ",
  };
  std::string text;
  std::size_t count = 0;
  for (std::size_t i = 0; count < characters; ++i) {
    const std::string& piece = pieces[i % std::size(pieces)];
    for (std::size_t at = 0; at < piece.size() && count < characters; ++count) {
      const std::size_t next = Utf8Next(piece, at);
      text.append(piece, at, next - at);
      at = next;
    }
  }
  return text;
}

// Offsets near the end of the text, on cluster boundaries, that the
// queries cycle through (so that a warm query is not always the same one).
std::vector<std::size_t> OffsetsNearTheEnd(const std::string& text) {
  const TTextBoundaries b(text);
  std::vector<std::size_t> offsets;
  for (std::size_t at = b.PrevCluster(text.size()); offsets.size() < 64 && at > 0;
       at = b.PrevCluster(at))
    offsets.push_back(at);
  return offsets;
}

enum class TQuery { NextCluster, PrevCluster, NextWord, PrevWord };

std::size_t Ask(const TTextBoundaries& b, TQuery query, std::size_t at) {
  switch (query) {
    case TQuery::NextCluster:
      return b.NextCluster(at);
    case TQuery::PrevCluster:
      return b.PrevCluster(at);
    case TQuery::NextWord:
      return b.NextWordStart(at);
    case TQuery::PrevWord:
      return b.PrevWordStart(at);
  }
  return at;
}

void BM_Query(benchmark::State& state, TQuery query, bool cold) {
  const std::string text = MixedText(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::size_t> offsets = OffsetsNearTheEnd(text);
  TTextBoundaries b(text);
  std::size_t i = 0;
  for (auto _ : state) {
    if (cold)
      b.SetText(text);
    benchmark::DoNotOptimize(Ask(b, query, offsets[i++ % offsets.size()]));
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

// What a query that read the text from its start would cost: every
// cluster boundary found once, from the first to the last.
void BM_WalkAllClusters(benchmark::State& state) {
  const std::string text = MixedText(static_cast<std::size_t>(state.range(0)));
  TTextBoundaries b(text);
  for (auto _ : state) {
    b.SetText(text);
    std::size_t clusters = 0;
    for (std::size_t at = 0; at < text.size(); at = b.NextCluster(at))
      ++clusters;
    benchmark::DoNotOptimize(clusters);
  }
}

void BM_TypeAndBackspaceAtTheEnd(benchmark::State& state) {
  TTextEditModel m(MixedText(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    m.Replace("x", TTextEditKind::Typing);
    m.Backspace();
    // Keeps the history from growing: each pair would be two new steps.
    m.ClearUndo();
  }
}

#define TEXT_SIZES Arg(1000)->Arg(10000)->Arg(100000)

BENCHMARK_CAPTURE(BM_Query, next_cluster_warm, TQuery::NextCluster, false)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, prev_cluster_warm, TQuery::PrevCluster, false)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, next_word_warm, TQuery::NextWord, false)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, prev_word_warm, TQuery::PrevWord, false)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, next_cluster_cold, TQuery::NextCluster, true)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, prev_cluster_cold, TQuery::PrevCluster, true)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, next_word_cold, TQuery::NextWord, true)->TEXT_SIZES;
BENCHMARK_CAPTURE(BM_Query, prev_word_cold, TQuery::PrevWord, true)->TEXT_SIZES;
BENCHMARK(BM_WalkAllClusters)->TEXT_SIZES;
BENCHMARK(BM_TypeAndBackspaceAtTheEnd)->TEXT_SIZES;

}  // namespace

BENCHMARK_MAIN();
