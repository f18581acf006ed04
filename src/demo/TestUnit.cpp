#include "demo/TestUnit.h"

#include "controls/StandardControls.h"

using namespace cl;
using alpanel::TAligningPanel;

TForm1* Form1 = nullptr;

const TClassInfo& TForm1::StaticClassInfo() {
  static const TClassInfo* info = TClassBuilder<TForm1>("TForm1", &TForm::StaticClassInfo())
                                      .Method("FormCreate", &TForm1::FormCreate)
                                      .Method("FormDestroy", &TForm1::FormDestroy)
                                      .Method("Button1Click", &TForm1::Button1Click)
                                      .Method("FormResize", &TForm1::FormResize)
                                      .Build();
  return *info;
}

void RegisterTestUnitClasses() {
  RegisterStandardClasses();
  RegisterClass(TAligningPanel::StaticClassInfo());
  RegisterClass(TForm1::StaticClassInfo());
}

namespace {

std::string PositionText(const TControl& c) {
  return "left=" + IntToStr(c.Left()) + ",top=" + IntToStr(c.Top());
}

}  // namespace

void TForm1::FormCreate(TObject*) {
  FAligningPanel = new TAligningPanel(Form1);
  FAligningPanel->SetParent(Form1);
  FAligningPanel->SetAlign(alClient);
  FAligningPanel->SetMinHeight(260);
  FAligningPanel->SetMinWidth(420);
  // The two flags go first: while aligning is on, the panel refuses them.
  FAligningPanel->SetSizePanelsBevels(true);
  FAligningPanel->SetGlueLabels(true);
  FAligningPanel->SetAligningActive(true);

  FButton = new TButton(FAligningPanel);
  FButton->SetParent(FAligningPanel);
  FButton->SetLeft(100);
  FButton->SetWidth(100);
  FButton->SetTop(50);
  FButton->SetTag(Form1->Width());
  FButton->SetOnClick(TNotifyEvent(this, &TForm1::Button1Click));

  FBevel = new TBevel(FAligningPanel);
  FBevel->SetParent(FAligningPanel);
  FBevel->SetLeft(10);
  FBevel->SetTop(10);

  FPanel = new TPanel(FAligningPanel);
  FPanel->SetParent(FAligningPanel);
  FPanel->SetTop(110);
  FPanel->SetLeft(10);

  FLabel = new TLabel(FAligningPanel);
  FLabel->SetParent(FAligningPanel);
  FLabel->SetLeft(10);
  FLabel->SetTop(90);
  FLabel->SetCaption("Label");
  FLabel->SetFocusControl(FPanel);
  // The places above are the design's, in pixels of the density the stored
  // definition was laid out at. On a denser screen the window was scaled
  // as it was read, and the panel follows by the same factor and rule: its
  // children, and its minimum size with them, before the first size
  // message captures where they stand.
  FAligningPanel->ScaleBy(Form1->PixelsPerInch(), Form1->DesignPixelsPerInch());
  // The caption tells where the button stands on the screen.
  FButton->SetCaption(PositionText(*FButton));
  // The panel's children are not the window's own, so it asks to hear of
  // their destruction instead of keeping references that could dangle.
  for (TComponent* c : {static_cast<TComponent*>(FButton), static_cast<TComponent*>(FBevel),
                        static_cast<TComponent*>(FPanel), static_cast<TComponent*>(FLabel)})
    c->FreeNotification(this);
}

void TForm1::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  if (operation != TOperation::opRemove)
    return;
  if (component == FAligningPanel)
    FAligningPanel = nullptr;
  else if (component == FButton)
    FButton = nullptr;
  else if (component == FBevel)
    FBevel = nullptr;
  else if (component == FPanel)
    FPanel = nullptr;
  else if (component == FLabel)
    FLabel = nullptr;
}

void TForm1::FormResize(TObject*) {
  // Without the panel (FormCreate failed before making it, or it is gone)
  // the caption keeps what it shows; nothing touches a panel that does not
  // exist.
  if (FAligningPanel == nullptr)
    return;
  Form1->SetCaption("Panel:(Width=" + IntToStr(FAligningPanel->Width()) +
                    " ; Height=" + IntToStr(FAligningPanel->Height()) + ") ");
}

void TForm1::Button1Click(TObject*) {
  Form1->SetWidth(static_cast<int>(FButton->Tag()));
  FButton->SetCaption(PositionText(*FButton));
}

void TForm1::FormDestroy(TObject*) {
  Free(FButton);
  // The panel takes the bevel, the inner panel and the label with it.
  Free(FAligningPanel);
}
