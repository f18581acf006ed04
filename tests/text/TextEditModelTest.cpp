// The edit model: caret moves, deletions and double clicks over the table of
// tricky texts, selections, and the grouping of undo steps.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "TrickyText.h"
#include "text/TextEditModel.h"
#include "text/Utf8.h"

namespace {

using namespace cl;
using namespace texttest;

class TrickyTextTest : public ::testing::TestWithParam<TTrickyText> {
 protected:
  void SetUp() override {
    Clusters = Pieces(GetParam().Clusters);
    Backspaces = GetParam().Backspaces ? Pieces(GetParam().Backspaces) : Clusters;
    Runs = Pieces(GetParam().Runs);
    Text = Joined(Clusters);
    // A row that does not cut one text three ways is a wrong row.
    ASSERT_EQ(Joined(Backspaces), Text);
    ASSERT_EQ(Joined(Runs), Text);
  }
  std::vector<std::string> Clusters, Backspaces, Runs;
  std::string Text;
};

TEST_P(TrickyTextTest, LeftAndRightStopAtEveryClusterAndNowhereElse) {
  const std::vector<std::size_t> want = Starts(Clusters);
  TTextEditModel m(Text);
  m.MoveHome(false);
  std::vector<std::size_t> right{m.Caret()};
  for (std::size_t i = 0; i + 1 < want.size(); ++i) {
    m.MoveRight(false);
    right.push_back(m.Caret());
  }
  EXPECT_EQ(right, want);
  m.MoveRight(false);
  EXPECT_EQ(m.Caret(), Text.size()) << "Right at the end stays there";

  std::vector<std::size_t> left{m.Caret()};
  for (std::size_t i = 0; i + 1 < want.size(); ++i) {
    m.MoveLeft(false);
    left.push_back(m.Caret());
  }
  EXPECT_EQ(left, std::vector<std::size_t>(want.rbegin(), want.rend()));

  // A caret put anywhere lands on the start of the cluster it falls in.
  for (std::size_t k = 0; k + 1 < want.size(); ++k)
    for (std::size_t at = want[k]; at < want[k + 1]; ++at) {
      m.MoveTo(at, false);
      EXPECT_EQ(m.Caret(), want[k]) << "at " << at;
    }
}

TEST_P(TrickyTextTest, DeleteRemovesOneClusterAtATime) {
  TTextEditModel m(Text);
  m.MoveHome(false);
  for (std::size_t k = 0; k < Clusters.size(); ++k) {
    ASSERT_TRUE(m.Delete());
    std::vector<std::string> rest(Clusters.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                  Clusters.end());
    EXPECT_EQ(m.Text(), Joined(rest)) << "after Delete " << k + 1;
    EXPECT_EQ(m.Caret(), 0u);
  }
  EXPECT_FALSE(m.Delete());
  // The Deletes in a row were one step.
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), Text);
  EXPECT_FALSE(m.CanUndo());
}

TEST_P(TrickyTextTest, BackspaceTakesCodePointsButEmojiAndCrLfWhole) {
  TTextEditModel m(Text);
  std::string rest = Text;
  for (std::size_t k = Backspaces.size(); k-- > 0;) {
    ASSERT_TRUE(m.Backspace());
    rest.resize(rest.size() - Backspaces[k].size());
    EXPECT_EQ(m.Text(), rest) << "after taking " << Backspaces[k];
    EXPECT_EQ(m.Caret(), rest.size());
    EXPECT_TRUE(m.Boundaries().IsClusterBoundary(m.Caret()));
  }
  EXPECT_FALSE(m.Backspace());
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), Text);
  EXPECT_EQ(m.Caret(), Text.size());
}

TEST_P(TrickyTextTest, WordMovesStopAtTheStartOfEveryRunButSpaces) {
  const std::vector<std::size_t> starts = Starts(Runs);
  std::vector<std::size_t> stops;  // starts of runs that are not spaces
  for (std::size_t k = 0; k < Runs.size(); ++k)
    if (!IsBlank(Runs[k]))
      stops.push_back(starts[k]);

  std::vector<std::size_t> wantRight;
  for (std::size_t s : stops)
    if (s > 0)
      wantRight.push_back(s);
  wantRight.push_back(Text.size());
  TTextEditModel m(Text);
  m.MoveHome(false);
  std::vector<std::size_t> right;
  while (m.Caret() < Text.size() && right.size() <= Runs.size()) {
    m.MoveWordRight(false);
    right.push_back(m.Caret());
  }
  EXPECT_EQ(right, wantRight);

  std::vector<std::size_t> wantLeft(stops.rbegin(), stops.rend());
  if (wantLeft.empty() || wantLeft.back() != 0)
    wantLeft.push_back(0);
  std::vector<std::size_t> left;
  while (m.Caret() > 0 && left.size() <= Runs.size()) {
    m.MoveWordLeft(false);
    left.push_back(m.Caret());
  }
  EXPECT_EQ(left, wantLeft);
}

TEST_P(TrickyTextTest, DoubleClickSelectsTheRunUnderTheClick) {
  const std::vector<std::size_t> starts = Starts(Runs);
  const std::vector<std::size_t> clusters = Starts(Clusters);
  TTextEditModel m(Text);
  for (std::size_t at : clusters) {
    // The run that holds the cluster after `at`; at the end, or at a line
    // break after something else, the run before.
    std::size_t k = 0;
    while (k + 1 < Runs.size() && starts[k + 1] <= at)
      ++k;
    if (at == Text.size())
      k = Runs.size() - 1;
    else if (IsLineBreak(Runs[k]) && k > 0 && !IsLineBreak(Runs[k - 1]))
      --k;
    m.SelectWordAt(at);
    EXPECT_EQ(m.SelectedText(), Runs[k]) << "double click at " << at;
    EXPECT_EQ(m.Caret(), starts[k + 1]) << "the caret goes to the end of the run";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TrickyTextTest, ::testing::ValuesIn(TrickyTexts),
                         [](const ::testing::TestParamInfo<TTrickyText>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(TextEditModelTest, ExtendSelectsAndAMoveWithoutItCollapses) {
  TTextEditModel m("hello big world");
  m.MoveEnd(false);
  m.MoveWordLeft(true);
  m.MoveLeft(true);
  EXPECT_EQ(m.SelectedText(), " world");
  EXPECT_EQ(m.Anchor(), 15u);
  EXPECT_EQ(m.Caret(), 9u);
  // Right collapses to the selection's end, Left to its start, whichever
  // end the caret is at.
  m.MoveRight(false);
  EXPECT_EQ(m.Caret(), 15u);
  EXPECT_FALSE(m.HasSelection());
  m.SetSelection(6, 9);  // "big", caret at its end
  m.MoveLeft(false);
  EXPECT_EQ(m.Caret(), 6u);
  EXPECT_FALSE(m.HasSelection());

  // Shift+Home and Shift+End keep the anchor; a word move without extend
  // moves from the caret and drops the selection.
  m.MoveTo(9, false);
  m.MoveHome(true);
  EXPECT_EQ(m.Selection(), (TTextRange{0, 9}));
  m.MoveEnd(true);
  EXPECT_EQ(m.Selection(), (TTextRange{9, 15}));
  m.MoveWordLeft(false);
  EXPECT_EQ(m.Caret(), 10u);
  EXPECT_FALSE(m.HasSelection());

  m.SelectAll();
  EXPECT_EQ(m.SelectedText(), "hello big world");
  EXPECT_EQ(m.Caret(), 15u);
  // Ends given inside a cluster move to its start.
  TTextEditModel e("ae\u0301z");
  e.SetSelection(3, 100);
  EXPECT_EQ(e.Selection(), (TTextRange{1, 5}));
}

TEST(TextEditModelTest, TypingIsOneStepPerWordAndUndoRedoRestoreCaretAndSelection) {
  TTextEditModel m;
  for (const char* c : {"h", "e", "l", "l", "o", " ", "y", "o", "u"})
    m.Replace(c, TTextEditKind::Typing);
  EXPECT_EQ(m.Text(), "hello you");
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), "hello ");
  EXPECT_EQ(m.Caret(), 6u);
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), "");
  EXPECT_FALSE(m.Undo());
  ASSERT_TRUE(m.Redo());
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(m.Text(), "hello you");
  EXPECT_EQ(m.Caret(), 9u);
  EXPECT_FALSE(m.Redo());

  // Typing over a selection is a step that the typing after it continues;
  // its undo gives the selection back.
  m.SetSelection(0, 5);
  m.Replace("H", TTextEditKind::Typing);
  m.Replace("i", TTextEditKind::Typing);
  EXPECT_EQ(m.Text(), "Hi you");
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), "hello you");
  EXPECT_EQ(m.Anchor(), 0u);
  EXPECT_EQ(m.Caret(), 5u);
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(m.Text(), "Hi you");
  EXPECT_EQ(m.Caret(), 2u);
  EXPECT_FALSE(m.HasSelection());
}

// Types `s` one keystroke at a time.
void Type(TTextEditModel& m, const char* s) {
  for (; *s; ++s)
    m.Replace(std::string(1, *s), TTextEditKind::Typing);
}

TEST(TextEditModelTest, StepsEndAtMovesPastesAndChangesOfKind) {
  struct Case {
    const char* What;
    void (*Edit)(TTextEditModel&);
    std::vector<std::string> Undos;  // the text after each undo, last first
  };
  const Case cases[] = {
      {"a move between typing",
       [](TTextEditModel& m) {
         Type(m, "ab");
         m.MoveLeft(false);
         m.MoveRight(false);
         Type(m, "cd");
       },
       {"ab", ""}},
      {"a paste between typing",
       [](TTextEditModel& m) {
         Type(m, "ab");
         m.Replace("XY", TTextEditKind::Paste);
         Type(m, "cd");
       },
       {"abXY", "ab", ""}},
      {"two pastes",
       [](TTextEditModel& m) {
         m.Replace("XY");
         m.Replace("Z");
       },
       {"XY", ""}},
      {"Backspace after typing, typing after it",
       [](TTextEditModel& m) {
         Type(m, "abc");
         m.Backspace();
         m.Backspace();
         Type(m, "z");
       },
       {"a", "abc", ""}},
      {"Delete and Backspace runs",
       [](TTextEditModel& m) {
         m.Replace("abcdef");
         m.MoveTo(3, false);
         m.Delete();
         m.Delete();
         m.Backspace();
       },
       {"abcf", "abcdef", ""}},
      {"removing a selection is a step of its own",
       [](TTextEditModel& m) {
         m.Replace("abcdef");
         m.Backspace();
         m.SetSelection(1, 3);
         m.Backspace();
         m.Backspace();
       },
       {"ade", "abcde", "abcdef", ""}},
  };
  for (const Case& c : cases) {
    TTextEditModel m;
    c.Edit(m);
    for (const std::string& want : c.Undos) {
      ASSERT_TRUE(m.Undo()) << c.What;
      EXPECT_EQ(m.Text(), want) << c.What;
    }
    EXPECT_FALSE(m.CanUndo()) << c.What;
  }
}

TEST(TextEditModelTest, AnEditAfterUndoDropsWhatCouldBeRedone) {
  TTextEditModel m;
  m.Replace("one");
  m.Replace(" two");
  ASSERT_TRUE(m.Undo());
  EXPECT_TRUE(m.CanRedo());
  m.Replace("!", TTextEditKind::Typing);
  EXPECT_FALSE(m.CanRedo());
  EXPECT_FALSE(m.Redo());
  EXPECT_EQ(m.Text(), "one!");
  // The typing right after an undo did not join the step before it.
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), "one");
  // SetText is a new text, not an edit.
  m.SetText("fresh");
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.CanRedo());
  EXPECT_EQ(m.Caret(), 5u);
}

TEST(TextEditModelTest, WhatComesInIsRepairedAndReplaceSaysWhatItInserted) {
  TTextEditModel m("a\xFF");
  EXPECT_EQ(m.Text(), "a\uFFFD");
  const TTextRange r = m.Replace("\xE2\x82z");
  EXPECT_EQ(m.Text(), "a\uFFFD\uFFFDz");
  EXPECT_EQ(r, (TTextRange{4, 8}));
  EXPECT_EQ(m.Text().substr(r.Start, r.Length()), "\uFFFDz");
  // Nothing to insert and nothing selected is no edit.
  EXPECT_EQ(m.Replace(""), (TTextRange{8, 8}));
  EXPECT_EQ(m.Text(), "a\uFFFD\uFFFDz");
  m.Undo();
  EXPECT_EQ(m.Text(), "a\uFFFD");
  EXPECT_FALSE(m.CanUndo());
}

// An edit can make what stands on both sides of it into one cluster; the
// caret must not end up inside it.
TEST(TextEditModelTest, TheCaretStaysOnAClusterBoundaryWhenAnEditJoinsClusters) {
  // A mark typed at the start joins the mark that was there: the caret goes
  // past both.
  TTextEditModel typed("\u0301x");
  typed.MoveHome(false);
  const TTextRange r = typed.Replace("e", TTextEditKind::Typing);
  EXPECT_EQ(r, (TTextRange{0, 1}));
  EXPECT_EQ(typed.Caret(), 3u);
  // U+0600 (a prepended mark) holds on to the digit after it: taking that
  // digit away joins it to the next one, and the caret goes to the start.
  TTextEditModel prepend("\u060012");
  prepend.MoveTo(3, false);
  ASSERT_EQ(prepend.Caret(), 3u);
  ASSERT_TRUE(prepend.Backspace());
  EXPECT_EQ(prepend.Text(), "\u06002");
  EXPECT_EQ(prepend.Caret(), 0u);
  // Word moves and double clicks there stay on cluster boundaries as well.
  TTextEditModel words("\u060012 ab");
  for (std::size_t i = 0; i < 8 && words.Caret() < words.Text().size(); ++i) {
    const std::size_t before = words.Caret();
    words.MoveWordRight(false);
    EXPECT_GT(words.Caret(), before) << "Ctrl+Right must get on";
  }
  EXPECT_EQ(words.Caret(), words.Text().size());
  words.SelectWordAt(0);
  EXPECT_TRUE(words.Boundaries().IsClusterBoundary(words.Anchor()));
  EXPECT_TRUE(words.Boundaries().IsClusterBoundary(words.Caret()));
  EXPECT_TRUE(words.HasSelection());
}

// What an undo or a redo must bring back exactly.
struct TSnapshot {
  std::string Text;
  std::size_t Anchor = 0;
  std::size_t Caret = 0;
  friend bool operator==(const TSnapshot&, const TSnapshot&) = default;
};

TSnapshot Snap(const TTextEditModel& m) {
  return {m.Text(), m.Anchor(), m.Caret()};
}

// A step keeps the text out of the model, not the text in it: a big paste
// over a selection costs the history the selection until it is undone,
// and the walk back and forth through a mixed history (a typing run whose
// range grows, a Delete run, typing over a selection) lands on every state
// exactly, the pasted text and the selection it replaced included.
TEST(TextEditModelTest, UndoAndRedoRestoreExactlyAndTheHistoryHoldsOnlyWhatTheTextDoesNot) {
  const std::string big(1 << 16, 'p');
  TTextEditModel m("one two three");
  // What each step's undo and redo must give back.
  std::vector<TSnapshot> before, after;
  const auto step = [&](auto edit) {
    before.push_back(Snap(m));
    edit();
    after.push_back(Snap(m));
  };
  m.SetSelection(8, 4);  // "two " selected backward
  step([&] { m.Replace(big + "\u00e9"); });
  // The paste is in the text: its step holds only the four bytes it replaced.
  EXPECT_LT(m.UndoBytes(), 64u);
  step([&] { Type(m, "ab "); });
  step([&] { Type(m, "cd"); });
  m.MoveTo(2, false);
  step([&] {
    m.Delete();
    m.Delete();
  });
  m.SetSelection(0, 1);
  step([&] { m.Replace("\u0301", TTextEditKind::Typing); });  // a mark over a selection
  EXPECT_EQ(after.back().Text, "\u0301n" + big + "\u00e9ab cdthree");
  EXPECT_LT(m.UndoBytes(), 256u);

  for (std::size_t i = before.size(); i-- > 0;) {
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Snap(m), before[i]) << "undo of step " << i;
  }
  EXPECT_FALSE(m.CanUndo());
  // The pasted text is out of the model now, and the redo list holds it.
  EXPECT_GE(m.UndoBytes(), big.size());
  EXPECT_LT(m.UndoBytes(), big.size() + 256);
  for (std::size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(m.Redo());
    EXPECT_EQ(Snap(m), after[i]) << "redo of step " << i;
  }
  EXPECT_FALSE(m.CanRedo());
  // Back in the text, the pasted bytes leave the history again.
  EXPECT_LT(m.UndoBytes(), 256u);
  // Half way back and forth again: the moves in and out keep every byte.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(m.Undo());
  EXPECT_EQ(Snap(m), before[2]);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(m.Redo());
  EXPECT_EQ(Snap(m), after.back());
}

// The boundaries read the model's own bytes; a moved model must read its
// new home, not what the string it came from leaves behind.
TEST(TextEditModelTest, AMovedModelReadsItsOwnText) {
  TTextEditModel from("e\u0301e\u0301");  // short enough to live inside the string
  TTextEditModel to(std::move(from));
  to.MoveHome(false);
  to.MoveRight(false);
  EXPECT_EQ(to.Caret(), 3u);
  TTextEditModel assigned;
  assigned = std::move(to);
  assigned.MoveEnd(false);
  assigned.MoveLeft(false);
  EXPECT_EQ(assigned.Caret(), 3u);
}

}  // namespace
