// Controls: bounds, parents and child order, client areas, alignment, the
// parent-following properties, mouse messages and Perform.
#include "classlib/Control.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "classlib/Form.h"
#include "classlib/FormWriter.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "formstream/TextForm.h"
#include "support/HeadlessFixture.h"

namespace {

using cl::TControl;
using cl::TPanel;

class ControlTest : public cltest::HeadlessTest {
 protected:
  // A form that is destroyed by the application at the end of the test.
  cl::TForm* NewForm(int width = 435, int height = 300) {
    auto* form = new cl::TForm(cl::Application);
    form->SetBounds(0, 0, width, height);
    return form;
  }
};

struct BoundsStep {
  const char* Property;
  int Value;
  int Left, Top, Width, Height;  // the bounds afterwards
};

// Each writer changes its own value at once and keeps the other three, on a
// non-windowed and on a windowed control alike, with or without a window.
TEST_F(ControlTest, BoundsWritersTakeEffectAtOnceAndKeepTheOtherValues) {
  const std::vector<BoundsStep> steps{
      {"Left", 100, 100, 0, -1, -1},  {"Width", 100, 100, 0, 100, -1},
      {"Top", 50, 100, 50, 100, -1},  {"Height", 7, 100, 50, 100, 7},
      {"Left", -20, -20, 50, 100, 7}, {"Top", 70000, -20, 70000, 100, 7},
      {"Width", 0, -20, 70000, 0, 7}, {"Height", 0, -20, 70000, 0, 0},
  };
  cl::TForm* form = NewForm();
  form->HandleNeeded();
  auto* windowed = new cl::TButton(form);
  windowed->SetParent(form);  // gets a window at once
  auto* plain = new cl::TBevel(form);
  plain->SetParent(form);
  auto* orphan = new cl::TButton(form);  // no parent, no window
  for (TControl* c : std::vector<TControl*>{windowed, plain, orphan}) {
    SCOPED_TRACE(c->ClassName());
    const int initialHeight = c->Height();
    const int initialWidth = c->Width();
    c->SetBounds(0, 0, initialWidth, initialHeight);
    for (const BoundsStep& s : steps) {
      SCOPED_TRACE(std::string(s.Property) + "=" + std::to_string(s.Value));
      cl::SetOrdProp(*c, s.Property, s.Value);
      EXPECT_EQ(c->Left(), s.Left);
      EXPECT_EQ(c->Top(), s.Top);
      EXPECT_EQ(c->Width(), s.Width < 0 ? initialWidth : s.Width);
      EXPECT_EQ(c->Height(), s.Height < 0 ? initialHeight : s.Height);
    }
    c->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(c->BoundsRect(), (cl::TRect{1, 2, 4, 6}));
  }
  EXPECT_TRUE(windowed->HandleAllocated());
  EXPECT_FALSE(orphan->HandleAllocated());
}

TEST_F(ControlTest, ChildrenListNonWindowedFirstThenWindowedEachInArrivalOrder) {
  TPanel parent(nullptr);
  auto* button = new cl::TButton(&parent);
  auto* bevel = new cl::TBevel(&parent);
  auto* panel = new TPanel(&parent);
  auto* label = new cl::TLabel(&parent);
  for (TControl* c : std::vector<TControl*>{button, bevel, panel, label})
    c->SetParent(&parent);
  ASSERT_EQ(parent.ControlCount(), 4);
  EXPECT_EQ(parent.Controls(0), bevel);
  EXPECT_EQ(parent.Controls(1), label);
  EXPECT_EQ(parent.Controls(2), button);
  EXPECT_EQ(parent.Controls(3), panel);
  EXPECT_THROW(parent.Controls(4), cl::EListError);
  EXPECT_THROW(parent.Controls(-1), cl::EListError);
  EXPECT_EQ(bevel->Parent(), &parent);

  // A control given another parent leaves the first and joins the end of
  // its group in the second; a second bevel goes after the first.
  TPanel other(nullptr);
  auto* bevel2 = new cl::TBevel(&other);
  bevel2->SetParent(&other);
  bevel->SetParent(&other);
  button->SetParent(&other);
  ASSERT_EQ(other.ControlCount(), 3);
  EXPECT_EQ(other.Controls(0), bevel2);
  EXPECT_EQ(other.Controls(1), bevel);
  EXPECT_EQ(other.Controls(2), button);
  ASSERT_EQ(parent.ControlCount(), 2);
  EXPECT_EQ(parent.Controls(0), label);
  EXPECT_EQ(parent.Controls(1), panel);

  // Giving the same parent again does not move the control.
  bevel2->SetParent(&other);
  EXPECT_EQ(other.Controls(0), bevel2);
  label->SetParent(nullptr);
  EXPECT_EQ(parent.ControlCount(), 1);
  EXPECT_EQ(label->Parent(), nullptr);
}

TEST_F(ControlTest, AControlCannotBeItsOwnAncestor) {
  TPanel outer(nullptr);
  auto* inner = new TPanel(&outer);
  inner->SetParent(&outer);
  EXPECT_THROW(outer.SetParent(inner), cl::EInvalidOperation);
  EXPECT_THROW(outer.SetParent(&outer), cl::EInvalidOperation);
  EXPECT_EQ(outer.Parent(), nullptr);
}

TEST_F(ControlTest, DestroyingAChildTakesItOffItsParentsList) {
  TPanel parent(nullptr);
  auto* a = new cl::TLabel(&parent);
  auto* b = new TPanel(&parent);
  auto* c = new cl::TButton(&parent);
  for (TControl* x : std::vector<TControl*>{a, b, c})
    x->SetParent(&parent);
  cl::Free(b);
  cl::Free(a);
  ASSERT_EQ(parent.ControlCount(), 1);
  EXPECT_EQ(parent.Controls(0), c);
}

TEST_F(ControlTest, AParentDestroysTheChildrenItShowsEvenWhenOthersOwnThem) {
  auto* owner = new cl::TComponent(nullptr);
  auto* parent = new TPanel(nullptr);
  auto* child = new cl::TLabel(owner);
  child->SetParent(parent);
  cl::Free(parent);
  EXPECT_EQ(owner->ComponentCount(), 0);
  cl::Free(owner);
}

struct FrameCase {
  cl::TBorderStyle Style;
  bool Ctl3D;
  int ClientWidth, ClientHeight;
};

class PanelFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PanelFrameTest, ABorderedPanelsClientAreaLosesItsFrame) {
  TPanel panel(nullptr);  // 185 x 41
  panel.SetBorderStyle(GetParam().Style);
  panel.SetCtl3D(GetParam().Ctl3D);
  EXPECT_EQ(panel.Width(), 185);
  EXPECT_EQ(panel.ClientWidth(), GetParam().ClientWidth);
  EXPECT_EQ(panel.ClientHeight(), GetParam().ClientHeight);
}

INSTANTIATE_TEST_SUITE_P(Frames, PanelFrameTest,
                         ::testing::Values(FrameCase{cl::bsNone, true, 185, 41},
                                           FrameCase{cl::bsSingle, true, 181, 37},
                                           FrameCase{cl::bsSingle, false, 183, 39},
                                           FrameCase{cl::bsNone, false, 185, 41}));

// A stored form may give any 32-bit size: the frame is taken off without
// wrapping round, and a size below the frame leaves an empty client area.
TEST(PanelFrameLimitsTest, TheMostNegativeSizeLeavesAnEmptyClientArea) {
  TPanel panel(nullptr);
  panel.SetBorderStyle(cl::bsSingle);
  panel.SetBounds(0, 0, INT_MIN, INT_MIN + 1);
  EXPECT_EQ(panel.ClientWidth(), 0);
  EXPECT_EQ(panel.ClientHeight(), 0);
  panel.SetBounds(0, 0, INT_MAX, 3);
  EXPECT_EQ(panel.ClientWidth(), INT_MAX - 4);
  EXPECT_EQ(panel.ClientHeight(), 0);
}

// The far sides of a control's rectangle stop at the ends of the int range
// instead of wrapping round, on either side, and are exact up to them.
TEST(BoundsRectLimitsTest, FarSidesStopAtTheEndsOfTheRange) {
  struct Case {
    int Left, Width, Right;
  };
  for (const Case& c : {Case{INT_MAX - 10, 10, INT_MAX}, Case{INT_MAX - 10, 11, INT_MAX},
                        Case{INT_MAX, INT_MAX, INT_MAX}, Case{INT_MIN + 10, -10, INT_MIN},
                        Case{INT_MIN + 10, -11, INT_MIN}, Case{INT_MIN, INT_MIN, INT_MIN},
                        Case{-5, 20, 15}, Case{INT_MAX, INT_MIN, -1}}) {
    TPanel panel(nullptr);
    panel.SetBounds(c.Left, c.Left, c.Width, c.Width);
    const cl::TRect r = panel.BoundsRect();
    EXPECT_EQ(r.Right, c.Right) << c.Left << " + " << c.Width;
    EXPECT_EQ(r.Bottom, c.Right) << c.Left << " + " << c.Width;
  }
}

TEST_F(ControlTest, AFormsClientAreaIsItsOuterSizeLessTheFrame) {
  cl::TForm* form = NewForm(435, 300);
  EXPECT_EQ(form->ClientWidth(), 427);
  EXPECT_EQ(form->ClientHeight(), 273);
  form->SetClientWidth(500);
  EXPECT_EQ(form->Width(), 508);
  EXPECT_EQ(form->ClientWidth(), 500);
  form->SetClientHeight(100);
  EXPECT_EQ(form->Height(), 127);
}

TEST_F(ControlTest, AClientAlignedChildFillsAndFollowsItsParentsClientArea) {
  cl::TForm* form = NewForm(435, 300);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetAlign(cl::alClient);
  EXPECT_EQ(panel->BoundsRect(), (cl::TRect{0, 0, 427, 273}));
  form->SetWidth(600);
  EXPECT_EQ(panel->Width(), 592);
  form->SetHeight(200);
  EXPECT_EQ(panel->Height(), 173);
  // Code that moves the child cannot take it out of its place.
  panel->SetLeft(30);
  EXPECT_EQ(panel->Left(), 0);

  // Inside a panel the bevels and border are taken off as well.
  auto* inner = new TPanel(form);
  inner->SetParent(panel);
  panel->SetBorderWidth(2);  // with the raised outer bevel of 1: 3 a side
  inner->SetAlign(cl::alClient);
  EXPECT_EQ(inner->BoundsRect(), (cl::TRect{3, 3, 592 - 3, 173 - 3}));
  panel->SetBevelOuter(cl::bvNone);
  EXPECT_EQ(inner->BoundsRect(), (cl::TRect{2, 2, 592 - 2, 173 - 2}));
}

// A parent aligns what its children have as Align now: one that became
// aligned after it arrived, one that came aligned from another parent, and
// none of those that left, stopped being aligned or were destroyed.
TEST_F(ControlTest, AParentAlignsTheChildrenThatAreAlignedAsTheyComeAndGo) {
  cl::TForm* form = NewForm(435, 300);
  auto* a = new TPanel(form);
  auto* b = new TPanel(form);
  a->SetParent(form);
  b->SetParent(form);
  a->SetBounds(0, 0, 200, 300);
  b->SetBounds(200, 0, 200, 300);
  auto* child = new cl::TBevel(form);
  child->SetParent(a);
  child->SetAlign(cl::alClient);
  EXPECT_EQ(child->BoundsRect(), (cl::TRect{1, 1, 199, 299}));
  // Aligned, it moves to the other parent, which aligns it; the first one
  // no longer does.
  child->SetParent(b);
  a->SetWidth(150);
  b->SetWidth(120);
  EXPECT_EQ(child->BoundsRect(), (cl::TRect{1, 1, 119, 299}));
  // No longer aligned, it keeps its bounds when the parent changes size.
  child->SetAlign(cl::alNone);
  b->SetWidth(100);
  EXPECT_EQ(child->BoundsRect(), (cl::TRect{1, 1, 119, 299}));
  // Another one aligned, then destroyed: the parent goes on aligning the
  // first one once it is aligned again.
  auto* doomed = new cl::TBevel(form);
  doomed->SetParent(b);
  doomed->SetAlign(cl::alTop);
  cl::Free(doomed);
  child->SetAlign(cl::alClient);
  b->SetWidth(90);
  EXPECT_EQ(child->BoundsRect(), (cl::TRect{1, 1, 89, 299}));
  child->SetParent(nullptr);
  cl::Free(child);
  b->SetWidth(80);
  EXPECT_EQ(a->Width(), 150);
}

TEST_F(ControlTest, EdgeAlignedChildrenTakeTheirStripsBeforeTheClientAlignedOneTakesTheRest) {
  TPanel parent(nullptr);
  parent.SetBevelOuter(cl::bvNone);
  parent.SetBounds(0, 0, 400, 300);
  struct Child {
    cl::TAlign Align;
    cl::TRect Expected;
  };
  // Created in an order unlike the passes: the client one first.
  const std::vector<Child> children{{cl::alClient, {60, 20, 330, 270}},
                                    {cl::alRight, {330, 20, 400, 270}},
                                    {cl::alTop, {0, 0, 400, 20}},
                                    {cl::alLeft, {0, 20, 60, 270}},
                                    {cl::alBottom, {0, 270, 400, 300}}};
  std::vector<TControl*> made;
  for (const Child& c : children) {
    auto* p = new TPanel(&parent);
    p->SetBounds(0, 0, 70, 20);
    if (c.Align == cl::alLeft)
      p->SetWidth(60);
    if (c.Align == cl::alBottom)
      p->SetHeight(30);
    p->SetParent(&parent);
    p->SetAlign(c.Align);
    made.push_back(p);
  }
  for (std::size_t i = 0; i < children.size(); ++i)
    EXPECT_EQ(made[i]->BoundsRect(), children[i].Expected) << i;
  // Hiding an edge child gives its strip to the client one.
  made[2]->Hide();
  EXPECT_EQ(made[0]->BoundsRect(), (cl::TRect{60, 0, 330, 270}));
}

TEST_F(ControlTest, AClientAlignedChildFollowsAFrameThatChangesWithTheLook) {
  TPanel panel(nullptr);
  panel.SetBevelOuter(cl::bvNone);
  panel.SetBorderStyle(cl::bsSingle);
  auto* child = new TPanel(&panel);
  child->SetParent(&panel);
  child->SetAlign(cl::alClient);
  EXPECT_EQ(child->Width(), 181);
  panel.SetCtl3D(false);
  EXPECT_EQ(panel.ClientWidth(), 183);
  EXPECT_EQ(child->Width(), 183);
  panel.SetBorderStyle(cl::bsNone);
  EXPECT_EQ(child->Width(), 185);
}

TEST_F(ControlTest, SimplePropertiesReadBackWhatWasWritten) {
  cl::TLabel label(nullptr);
  label.SetCaption("Label");
  label.SetVisible(false);
  label.SetEnabled(false);
  label.SetCursor(cl::crDrag);
  label.SetHint("A hint");
  label.SetShowHint(true);
  label.SetColor(cl::clRed);
  EXPECT_EQ(label.Caption(), "Label");
  EXPECT_FALSE(label.Visible());
  EXPECT_FALSE(label.Enabled());
  EXPECT_EQ(label.Cursor(), -12);
  EXPECT_EQ(label.Hint(), "A hint");
  EXPECT_TRUE(label.ShowHint());
  EXPECT_EQ(label.Color(), cl::clRed);
  label.Show();
  EXPECT_TRUE(label.Visible());
}

TEST_F(ControlTest, VisibilityOfAParentHidesItsChildren) {
  TPanel parent(nullptr);
  auto* child = new cl::TLabel(&parent);
  child->SetParent(&parent);
  EXPECT_TRUE(child->IsShowing());
  parent.Hide();
  EXPECT_TRUE(child->Visible());
  EXPECT_FALSE(child->IsShowing());
}

TEST_F(ControlTest, ChildrenFollowTheirParentsFontWhileParentFontIsOn) {
  TPanel parent(nullptr);
  parent.Font()->SetHeight(-20);
  auto* label = new cl::TLabel(&parent);
  auto* button = new cl::TButton(&parent);
  label->SetParent(&parent);
  button->SetParent(&parent);
  EXPECT_EQ(label->Font()->Height(), -20);  // taken when the parent is set
  EXPECT_TRUE(label->ParentFont());

  // A later change of the parent's font reaches the children that follow it,
  // and their own children.
  auto* inner = new TPanel(&parent);
  inner->SetParent(&parent);
  auto* deep = new cl::TLabel(&parent);
  deep->SetParent(inner);
  parent.Font()->SetName("Arial");
  EXPECT_EQ(label->Font()->Name(), "Arial");
  EXPECT_EQ(button->Font()->Name(), "Arial");
  EXPECT_EQ(deep->Font()->Name(), "Arial");
  EXPECT_TRUE(label->ParentFont());

  // A child's own change stops the following; switching it on again takes
  // the parent's font back.
  button->Font()->SetHeight(-8);
  EXPECT_FALSE(button->ParentFont());
  parent.Font()->SetHeight(-16);
  EXPECT_EQ(button->Font()->Height(), -8);
  EXPECT_EQ(label->Font()->Height(), -16);
  button->SetParentFont(true);
  EXPECT_EQ(button->Font()->Height(), -16);
}

// A label that counts the changes of the font it shows.
class TFontWatchingLabel : public cl::TLabel {
 public:
  using cl::TLabel::TLabel;
  int FontChanges = 0;

 protected:
  void FontChanged() override {
    ++FontChanges;
    cl::TLabel::FontChanged();
  }
};

// A child that follows its parent and was never asked for its Font() holds
// no copy of it: it must still show the font of the nearest ancestor that
// has one, and be told of every change of it, and of nothing else. The
// headless backend measures a character as half the font's height, so the
// auto-sized label's width shows the font it measured with.
TEST_F(ControlTest, AChildWithoutAFontOfItsOwnShowsItsParentsAndIsToldOfEachChange) {
  TPanel parent(nullptr);
  parent.Font()->SetHeight(-20);
  auto* inner = new TPanel(&parent);
  inner->SetParent(&parent);
  auto* label = new TFontWatchingLabel(&parent);
  label->SetCaption("abcd");
  label->SetParent(inner);
  EXPECT_EQ(label->FontChanges, 1);  // a new control's font before, the parent's now
  EXPECT_EQ(label->Width(), 40);
  EXPECT_EQ(label->EffectiveFont().Height(), -20);

  parent.SetColor(cl::clRed);
  parent.SetShowHint(true);
  EXPECT_EQ(label->FontChanges, 1);

  parent.Font()->SetHeight(-30);
  EXPECT_EQ(label->FontChanges, 2);
  EXPECT_EQ(label->Width(), 60);

  // The inner panel gets a font of its own; its parent's later changes no
  // longer reach the label, and moving the label back to the outer panel
  // is a change of the font it shows.
  inner->Font()->SetHeight(-10);
  EXPECT_FALSE(inner->ParentFont());
  EXPECT_EQ(label->FontChanges, 3);
  EXPECT_EQ(label->Width(), 20);
  parent.Font()->SetName("Arial");
  EXPECT_EQ(label->FontChanges, 3);
  label->SetParent(&parent);
  EXPECT_EQ(label->FontChanges, 4);
  EXPECT_EQ(label->Width(), 60);
  auto* twin = new TPanel(&parent);
  twin->SetParent(&parent);
  label->SetParent(twin);  // the same font on the other side
  EXPECT_EQ(label->FontChanges, 4);

  // Asking for the font gives the parent's values and changes nothing:
  // the label still follows until its own code changes that font.
  cl::TFont* font = label->Font();
  EXPECT_EQ(font->Height(), -30);
  EXPECT_EQ(font->Name(), "Arial");
  EXPECT_TRUE(label->ParentFont());
  EXPECT_EQ(label->FontChanges, 4);
  parent.Font()->SetHeight(-12);
  EXPECT_EQ(font->Height(), -12);
  EXPECT_EQ(label->FontChanges, 5);
  font->SetHeight(-8);
  EXPECT_FALSE(label->ParentFont());
  parent.Font()->SetHeight(-14);
  EXPECT_EQ(label->Font()->Height(), -8);
}

// A child that stops following, by leaving its parent or by ParentFont,
// keeps the font it showed rather than falling back to a new font's.
TEST_F(ControlTest, AChildThatStopsFollowingKeepsTheFontItShowed) {
  TPanel parent(nullptr);
  parent.Font()->SetHeight(-20);
  auto* leaving = new TFontWatchingLabel(&parent);
  auto* switching = new TFontWatchingLabel(&parent);
  for (TFontWatchingLabel* c : {leaving, switching})
    c->SetParent(&parent);
  leaving->SetParent(nullptr);
  switching->SetParentFont(false);
  parent.Font()->SetHeight(-30);
  for (TFontWatchingLabel* c : {leaving, switching}) {
    EXPECT_EQ(c->EffectiveFont().Height(), -20);
    EXPECT_EQ(c->FontChanges, 1);
  }
  EXPECT_TRUE(leaving->ParentFont());
  EXPECT_FALSE(switching->ParentFont());
}

// Painting, measuring and writing a form read the fonts its children show
// without making one for each child that follows; the stream holds no Font
// for those, as ever, and the own font of one that does not.
TEST_F(ControlTest, PaintingAndWritingMakeNoFontForChildrenThatFollow) {
  cl::TForm* form = NewForm();
  form->SetName("Form1");
  auto* panel = new TPanel(form);
  panel->SetName("Panel1");
  panel->SetParent(form);
  auto* label = new cl::TLabel(form);
  label->SetName("Label1");
  label->SetCaption("&Name");
  label->SetParent(panel);
  auto* button = new cl::TButton(form);
  button->SetName("Button1");
  button->SetCaption("OK");
  button->SetParent(panel);
  auto* own = new cl::TButton(form);
  own->SetName("Button2");
  own->SetParent(form);
  own->Font()->SetHeight(-14);
  form->Show();
  form->PaintPending();
  const std::vector<std::uint8_t> written = cl::WriteComponent(*form);
  const std::string text = cl::ObjectBinaryToText(written.data(), written.size());

  for (const TControl* c : std::vector<const TControl*>{panel, label, button})
    EXPECT_EQ(&c->EffectiveFont(), &form->EffectiveFont()) << c->Name();
  std::size_t fonts = 0;
  for (std::size_t at = text.find("Font.Height"); at != std::string::npos;
       at = text.find("Font.Height", at + 1))
    ++fonts;
  EXPECT_EQ(fonts, 2u) << text;  // the form's and Button2's
  EXPECT_NE(text.find("Font.Height = -14"), std::string::npos) << text;
}

TEST_F(ControlTest, ChildrenFollowTheirParentsColourAndHintSwitch) {
  TPanel parent(nullptr);
  auto* label = new cl::TLabel(&parent);  // ParentColor on by default
  auto* panel = new TPanel(&parent);      // ParentColor off by default
  label->SetParent(&parent);
  panel->SetParent(&parent);
  parent.SetColor(cl::clRed);
  EXPECT_EQ(label->Color(), cl::clRed);
  EXPECT_EQ(panel->Color(), cl::clBtnFace);
  label->SetColor(cl::clBlue);
  EXPECT_FALSE(label->ParentColor());
  parent.SetColor(cl::clGreen);
  EXPECT_EQ(label->Color(), cl::clBlue);

  parent.SetShowHint(true);
  EXPECT_TRUE(panel->ShowHint());
  EXPECT_TRUE(label->ShowHint());
  panel->SetShowHint(false);
  EXPECT_FALSE(panel->ParentShowHint());
  parent.SetShowHint(false);
  parent.SetShowHint(true);
  EXPECT_FALSE(panel->ShowHint());
}

TEST_F(ControlTest, WindowedChildrenFollowTheirParentsThreeDimensionalLook) {
  TPanel parent(nullptr);
  auto* bordered = new TPanel(&parent);
  bordered->SetBorderStyle(cl::bsSingle);
  bordered->SetParent(&parent);
  auto* deep = new TPanel(&parent);
  deep->SetParent(bordered);
  parent.SetCtl3D(false);
  EXPECT_FALSE(bordered->Ctl3D());
  EXPECT_TRUE(bordered->ParentCtl3D());
  EXPECT_FALSE(deep->Ctl3D());
  EXPECT_EQ(bordered->ClientWidth(), 183);  // the flat frame is 1 a side

  // A panel given a parent takes the parent's look at once.
  TPanel flat(nullptr);
  flat.SetCtl3D(false);
  auto* arriving = new TPanel(&flat);
  arriving->SetParent(&flat);
  EXPECT_FALSE(arriving->Ctl3D());
  // Its own choice stops the following; switching it on takes the parent's.
  arriving->SetCtl3D(true);
  EXPECT_FALSE(arriving->ParentCtl3D());
  flat.SetCtl3D(true);
  flat.SetCtl3D(false);
  EXPECT_TRUE(arriving->Ctl3D());
  arriving->SetParentCtl3D(true);
  EXPECT_FALSE(arriving->Ctl3D());
}

// A control that records its mouse events.
struct MouseLog {
  std::vector<std::string> Lines;
  void Attach(TControl& c) {
    c.SetOnMouseDown(cltest::On<cl::TMouseEvent>(
        [this](cl::TObject*, cl::TMouseButton b, cl::TShiftState s, int x, int y) {
          Lines.push_back("down " + std::to_string(b) + " " + std::to_string(s.Mask()) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        }));
    c.SetOnMouseUp(cltest::On<cl::TMouseEvent>(
        [this](cl::TObject*, cl::TMouseButton b, cl::TShiftState, int x, int y) {
          Lines.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," +
                          std::to_string(y));
        }));
    c.SetOnMouseMove(
        cltest::On<cl::TMouseMoveEvent>([this](cl::TObject*, cl::TShiftState, int x, int y) {
          Lines.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        }));
    c.SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { Lines.push_back("click"); }));
  }
};

TEST_F(ControlTest, MouseMessagesRaiseMouseEventsAndAReleaseInsideClicks) {
  cl::TBevel bevel(nullptr);  // 50 x 50
  MouseLog log;
  log.Attach(bevel);
  auto point = [](int x, int y) {
    return cl::MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
  };
  const auto shift = cl::TShiftState{cl::TShiftFlag::Shift}.Mask();
  bevel.Perform(cl::WM_LBUTTONDOWN, shift, point(5, 6));
  bevel.Perform(cl::WM_MOUSEMOVE, 0, point(-3, 60));
  bevel.Perform(cl::WM_LBUTTONUP, 0, point(49, 49));
  bevel.Perform(cl::WM_RBUTTONDOWN, 0, point(1, 1));
  bevel.Perform(cl::WM_RBUTTONUP, 0, point(1, 1));
  // Released outside: no click.
  bevel.Perform(cl::WM_LBUTTONDOWN, 0, point(5, 6));
  bevel.Perform(cl::WM_LBUTTONUP, 0, point(50, 10));
  // A release without a press over the control is no click either.
  bevel.Perform(cl::WM_LBUTTONUP, 0, point(5, 5));
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"down 0 1 5,6", "move -3,60", "up 0 49,49",
                                                 "click", "down 1 0 1,1", "up 1 1,1",
                                                 "down 0 0 5,6", "up 0 50,10", "up 0 5,5"}));
}

// A handler may replace its own event while it runs (a one-shot OnClick,
// say): the running closure stays whole until it returns.
TEST_F(ControlTest, AHandlerThatReplacesItsOwnEventRunsToItsEnd) {
  cl::TBevel bevel(nullptr);
  std::vector<std::string> log;
  const std::string first = "the first click, told after the event was replaced";
  bevel.SetOnClick(cltest::On<cl::TNotifyEvent>([&log, &bevel, first](cl::TObject*) {
    bevel.SetOnClick(cltest::On<cl::TNotifyEvent>([&log](cl::TObject*) { log.push_back("next"); }));
    log.push_back(first);
  }));
  bevel.Click();
  bevel.Click();
  EXPECT_EQ(log, (std::vector<std::string>{first, "next"}));
}

// A control class that handles a message of its own by number.
class TAnswering : public cl::TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  static constexpr std::uint32_t CM_ASK = cl::CM_BASE + 100;
  void Dispatch(cl::TMessage& message) override {
    switch (message.Msg) {
      case CM_ASK:
        message.Result = static_cast<std::intptr_t>(message.WParam) + message.LParam;
        return;
      default:
        TGraphicControl::Dispatch(message);
    }
  }
};

TEST_F(ControlTest, PerformDeliversAMessageAndGivesItsResult) {
  TAnswering control(nullptr);
  EXPECT_EQ(control.Perform(TAnswering::CM_ASK, 40, 2), 42);
  EXPECT_EQ(control.Perform(cl::CM_BASE + 101, 40, 2), 0);  // nobody handles it
  bool clicked = false;
  control.SetBounds(0, 0, 10, 10);
  control.SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { clicked = true; }));
  control.Perform(cl::WM_LBUTTONDOWN, 0, cl::MakeLParam(1, 1));
  control.Perform(cl::WM_LBUTTONUP, 0, cl::MakeLParam(1, 1));
  EXPECT_TRUE(clicked);  // the inherited handling still runs
}

}  // namespace
