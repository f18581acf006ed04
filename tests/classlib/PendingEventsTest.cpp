// The queue a real backend holds its events in: beyond its bound the oldest
// input goes, whole clicks and keystrokes at a time, and nothing else does.
#include "backend/PendingEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

using cl::TBackendEvent;
using cl::TBackendEventKind;

// One event a word: Dl/Ul and Dr/Ur press and release the left and right
// button, Ka/ka and Kb/kb the keys A and B; M is a move, T a text, R a
// resize, E an expose, C a close request, Q quit.
TBackendEvent Make(const std::string& word) {
  TBackendEvent e;
  e.Window = 1;
  const char c = word[0];
  if (c == 'D' || c == 'U') {
    e.Kind = c == 'D' ? TBackendEventKind::MouseDown : TBackendEventKind::MouseUp;
    e.Button = word[1] == 'l' ? cl::mbLeft : cl::mbRight;
  } else if (c == 'K' || c == 'k') {
    e.Kind = c == 'K' ? TBackendEventKind::KeyDown : TBackendEventKind::KeyUp;
    e.Key = std::toupper(word[1]);
  } else {
    const std::map<char, TBackendEventKind> kinds = {
        {'M', TBackendEventKind::MouseMove},      {'T', TBackendEventKind::Text},
        {'R', TBackendEventKind::Resized},        {'E', TBackendEventKind::Expose},
        {'C', TBackendEventKind::CloseRequested}, {'Q', TBackendEventKind::Quit}};
    e.Kind = kinds.at(c);
  }
  return e;
}

std::string Word(const TBackendEvent& e) {
  switch (e.Kind) {
    case TBackendEventKind::MouseDown:
    case TBackendEventKind::MouseUp:
      return std::string(e.Kind == TBackendEventKind::MouseDown ? "D" : "U") +
             (e.Button == cl::mbLeft ? "l" : "r");
    case TBackendEventKind::KeyDown:
    case TBackendEventKind::KeyUp:
      return std::string(e.Kind == TBackendEventKind::KeyDown ? "K" : "k") +
             static_cast<char>(std::tolower(e.Key));
    case TBackendEventKind::MouseMove:
      return "M";
    case TBackendEventKind::Text:
      return "T";
    case TBackendEventKind::Resized:
      return "R";
    case TBackendEventKind::Expose:
      return "E";
    case TBackendEventKind::CloseRequested:
      return "C";
    default:
      return "Q";
  }
}

// Pushes the script's events into a queue of `maxInput`; at each "|" the
// application takes everything queued. Says what it was given, in order.
std::string Deliver(std::size_t maxInput, const std::string& script) {
  cl::TPendingEvents queue(maxInput);
  std::istringstream words(script);
  std::string word, delivered;
  auto takeAll = [&] {
    TBackendEvent e;
    while (queue.Pop(e)) {
      if (!delivered.empty())
        delivered += ' ';
      delivered += Word(e);
    }
  };
  while (words >> word) {
    if (word == "|")
      takeAll();
    else
      queue.Push(Make(word));
  }
  takeAll();
  return delivered;
}

TEST(PendingEventsTest, DropsTheOldestInputBeyondTheBoundByWholeClicksAndKeystrokes) {
  struct TCase {
    const char* What;
    std::size_t Max;
    const char* Script;
    const char* Delivered;
  };
  const TCase cases[] = {
      {"within the bound nothing goes", 8, "R Dl Ul M Ka T ka E", "R Dl Ul M Ka T ka E"},
      {"the oldest click goes, press and release", 4, "Dl Ul Dr Ur Dl Ul", "Dr Ur Dl Ul"},
      {"only input goes, the rest keeps its place", 2, "R M M E M M M C Q", "R E M M C Q"},
      {"a release whose press was delivered stays", 4, "Dl | Ul M M M M", "Dl Ul M M M"},
      {"a dropped press takes its release as it comes", 4, "Dl M M M M Ul Dr Ur", "M M Dr Ur"},
      {"a dropped key takes its repeats and release, queued or to come", 2, "Ka Ka Ka Ka ka Kb kb",
       "Kb kb"},
      {"a held key's repeat goes alone, its release stays", 2, "Ka | Ka Ka Ka ka", "Ka Ka ka"},
      {"a press pressed again after a lost release is a press", 2, "Dl M M Dl Ul", "Dl Ul"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Deliver(c.Max, c.Script), c.Delivered) << c.What;
}

TEST(PendingEventsTest, EventsOfAWindowThatIsGoneNoLongerCountAgainstTheBound) {
  cl::TPendingEvents queue(4);
  TBackendEvent move = Make("M");
  move.Window = 2;
  for (int i = 0; i < 4; ++i)
    queue.Push(move);
  queue.EraseWindow(2);
  EXPECT_TRUE(queue.Empty());
  move.Window = 1;
  for (int i = 0; i < 4; ++i)
    queue.Push(move);
  EXPECT_EQ(queue.Size(), 4u);
  EXPECT_EQ(queue.Dropped(), 0u);
}

int Source(const TBackendEvent& e) {
  return e.Kind == TBackendEventKind::MouseDown || e.Kind == TBackendEventKind::MouseUp
             ? -1 - e.Button
             : e.Key;
}

// Follows what the application was given, by source: a button goes down
// only when it is up, and anything comes up only when it is down.
testing::AssertionResult Given(const TBackendEvent& e, std::map<int, bool>& down) {
  const bool press = e.Kind == TBackendEventKind::MouseDown || e.Kind == TBackendEventKind::KeyDown;
  const bool release = e.Kind == TBackendEventKind::MouseUp || e.Kind == TBackendEventKind::KeyUp;
  if (!press && !release)
    return testing::AssertionSuccess();
  if (e.Kind == TBackendEventKind::MouseDown && down[Source(e)])
    return testing::AssertionFailure() << "button " << e.Button << " pressed twice";
  if (release && !down[Source(e)])
    return testing::AssertionFailure() << "a release of " << Source(e) << " without its press";
  down[Source(e)] = press;
  return testing::AssertionSuccess();
}

// A long random stream of clicks of three buttons, keys with repeats, moves
// and texts, taken at random moments: the queue never holds more input than
// its bound, and the application sees every button and key go down before
// it comes up, and nothing down at the end.
TEST(PendingEventsTest, AFloodKeepsTheBoundAndEveryPressAndReleaseInTurn) {
  const std::size_t max = 64;
  cl::TPendingEvents queue(max);
  std::mt19937 random(7);
  std::map<int, bool> down;   // the stream's own state, by source
  std::map<int, bool> given;  // what the application was given
  TBackendEvent e;
  for (int i = 0; i < 20000; ++i) {
    e = TBackendEvent();
    e.Window = 1;
    const int pick = static_cast<int>(random() % 8);
    if (pick < 3) {
      e.Button = pick;
      e.Kind = down[-1 - pick] ? TBackendEventKind::MouseUp : TBackendEventKind::MouseDown;
      down[-1 - pick] = !down[-1 - pick];
    } else if (pick < 6) {
      e.Key = 'A' + pick - 3;
      // A held key repeats about as often as it is let go.
      const bool release = down[e.Key] && random() % 2 == 0;
      e.Kind = release ? TBackendEventKind::KeyUp : TBackendEventKind::KeyDown;
      down[e.Key] = !release;
    } else {
      e.Kind = pick == 6 ? TBackendEventKind::MouseMove : TBackendEventKind::Text;
    }
    queue.Push(e);
    ASSERT_LE(queue.Size(), max);
    // Now and then the application takes a few and gets busy again.
    if (random() % 16 == 0)
      while (queue.Pop(e)) {
        ASSERT_TRUE(Given(e, given));
        if (random() % 4 == 0)
          break;
      }
  }
  // The stream lets everything go; then the application takes the rest.
  for (auto& [source, isDown] : down) {
    if (!isDown)
      continue;
    e = TBackendEvent();
    e.Window = 1;
    e.Kind = source < 0 ? TBackendEventKind::MouseUp : TBackendEventKind::KeyUp;
    e.Button = source < 0 ? -1 - source : 0;
    e.Key = source < 0 ? 0 : source;
    queue.Push(e);
  }
  while (queue.Pop(e))
    ASSERT_TRUE(Given(e, given));
  for (auto& [source, isDown] : given)
    EXPECT_FALSE(isDown) << source << " stays down";
  EXPECT_GT(queue.Dropped(), 0u);
}

}  // namespace
