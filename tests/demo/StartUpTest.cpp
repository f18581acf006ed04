// The program's start: what FormCreate builds, what the window shows from its
// first size message on, the order in which the aligning panel hears of its
// window and its children, and the program's icon.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DemoFixture.h"
#include "classlib/Icon.h"
#include "classlib/Resources.h"

namespace demotest {
namespace {

using StartUpTest = DemoTest;

TEST_F(StartUpTest, FormCreateBuildsThePanelWithItsFourChildren) {
  CreateMainForm();
  ASSERT_NE(Form1, nullptr);
  TAligningPanel* panel = Form1->AligningPanel();
  ASSERT_NE(panel, nullptr);

  // Owner and parent of each of the five components.
  EXPECT_EQ(panel->Owner(), Form1);
  EXPECT_EQ(panel->Parent(), Form1);
  ASSERT_EQ(Form1->ComponentCount(), 1);
  for (cl::TControl* c : std::vector<cl::TControl*>{Form1->Button(), Form1->Bevel(), Form1->Panel(),
                                                    Form1->Label()}) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Owner(), panel);
    EXPECT_EQ(c->Parent(), panel);
    EXPECT_TRUE(c->Name().empty());
  }

  // The panel's configuration, as FormCreate wrote it.
  EXPECT_EQ(panel->Align(), cl::alClient);
  EXPECT_EQ(panel->MinWidth(), 420);
  EXPECT_EQ(panel->MinHeight(), 260);
  EXPECT_TRUE(panel->SizePanelsBevels());
  EXPECT_TRUE(panel->GlueLabels());
  EXPECT_TRUE(panel->MoveHorizontaly());
  EXPECT_TRUE(panel->MoveVerticaly());

  // Non-windowed children first, each group in the order it joined.
  ASSERT_EQ(panel->ControlCount(), 4);
  EXPECT_EQ(panel->Controls(0), Form1->Bevel());
  EXPECT_EQ(panel->Controls(1), Form1->Label());
  EXPECT_EQ(panel->Controls(2), Form1->Button());
  EXPECT_EQ(panel->Controls(3), Form1->Panel());

  // The caption was built from the button's own position before any window
  // could move it, and the Tag keeps the window's width from the definition.
  EXPECT_EQ(Form1->Button()->Caption(), "left=100,top=50");
  EXPECT_EQ(Form1->Button()->Tag(), 435);
  EXPECT_EQ(Form1->Label()->Caption(), "Label");
  EXPECT_EQ(Form1->Label()->FocusControl(), Form1->Panel());
  EXPECT_TRUE(Form1->Label()->AutoSize());
  EXPECT_EQ(Form1->Panel()->Caption(), "");

  // The window from the definition on the headless frame (4, 23, 4, 4): the
  // panel fills the 427 by 273 client area, and the children stand where
  // FormCreate put them, with their default sizes; the label is 5 characters
  // of 6 pixels, one 13-pixel line of the 11-pixel font.
  EXPECT_EQ(Form1->Left(), 193);
  EXPECT_EQ(Form1->Top(), 109);
  EXPECT_EQ(Form1->Width(), 435);
  EXPECT_EQ(Form1->Height(), 300);
  EXPECT_EQ(BoundsText(*panel), "0,0 427x273");
  EXPECT_EQ(LayoutOf(*Form1),
            "bevel 10,10 50x50 | label 10,90 30x13 | button 100,50 100x25 | panel 10,110 185x41");
}

TEST_F(StartUpTest, ThePanelIsActiveWithTheChildrenCapturedAtItsFirstSizeMessage) {
  CreateMainForm();
  TAligningPanel* panel = Form1->AligningPanel();
  ASSERT_NE(panel, nullptr);

  // Had a parent-notify message come before the first size message, with no
  // records yet for four children, it would have switched the panel off.
  EXPECT_TRUE(panel->AligningActive());
  EXPECT_FALSE(panel->FirstSize());
  EXPECT_EQ(panel->PrevWidth(), 427);
  EXPECT_EQ(panel->PrevHeight(), 273);
  ASSERT_EQ(panel->GeometryCount(), 4);
  ASSERT_NE(panel->Geometry(), nullptr);

  // Left, Top, Width, Height per child, scaled by 1 at the first message.
  // Only panels and bevels have their size captured; the label's last two
  // fields are its offsets from the inner panel, 0 across (stored as the
  // zero that means "measure again") and 20 down.
  const TChildGeometry* g = panel->Geometry();
  EXPECT_EQ(RecordText(g[0]), "10 10 50 50");    // bevel
  EXPECT_EQ(RecordText(g[1]), "10 90 0 20");     // label
  EXPECT_EQ(RecordText(g[2]), "100 50 0 0");     // button
  EXPECT_EQ(RecordText(g[3]), "10 110 185 41");  // inner panel
  EXPECT_EQ(g[1].Width, Float48::Zero());
  EXPECT_EQ(g[2].Width, Float48::Zero());
  EXPECT_EQ(g[2].Height, Float48::Zero());
}

TEST_F(StartUpTest, TheCaptionShowsThePanelSizeBeforeTheWindowIsEverShown) {
  CreateMainForm();
  // The native window was made with the definition's caption, and the first
  // size message replaced it while the window was still hidden.
  EXPECT_EQ(Headless().TitlesSeen().size(), 1u);
  EXPECT_FALSE(MainWindow().Visible);
  EXPECT_EQ(Title(), PanelCaption(427, 273));
  EXPECT_EQ(Form1->Caption(), PanelCaption(427, 273));
  EXPECT_EQ(Title(), "Panel:(Width=427 ; Height=273) ");
  EXPECT_EQ(MainWindow().Desc.ClientWidth, 427);
  EXPECT_EQ(MainWindow().Desc.ClientHeight, 273);

  // Run shows it; with no input it returns at once.
  cl::Application->Run();
  EXPECT_TRUE(MainWindow().Visible);
  EXPECT_EQ(Title(), "Panel:(Width=427 ; Height=273) ");
  EXPECT_TRUE(Form1->AligningPanel()->AligningActive());
  EXPECT_EQ(Form1->AligningPanel()->GeometryCount(), 4);
  EXPECT_GT(MainWindow().Presents, 0);
}

TEST_F(StartUpTest, TheProgramIconIsTheApplicationsAndTheWindowsIcon) {
  const cl::TResource* r = cl::FindResource(cl::TResourceType::Icon, "MAINICON");
  ASSERT_NE(r, nullptr);
  // One image, 32 by 32, in 16 colours (4 bits a pixel), as the file's
  // directory entry says.
  ASSERT_GE(r->Size, 22u);
  EXPECT_EQ(r->Data[4] | (r->Data[5] << 8), 1);
  EXPECT_EQ(r->Data[6], 32);
  EXPECT_EQ(r->Data[7], 32);
  EXPECT_EQ(r->Data[8], 16);
  EXPECT_EQ(r->Data[12] | (r->Data[13] << 8), 4);

  const cl::TIconImage& icon = cl::Application->Icon();
  EXPECT_EQ(icon.Width, 32);
  EXPECT_EQ(icon.Height, 32);
  EXPECT_EQ(icon.Pixels.size(), 32u * 32u);
  EXPECT_EQ(icon.Pixels, cl::DecodeIcon(r->Data, r->Size).Pixels);

  CreateMainForm();
  EXPECT_EQ(MainWindow().Icon.Width, 32);
  EXPECT_EQ(MainWindow().Icon.Height, 32);
  EXPECT_EQ(MainWindow().Icon.Pixels, icon.Pixels);
}

// The order of messages cannot be watched on the panel that FormCreate makes,
// so this form repeats FormCreate's steps with a panel that writes down each
// size and parent-notify message as it arrives.
class TRecordingPanel : public TAligningPanel {
 public:
  struct TEntry {
    std::uint32_t Msg;
    std::uint16_t Event;  // what a parent-notify reports (low word of WParam)
    int Children;         // the child count when the message arrived
    bool ActiveAfter;     // whether the panel was still aligning afterwards
  };

  using TAligningPanel::TAligningPanel;

  void Dispatch(cl::TMessage& message) override {
    if (message.Msg != cl::WM_SIZE && message.Msg != cl::WM_PARENTNOTIFY) {
      TAligningPanel::Dispatch(message);
      return;
    }
    TEntry e{message.Msg, cl::LoWord(message.WParam), ControlCount(), false};
    TAligningPanel::Dispatch(message);
    e.ActiveAfter = AligningActive();
    Log.push_back(e);
  }

  std::vector<TEntry> Log;
};

class TOrderForm : public cl::TForm {
 public:
  explicit TOrderForm(cl::TComponent* owner) : cl::TForm(owner) {
    SetBounds(193, 109, 435, 300);
    SetCaption("Form1");
  }

  TRecordingPanel* Aligning = nullptr;

 protected:
  void DoCreate() override {
    Aligning = new TRecordingPanel(this);
    Aligning->SetParent(this);
    Aligning->SetAlign(cl::alClient);
    Aligning->SetMinHeight(260);
    Aligning->SetMinWidth(420);
    Aligning->SetSizePanelsBevels(true);
    Aligning->SetGlueLabels(true);
    Aligning->SetAligningActive(true);

    auto* button = new cl::TButton(Aligning);
    button->SetParent(Aligning);
    button->SetLeft(100);
    button->SetWidth(100);
    button->SetTop(50);
    auto* bevel = new cl::TBevel(Aligning);
    bevel->SetParent(Aligning);
    bevel->SetLeft(10);
    bevel->SetTop(10);
    auto* inner = new cl::TPanel(Aligning);
    inner->SetParent(Aligning);
    inner->SetTop(110);
    inner->SetLeft(10);
    auto* label = new cl::TLabel(Aligning);
    label->SetParent(Aligning);
    label->SetLeft(10);
    label->SetTop(90);
    label->SetCaption("Label");
    label->SetFocusControl(inner);
  }
};

TEST_F(StartUpTest, TheFirstSizeMessageFindsFourChildrenAndComesBeforeAnyParentNotify) {
  TOrderForm* form = nullptr;
  cl::Application->CreateForm(form);
  ASSERT_NE(form->Aligning, nullptr);
  const std::vector<TRecordingPanel::TEntry>& log = form->Aligning->Log;

  // Nothing reaches the panel before it has a window of its own.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].Msg, cl::WM_SIZE);
  EXPECT_EQ(log[0].Children, 4);
  EXPECT_TRUE(log[0].ActiveAfter);

  // The two windowed children announce their windows afterwards; each finds
  // the records it matches and leaves the panel on.
  int created = 0;
  for (std::size_t i = 1; i < log.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    EXPECT_EQ(log[i].Children, 4);
    EXPECT_TRUE(log[i].ActiveAfter);
    if (log[i].Msg == cl::WM_PARENTNOTIFY && log[i].Event == cl::WM_CREATE)
      ++created;
  }
  EXPECT_EQ(created, 2);
  EXPECT_TRUE(form->Aligning->AligningActive());
  EXPECT_EQ(form->Aligning->GeometryCount(), 4);
  EXPECT_FALSE(form->Aligning->FirstSize());
}

}  // namespace
}  // namespace demotest
