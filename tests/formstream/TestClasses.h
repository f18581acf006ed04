// Small classes for the stored-form tests: one published property of every
// kind, a nested persistent two levels deep, a component reference, events,
// and a root with published methods. They stand apart from the library's
// real controls so that the tests pin down the reader and the writer only.
#pragma once

#include <string>
#include <vector>

#include "classlib/Idents.h"
#include "classlib/WinControl.h"

namespace streamtest {

using namespace cl;

enum TShade { shNone, shLight, shDark };
enum TOption { opFirst, opSecond, opThird };
using TOptions = TSet<TOption>;

extern const TEnumInfo ShadeInfo;
extern const TEnumInfo OptionInfo;

// The order of Loaded() calls across all test components, by name.
std::vector<std::string>& LoadedLog();

class TTestInner : public TPersistent {
  CL_CLASS(TTestInner)
 public:
  int Depth() const { return FDepth; }
  void SetDepth(int value) { FDepth = value; }

 private:
  int FDepth = 1;
};

// A nested persistent, as a font is to a control.
class TTestStyle : public TPersistent {
  CL_CLASS(TTestStyle)
 public:
  TTestStyle() = default;
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  const std::string& Face() const { return FFace; }
  void SetFace(const std::string& value) { FFace = value; }
  TOptions Options() const { return FOptions; }
  void SetOptions(TOptions value) { FOptions = value; }
  TTestInner* Inner() const { return const_cast<TTestInner*>(&FInner); }

 private:
  TColor FColor = clWindowText;
  std::string FFace;
  TOptions FOptions;
  TTestInner FInner;
};

// A container control with one published property of every kind.
class TTestPanel : public TWinControl {
  CL_CLASS(TTestPanel)
 public:
  explicit TTestPanel(TComponent* owner) : TWinControl(owner) {}

  int Count() const { return FCount; }
  void SetCount(int value) { FCount = value; }
  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  TShade Shade() const { return FShade; }
  void SetShade(TShade value) { FShade = value; }
  TOptions Options() const { return FOptions; }
  void SetOptions(TOptions value) { FOptions = value; }
  const std::string& Note() const { return FNote; }
  void SetNote(const std::string& value) { FNote = value; }
  TTestStyle* Style() const { return const_cast<TTestStyle*>(&FStyle); }
  TComponent* Buddy() const { return FBuddy; }
  void SetBuddy(TComponent* value);
  const TNotifyEvent& OnPing() const { return FOnPing; }
  void SetOnPing(TNotifyEvent e) { FOnPing = std::move(e); }
  int Secret() const { return FSecret; }
  void SetSecret(int value) { FSecret = value; }

  // Whether the component was loading when its Loaded() ran.
  bool WasLoadingInLoaded() const { return FWasLoadingInLoaded; }
  void Loaded() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  int FCount = 0;
  bool FActive = false;
  TShade FShade = shNone;
  TOptions FOptions;
  std::string FNote;
  TTestStyle FStyle;
  TComponent* FBuddy = nullptr;
  TNotifyEvent FOnPing;
  int FSecret = 0;
  bool FWasLoadingInLoaded = false;
};

// A control that cannot hold other controls.
class TTestLeaf : public TGraphicControl {
  CL_CLASS(TTestLeaf)
 public:
  explicit TTestLeaf(TComponent* owner) : TGraphicControl(owner) {}
  void Loaded() override;
};

// A component that is not a control.
class TTestThing : public TComponent {
  CL_CLASS(TTestThing)
 public:
  explicit TTestThing(TComponent* owner) : TComponent(owner) {}
  int Value() const { return FValue; }
  void SetValue(int value) { FValue = value; }
  void Loaded() override;

 private:
  int FValue = 0;
};

// A class in the registry that cannot be created by name.
class TTestAbstract : public TComponent {
  CL_CLASS(TTestAbstract)
 public:
  TTestAbstract(TComponent* owner, int) : TComponent(owner) {}
};

// The root of the test forms; its published methods are what events bind to.
class TTestRoot : public TTestPanel {
  CL_CLASS(TTestRoot)
 public:
  explicit TTestRoot(TComponent* owner = nullptr) : TTestPanel(owner) {}
  void Ping(TObject* sender);
  void Pong(TObject* sender);
  void Press(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  int Pings = 0;
  int Pongs = 0;
  TObject* LastSender = nullptr;
};

// Registers the classes above (idempotent).
void RegisterTestClasses();

}  // namespace streamtest
