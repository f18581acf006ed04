// The main window: it builds, in code, one aligning panel that fills its
// client area with four children in it (a button, a bevel, a panel and a
// label glued to that panel), shows the panel's size in its caption after
// every resize, and lets the button put the window back to the width it had
// when it was made.
#pragma once

#include "alpanel/AlPanel.h"
#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"

class TForm1 : public cl::TForm {
  CL_CLASS(TForm1)
 public:
  explicit TForm1(cl::TComponent* owner) : cl::TForm(owner) {}

  // The four handlers; the stored form definition binds the first, second
  // and fourth by name, FormCreate binds Button1Click in code.
  void FormCreate(cl::TObject* Sender);
  void FormDestroy(cl::TObject* Sender);
  void Button1Click(cl::TObject* Sender);
  void FormResize(cl::TObject* Sender);

  // The components FormCreate made, for tests; each reads null once it is
  // destroyed. The window owns the panel, and the panel the other four.
  alpanel::TAligningPanel* AligningPanel() const { return FAligningPanel; }
  cl::TButton* Button() const { return FButton; }
  cl::TBevel* Bevel() const { return FBevel; }
  cl::TPanel* Panel() const { return FPanel; }
  cl::TLabel* Label() const { return FLabel; }

 protected:
  // Forgets each of the five components as it goes: the window hears of the
  // panel as its owner, and of the other four because it asked.
  void Notification(cl::TComponent* component, cl::TOperation operation) override;

 private:
  alpanel::TAligningPanel* FAligningPanel = nullptr;
  cl::TButton* FButton = nullptr;
  cl::TBevel* FBevel = nullptr;
  cl::TPanel* FPanel = nullptr;
  cl::TLabel* FLabel = nullptr;
};

// The main window, set by the application's create-form step.
extern TForm1* Form1;

// Registers the classes a stored definition of this window may name.
void RegisterTestUnitClasses();
