// Reading binary stored forms into components.
#include "classlib/FormReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "StreamBytes.h"
#include "TestClasses.h"
#include "formstream/TextForm.h"

namespace streamtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Feeds binary streams to cl::ReadComponent, either converted from the text form or put together
// with TBytes, which lets a test pick the encoding of a value. The fixture gives each test a fresh
// TTestRoot to read into, and the test then looks at the properties, children and event bindings
// that result. Broken input must end in EReadError, and several tests go on to check that the
// components made before the error are gone. The log behind LoadedLog() outlives a single test, so
// the fixture empties it before anything is read.
struct TFreer {
  void operator()(TObject* o) const { cl::Free(o); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreer>;

class FormReaderTest : public ::testing::Test {
 protected:
  FormReaderTest() : Root(new TTestRoot()) {
    RegisterTestClasses();
    // Entries left by an earlier test would break the ElementsAre checks, which compare the whole
    // log.
    LoadedLog().clear();
  }

  static std::vector<std::uint8_t> Binary(const std::string& text) {
    return cl::ObjectTextToBinary(text);
  }
  void Read(const std::vector<std::uint8_t>& bytes) {
    cl::ReadComponent(*Root, bytes.data(), bytes.size());
  }

  template <class T>
  T* Find(const char* name) {
    // Null stands for both a missing name and a component of another class, so callers assert on
    // the result before using it.
    return dynamic_cast<T*>(Root->FindComponent(name));
  }

  // The root owns the components read into it, so the tests hold those only as plain pointers and
  // free just the root.
  TOwned<TTestRoot> Root;
};

TEST_F(FormReaderTest, AppliesEveryKindOfPropertyAndBuildsTheChildren) {
  Read(Binary(R"(object Root1: TTestRoot
  Count = 42
  Active = True
  Shade = shDark
  Options = [opFirst, opThird]
  Note = 'hello'
  Caption = W'wide '#55296
  Style.Color = clRed
  Style.Face = 'Serif'
  Style.Options = [opSecond]
  Style.Inner.Depth = 7
  Buddy = Thing1
  OnPing = Ping
  OnMouseDown = Press
  object Panel1: TTestPanel
    Count = -300
    Buddy = Root1
    OnPing = pong
    object Leaf1: TTestLeaf
      Caption = 'leaf'
    end
  end
  object Thing1: TTestThing
    Value = 100000
  end
end
)"));
  // The fixture leaves the root unnamed; this name comes from the stream.
  EXPECT_EQ(Root->Name(), "Root1");
  EXPECT_EQ(Root->Count(), 42);
  EXPECT_TRUE(Root->Active());
  EXPECT_EQ(Root->Shade(), shDark);
  EXPECT_EQ(Root->Options(), (TOptions{opFirst, opThird}));
  EXPECT_EQ(Root->Note(), "hello");
  // A wide string arrives as UTF-8; its lone surrogate as U+FFFD.
  EXPECT_EQ(Root->Caption(), "wide \xEF\xBF\xBD");
  EXPECT_EQ(Root->Style()->Color(), clRed);
  EXPECT_EQ(Root->Style()->Face(), "Serif");
  EXPECT_EQ(Root->Style()->Options(), TOptions{opSecond});
  EXPECT_EQ(Root->Style()->Inner()->Depth(), 7);

  auto* panel = Find<TTestPanel>("Panel1");
  auto* leaf = Find<TTestLeaf>("Leaf1");
  auto* thing = Find<TTestThing>("Thing1");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(thing, nullptr);
  // Leaf1 counts here although it is nested in Panel1: nesting in the stream decides the parent,
  // while the root owns the components at every depth.
  EXPECT_EQ(Root->ComponentCount(), 3);
  EXPECT_EQ(panel->Parent(), Root.get());
  EXPECT_EQ(leaf->Parent(), panel);
  EXPECT_EQ(leaf->Caption(), "leaf");
  EXPECT_EQ(panel->Count(), -300);
  EXPECT_EQ(thing->Value(), 100000);

  // References, the forward one included, and events bound to the root.
  EXPECT_EQ(Root->Buddy(), thing);
  // The root can be referred to by the name that the same stream gave it.
  EXPECT_EQ(panel->Buddy(), Root.get());
  // The panel's event is called first and the root's second, so LastSender below shows the
  // argument of the root's call.
  panel->OnPing()(panel);
  Root->OnPing()(Root.get());
  EXPECT_EQ(Root->Pongs, 1);
  EXPECT_EQ(Root->Pings, 1);
  EXPECT_EQ(Root->LastSender, Root.get());
  EXPECT_EQ(Root->OnMouseDown().Method()->Name(), "Press");

  // Every component read got Loaded() while still loading, in stream order;
  // the root is left to its caller.
  EXPECT_THAT(LoadedLog(), ElementsAre("Panel1", "Leaf1", "Thing1"));
  EXPECT_TRUE(panel->WasLoadingInLoaded());
  EXPECT_FALSE(panel->IsLoading());
  EXPECT_FALSE(Root->IsLoading());
}

TEST_F(FormReaderTest, AcceptsEveryIntegerWidthAndStringKind) {
  TBytes b;
  b.Signature().Object("TTestRoot", "R");
  // The widths are larger than the values need: 5 would fit in one byte but is written as an
  // Int64. The reader must go by the kind stored with the value, not expect the shortest encoding.
  b.Prop("Count").Int64(5).Prop("Tag").Int16(1).Prop("Style.Inner.Depth").Int32(-2);
  b.Prop("Note").LStr("long").Prop("Caption").Utf8("\xC3\xBC").Prop("Style.Face").Wide(u"\u20AC");
  // The first End closes the root's property list and the second its list of children, which is
  // empty.
  b.End().End();
  Read(b);
  EXPECT_EQ(Root->Count(), 5);
  EXPECT_EQ(Root->Tag(), 1);
  EXPECT_EQ(Root->Style()->Inner()->Depth(), -2);
  EXPECT_EQ(Root->Note(), "long");
  EXPECT_EQ(Root->Caption(), "\xC3\xBC");
  // The single UTF-16 unit 20AC becomes three bytes of UTF-8, while the Caption above was UTF-8
  // already and keeps its two bytes.
  EXPECT_EQ(Root->Style()->Face(), "\xE2\x82\xAC");
}

// The offset of the first occurrence of `needle` in `bytes`.
std::size_t OffsetOf(const std::vector<std::uint8_t>& bytes, const std::string& needle) {
  std::string haystack(bytes.begin(), bytes.end());
  std::size_t at = haystack.find(needle);
  // EXPECT does not stop the test, so npos can still be returned; the test has then failed
  // already, whatever offset the caller computes from it.
  EXPECT_NE(at, std::string::npos) << needle;
  return at;
}

TEST_F(FormReaderTest, BadContentIsAReadErrorAtItsOffsetAndLeavesNothingBehind) {
  // Each fault comes after two components were created: Panel1, and Panel2
  // whose properties hold the fault, or, for a child object at fault, one
  // that follows Panel1.
  struct Case {
    const char* Properties;  // of Panel2; or null when Child holds the fault
    const char* Child;
    const char* What;    // part of the message
    // Built from a literal, so it ends at the first zero byte. 200000 is 0x00030D40, stored low
    // byte first as 40 0D 03 00, and its needle therefore stops after 03. Some literals are split
    // after the length byte because a following letter such as B or C would be taken as a further
    // hex digit. The needle must not occur earlier in the stream, since the first match is used.
    std::string Needle;  // bytes at the offset, after Skip bytes of context
    // Needed where the value alone is too short to be found reliably. For "Style = 1" the needle
    // is the name plus two value bytes, and skipping the five letters of Style gives the offset of
    // the value itself.
    std::size_t Skip;
  } cases[] = {
      {nullptr, "object X: TNoSuchClass\n  end", "Unknown class TNoSuchClass", "\x0cTNoSuchClass",
       0},
      {nullptr, "object X: TTestAbstract\n  end", "cannot be created by name", "\x0dTTestAbstract",
       0},
      {nullptr, "object Panel1: TTestLeaf\n  end", "Panel1 already exists", "\x09TTestLeaf", 0},
      {nullptr, "object Leaf1: TTestLeaf\n    object Leaf2: TTestLeaf\n    end\n  end",
       "Leaf1 cannot hold the control Leaf2", "\x09TTestLeaf\x05Leaf2", 0},
      // A control in a menu, and a component that is not a control in a
      // control or in a menu, would stand nowhere: no parent, no whole.
      {nullptr, "object Menu1: TPopupMenu\n    object Leaf2: TTestLeaf\n    end\n  end",
       "Menu1 cannot hold the control Leaf2", "\x09TTestLeaf\x05Leaf2", 0},
      {nullptr, "object Box: TTestPanel\n    object Thing2: TTestThing\n    end\n  end",
       "Box cannot hold Thing2", "\x0aTTestThing\x06Thing2", 0},
      {nullptr, "object Menu1: TPopupMenu\n    object TTestThing\n    end\n  end",
       "Menu1 cannot hold an unnamed TTestThing", "\x0aTTestThing", 0},
      // A component the stream has read already, which a second place
      // could add children to that a write would not put back there.
      {nullptr, "inherited Panel1: TTestPanel\n  end",
       "Inherited component Panel1 was read already", "\xf1\x0aTTestPanel\x06Panel1", 0},
      {"Bogus = 1", nullptr, "Unknown property Bogus of Panel2",
       "\x05"
       "Bogus",
       0},
      {"Count.X = 1", nullptr, "Property Count of Panel2 is not an object",
       "\x07"
       "Count.X",
       0},
      {"Style.Bogus = 1", nullptr, "TTestStyle has no Bogus", "\x0bStyle.Bogus", 0},
      {"Style = 1", nullptr, "Property Panel2.Style is an object", "Style\x02\x01", 5},
      {"Count = 'abc'", nullptr, "Property Panel2.Count needs an integer, not a string",
       "\x06\x03"
       "abc",
       0},
      {"Count = abc", nullptr, "needs an integer, not an identifier",
       "\x07\x03"
       "abc",
       0},
      {"Count = 200000", nullptr, "out of range", "\x04\x40\x0d\x03", 0},
      {"Style.Color = clNoSuch", nullptr, "'clNoSuch' is not a value of TColor",
       "\x07\x08"
       "clNoSuch",
       0},
      {"Shade = shPurple", nullptr, "'shPurple' is not a value of TShade",
       "\x07\x08"
       "shPurple",
       0},
      {"Active = 1", nullptr, "needs True or False, not an integer", "Active\x02\x01", 6},
      {"Options = [opFirst, opNone]", nullptr, "'opNone' is not a member of TOption", "\x06opNone",
       0},
      {"Note = 5", nullptr, "needs a string, not an integer", "Note\x02\x05", 4},
      {"OnPing = NoSuch", nullptr, "TTestRoot has no published method NoSuch", "\x07\x06NoSuch", 0},
      {"OnPing = Press", nullptr, "does not fit the event", "\x07\x05Press", 0},
      {"OnPing = 'Ping'", nullptr, "needs a method name, not a string", "\x06\x04Ping", 0},
      {"Buddy = Nobody", nullptr, "Unresolved reference Nobody in Panel2.Buddy", "\x07\x06Nobody",
       0},
      {"PopupMenu = Panel1", nullptr, "not a TPopupMenu", "\x07\x06Panel1", 0},
  };
  // The cases share one root and nothing is reset between them. A Panel1 left over from one case
  // would make the next fail with "already exists" instead of its own error.
  for (const Case& c : cases) {
    std::string text = "object Root1: TTestRoot\n  object Panel1: TTestPanel\n  end\n";
    if (c.Properties != nullptr)
      text += std::string("  object Panel2: TTestPanel\n    ") + c.Properties + "\n  end\n";
    else
      text += std::string("  ") + c.Child + "\n";
    text += "end\n";
    std::vector<std::uint8_t> bytes = Binary(text);
    std::string label = c.Properties ? c.Properties : c.Child;
    // EXPECT_THROW would not give access to the message, which has to be checked for both its text
    // and its offset.
    try {
      Read(bytes);
      ADD_FAILURE() << "accepted: " << label;
    } catch (const cl::EReadError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.What)) << label;
      std::size_t offset = OffsetOf(bytes, c.Needle) + c.Skip;
      EXPECT_THAT(e.Message(), HasSubstr("at offset " + std::to_string(offset))) << e.Message();
    }
    EXPECT_EQ(Root->ComponentCount(), 0) << label;
    EXPECT_EQ(Root->ControlCount(), 0) << label;
    // The flag was false before the read, so a failed read must put it back as well.
    EXPECT_FALSE(Root->IsLoading()) << label;
  }
}

TEST_F(FormReaderTest, TheRootMustBeOfTheStreamsClass) {
  std::vector<std::uint8_t> bytes = Binary("object X: TTestPanel\nend\n");
  try {
    Read(bytes);
    ADD_FAILURE();
  } catch (const cl::EReadError& e) {
    // Offset 4 is the first byte after the four-byte signature, where the root's class name
    // begins. The whole message is compared here, so the wording around the offset is fixed too.
    EXPECT_EQ(e.Message(), "Stream holds a TTestPanel where a TTestRoot was expected at offset 4");
  }
}

TEST_F(FormReaderTest, EveryTruncationFailsBeforeAnythingIsCreated) {
  std::vector<std::uint8_t> full = Binary(R"(object Root1: TTestRoot
  Count = 1000
  object Panel1: TTestPanel
    Style.Face = 'x'
    object Leaf1: TTestLeaf
    end
  end
end
)");
  // Runs from the empty stream up to the one that lacks only its last byte.
  for (std::size_t n = 0; n < full.size(); ++n) {
    EXPECT_THROW(cl::ReadComponent(*Root, full.data(), n), cl::EReadError) << n;
    EXPECT_EQ(Root->ComponentCount(), 0);
    // Count = 1000 stands near the front of the stream, so a reader that applied properties as it
    // met them would have set it long before reaching most of the cuts. The stream has to be
    // checked to its end before the root is touched.
    EXPECT_EQ(Root->Count(), 0) << "a broken stream changed the root at " << n;
  }
  // The uncut stream shows that the errors came from the cuts, and that the root is still usable
  // after so many failed reads.
  Read(full);
  EXPECT_EQ(Root->ComponentCount(), 2);
}

TEST_F(FormReaderTest, AMillionNestedObjectsAreRefused) {
  TBytes b;
  b.Signature();
  // Each End closes only a property list. The lists of children stay open, so every object lies
  // inside the one before it. The first must be a TTestRoot, or the class check would refuse the
  // stream before any nesting was seen.
  for (int i = 0; i < 1000000; ++i)
    b.Object(i == 0 ? "TTestRoot" : "TTestPanel", "").End();
  // The error must come as an exception; a reader that went one call deeper per level without a
  // limit could exhaust the stack instead.
  EXPECT_THROW(Read(b), cl::EReadError);
  EXPECT_EQ(Root->ComponentCount(), 0);
}

TEST_F(FormReaderTest, InheritedObjectsAreFoundNotCreated) {
  // Owned by the root, which is where the reader looks up an inherited name.
  auto* existing = new TTestPanel(Root.get());
  existing->SetName("Panel1");
  existing->SetParent(Root.get());
  Read(Binary(
      "object Root1: TTestRoot\n  inherited Panel1: TTestPanel\n    Count = 5\n  end\nend\n"));
  EXPECT_EQ(Root->ComponentCount(), 1);
  // The value arrives in the object made above, and the unchanged component count shows that no
  // second Panel1 was created.
  EXPECT_EQ(existing->Count(), 5);
  EXPECT_THAT(LoadedLog(), ElementsAre("Panel1"));

  // A failure later in the stream destroys only what the read created.
  std::vector<std::uint8_t> bad = Binary(
      "object Root1: TTestRoot\n  inherited Panel1: TTestPanel\n  end\n"
      "  object Thing1: TTestThing\n    Bogus = 1\n  end\nend\n");
  // By the time Bogus fails, Panel1 has been found and Thing1 is the only new object, so the count
  // goes back to 1 and not to 0.
  EXPECT_THROW(Read(bad), cl::EReadError);
  EXPECT_EQ(Root->ComponentCount(), 1);
  // Taking part in the failed read must not leave the surviving component marked as loading.
  EXPECT_FALSE(existing->IsLoading());
  EXPECT_THROW(
      Read(Binary("object Root1: TTestRoot\n  inherited Nobody: TTestPanel\n  end\nend\n")),
      cl::EReadError);
}

TEST_F(FormReaderTest, GivesTheRootBackWithItsLoadingFlag) {
  // Stands for a caller that is still loading the root itself. The read restores the flag it found
  // instead of clearing it, and the root stays out of the log until the caller's own Loaded()
  // call, which ends the loading state.
  Root->SetLoading(true);
  Read(Binary("object Root1: TTestRoot\n  object Thing1: TTestThing\n  end\nend\n"));
  EXPECT_TRUE(Root->IsLoading());
  EXPECT_THAT(LoadedLog(), ElementsAre("Thing1"));
  Root->Loaded();
  EXPECT_FALSE(Root->IsLoading());
}

}  // namespace
}  // namespace streamtest
