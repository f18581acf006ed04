// The clipboard: the U+FFFD repair of text that is not UTF-8, TClipboard
// over the headless backend's two selections, the other programs a test
// plays there (one whose text is not UTF-8, one that never answers, one
// that offers no text), the size limit, and the base backend's single
// clipboard.
#include <gtest/gtest.h>

#include <string>

#include "backend/Utf8Repair.h"
#include "classlib/Clipboard.h"
#include "support/HeadlessFixture.h"

using namespace cl;
using cltest::HeadlessTest;
using Sel = TClipboardSelection;
using Owner = THeadlessBackend::TClipboardOwner;

namespace {

// Checks text on its way into and out of the clipboard: first the repair function alone, over a
// table of byte strings, then the clipboard built on it. The fixture tests write through
// Clipboard() and look at the result from the other side through Headless(), or let Headless()
// play another owner and read through Clipboard(). The selections are state of the installed
// backend, so the order of steps within a test matters: later checks build on what earlier ones
// left there. The last test swaps in a backend that falls back to the base class's clipboard. This
// constant is U+FFFD in UTF-8, three bytes.
const std::string FFFD = "\xEF\xBF\xBD";

// One input and the exact bytes expected from the repair; equal strings mean that the input is
// valid and must pass unchanged.
struct TRepairCase {
  // Printed when a check fails, since the raw bytes are hard to tell apart.
  const char* Name;
  std::string In;
  std::string Out;
};

// One U+FFFD stands for the longest run of bytes that could still begin a valid sequence. E2 82
// before a letter is such a run and gives one. In E0 80 AF the 80 may not follow E0, so the three
// bytes give three. ED A0 80 and F4 90 80 80 break at their second byte in the same way and give
// three and four.
TEST(RepairUtf8, ReplacesEachMaximalSubpart) {
  // Some literals are split because a hex escape takes in all hex digits that follow: \x9F
  // directly before an e would be read as one longer number. The text with a zero byte needs its
  // length of 3, as the plain literal would end at the zero.
  const TRepairCase cases[] = {
      {"ascii and empty stay", "", ""},
      {"valid text of every length stays",
       "Gr\xC3\xBC\xC3\x9F"
       "e, \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
       "Gr\xC3\xBC\xC3\x9F"
       "e, \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
      {"the edges of the ranges are valid",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      // The example the Unicode standard gives for the rule.
      {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + FFFD + FFFD + FFFD + "b" + FFFD + "c" + FFFD + FFFD + "d"},
      {"Latin-1 bytes",
       "Gr\xFC\xDF"
       "e",
       "Gr" + FFFD + FFFD + "e"},
      {"a lone continuation byte",
       "a\x80"
       "b",
       "a" + FFFD + "b"},
      {"a sequence cut by a letter",
       "\xE2\x82"
       "A",
       FFFD + "A"},
      {"a sequence cut by the end", "ab\xF0\x9F\x91", "ab" + FFFD},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF",
       FFFD + FFFD + FFFD + FFFD + FFFD + FFFD + FFFD + FFFD + FFFD},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", FFFD + FFFD + FFFD + FFFD + FFFD + FFFD},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\xFF", FFFD + FFFD + FFFD + FFFD + FFFD + FFFD},
      {"a lead byte followed by another lead", "\xC3\xC3\xBC", FFFD + "\xC3\xBC"},
      {"a zero byte is text", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const TRepairCase& c : cases) {
    EXPECT_EQ(RepairUtf8(c.In), c.Out) << c.Name;
    // Ties the two functions together: text counts as valid exactly when the repair has nothing to
    // change.
    EXPECT_EQ(IsValidUtf8(c.In), c.In == c.Out) << c.Name;
    // The repair's own result must be valid, even where replacements stand next to each other.
    EXPECT_TRUE(IsValidUtf8(RepairUtf8(c.In))) << c.Name;
  }
}

// Adds nothing to HeadlessTest; it gives these tests a suite name of their own.
class ClipboardTest : public HeadlessTest {};

TEST_F(ClipboardTest, BothSelectionsHoldTheirOwnText) {
  EXPECT_TRUE(Clipboard().HasPrimarySelection());
  // Nobody has set anything yet, which is a different answer from an owner that holds an empty
  // text.
  EXPECT_EQ(Clipboard().Text().Status, TClipboardStatus::NoOwner);
  Clipboard().SetAsText(
      "Gr\xC3\xBC\xC3\x9F"
      "e");
  // Written after the clipboard and read back beside it: neither set may overwrite the other
  // selection.
  Clipboard().SetText(Sel::Primary, "selected");
  EXPECT_EQ(Clipboard().AsText(),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(Clipboard().Text(Sel::Primary).Text, "selected");
  EXPECT_EQ(Clipboard().Text(Sel::Primary).Status, TClipboardStatus::Ok);
  EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
  // Text is the format that is held; the neighbouring format number must not be reported as
  // present.
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT + 1));
  // Other programs read exactly what was set, and the program's text that
  // is not UTF-8 goes out repaired.
  EXPECT_EQ(Headless().ClipboardBytes(Sel::Clipboard),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  Clipboard().SetAsText("a\xFF");
  // FF can never occur in UTF-8, so it becomes one U+FFFD on the way out, before another program
  // can read it.
  EXPECT_EQ(Headless().ClipboardBytes(Sel::Clipboard), "a" + FFFD);
  EXPECT_EQ(Headless().ClipboardBytes(Sel::Primary), "selected");
  // An empty text is held, and says so.
  Clipboard().SetAsText("");
  EXPECT_EQ(Clipboard().Text().Status, TClipboardStatus::Empty);
  // HasFormat tells whether there is text to paste, not whether there is an owner: it is false
  // here although the program still owns the selection.
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_EQ(Headless().ClipboardOwner(Sel::Clipboard), Owner::Program);
}

TEST_F(ClipboardTest, AnotherProgramsTextArrivesRepaired) {
  Clipboard().SetAsText("mine");
  // Takes the selection away from the program, so "mine" must no longer be returned.
  Headless().TakeClipboard(Sel::Clipboard,
                           "Gr\xFC\xDF"
                           "e \xE4\xB8\x96");
  TClipboardText got = Clipboard().Text();
  EXPECT_EQ(got.Status, TClipboardStatus::Ok);
  // FC and DF cannot stand alone and become one U+FFFD each, while the valid three-byte character
  // after them stays. The repair therefore works on the damaged bytes and does not give up the
  // whole text.
  EXPECT_EQ(got.Text, "Gr" + FFFD + FFFD + "e \xE4\xB8\x96");
  EXPECT_EQ(Headless().ClipboardOwner(Sel::Clipboard), Owner::Other);
  // The other selection is not touched.
  EXPECT_EQ(Clipboard().Text(Sel::Primary).Status, TClipboardStatus::NoOwner);
  Headless().TakeClipboardWithoutText(Sel::Clipboard);
  // An owner without text is told apart from no owner at all, which is what the drop below leaves.
  EXPECT_EQ(Clipboard().Text().Status, TClipboardStatus::NotText);
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  Headless().DropClipboard(Sel::Clipboard);
  EXPECT_EQ(Clipboard().Text().Status, TClipboardStatus::NoOwner);
}

TEST_F(ClipboardTest, AnOwnerThatNeverAnswersTimesOutAfterTheBoundAndKeepsTheSelection) {
  Headless().TakeClipboardSilently(Sel::Primary);
  // Time is read from the backend's own TickCount, so the wait can be compared for equality and
  // not just against a range.
  const std::uint64_t before = Headless().TickCount();
  TClipboardText got = Clipboard().Text(Sel::Primary);
  EXPECT_EQ(got.Status, TClipboardStatus::TimedOut);
  EXPECT_EQ(got.Text, "");
  EXPECT_EQ(Headless().TickCount() - before, static_cast<std::uint64_t>(ClipboardAnswerMs));
  // Giving up on the answer does not take the selection from its owner.
  EXPECT_EQ(Headless().ClipboardOwner(Sel::Primary), Owner::Silent);
  EXPECT_NE(ClipboardStatusMessage(got.Status).find("did not answer within 2 seconds"),
            std::string::npos);
}

TEST_F(ClipboardTest, TextOverTheLimitIsRefusedWhole) {
  Clipboard().SetAsText("kept");
  // One byte over, the smallest size that must be refused.
  std::string large(ClipboardByteLimit + 1, 'x');
  try {
    Clipboard().SetAsText(large);
    // FAIL records the failure and returns from the test, so a set that was wrongly accepted does
    // not reach the checks below.
    FAIL() << "a set over the limit was taken";
  } catch (const EClipboardError& e) {
    EXPECT_EQ(e.Status(), TClipboardStatus::TooLarge);
    EXPECT_NE(e.Message().find("64 MiB"), std::string::npos) << e.Message();
  }
  // The refused set left the earlier text in place; nothing was cleared or cut to size first.
  EXPECT_EQ(Clipboard().AsText(), "kept");
  // Another program's text over the limit delivers nothing.
  Headless().TakeClipboard(Sel::Clipboard, large);
  EXPECT_EQ(Clipboard().Text().Status, TClipboardStatus::TooLarge);
  // AsText carries no status, so callers see an empty string; Text is the way to learn why.
  EXPECT_EQ(Clipboard().AsText(), "");
  // The limit itself is still taken.
  large.pop_back();
  Clipboard().SetAsText(large);
  // The limit is inclusive: after pop_back the size is exactly ClipboardByteLimit, and all of it
  // comes back.
  EXPECT_EQ(Clipboard().Text().Text.size(), ClipboardByteLimit);
}

// A backend with only the base's clipboard: one selection, inside the
// program.
class TSingleClipboardBackend : public THeadlessBackend {
 public:
  // This and the overrides below name TBackend explicitly, which skips the two selections of
  // THeadlessBackend and keeps the call from coming back here through virtual dispatch. All four
  // must be redirected together, or a set and a get would use different stores.
  bool HasClipboardSelection(Sel which) const override {
    return TBackend::HasClipboardSelection(which);
  }
  // The base's status is passed on unchanged, so the test sees its refusals directly.
  TClipboardStatus SetClipboardText(Sel which, std::string_view text) override {
    return TBackend::SetClipboardText(which, text);
  }
  TClipboardText GetClipboardText(Sel which) override { return TBackend::GetClipboardText(which); }
  bool ClipboardHasText(Sel which) override { return TBackend::ClipboardHasText(which); }
};

TEST(BaseClipboard, HasTheClipboardAndMapsPrimaryToNothing) {
  testsupport::THeadlessScope<TSingleClipboardBackend> scope;
  // Held as the base type to call the backend beside Clipboard(): the backend returns a status
  // where the class above it may throw or stay silent.
  TBackend& b = scope.Headless();
  EXPECT_FALSE(Clipboard().HasPrimarySelection());
  EXPECT_EQ(b.GetClipboardText(Sel::Clipboard).Status, TClipboardStatus::NoOwner);
  Clipboard().SetAsText("a\xC3");
  // C3 opens a two-byte sequence that the end cuts off, so it becomes one U+FFFD; the base's
  // clipboard gets repaired text as well.
  EXPECT_EQ(Clipboard().AsText(), "a" + FFFD);
  // Primary: a set does nothing, and a get has no text.
  EXPECT_EQ(b.SetClipboardText(Sel::Primary, "x"), TClipboardStatus::Unavailable);
  // The backend answers Unavailable, yet this call must not throw, so code can set the primary
  // selection without asking first whether there is one.
  Clipboard().SetText(Sel::Primary, "x");
  EXPECT_EQ(b.GetClipboardText(Sel::Primary).Status, TClipboardStatus::Unavailable);
  EXPECT_EQ(Clipboard().Text(Sel::Primary).Text, "");
  // Called on the backend directly, an oversized text is a returned status and not an
  // EClipboardError.
  EXPECT_EQ(b.SetClipboardText(Sel::Clipboard, std::string(ClipboardByteLimit + 1, 'x')),
            TClipboardStatus::TooLarge);
  // Neither the sets to the primary selection nor the oversized text changed what the clipboard
  // held.
  EXPECT_EQ(Clipboard().AsText(), "a" + FFFD);
}

}  // namespace
