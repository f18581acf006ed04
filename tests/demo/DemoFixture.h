// The fixture of the main window's tests: a fresh headless backend, a fresh
// application object and the program's classes registered for every test,
// and a user's hands on the window (resize, click, close) through the
// backend, so that every test sees the window as the program shows it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "alpanel/AlPanel.h"
#include "backend/Backend.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "demo/TestUnit.h"
#include "support/HeadlessScope.h"

namespace demotest {

using namespace alpanel;

// The window caption FormResize writes for a panel of that size.
inline std::string PanelCaption(int width, int height) {
  return "Panel:(Width=" + std::to_string(width) + " ; Height=" + std::to_string(height) + ") ";
}

// A control's bounds as "left,top widthxheight".
inline std::string BoundsText(const cl::TControl& c) {
  return std::to_string(c.Left()) + "," + std::to_string(c.Top()) + " " +
         std::to_string(c.Width()) + "x" + std::to_string(c.Height());
}

// Where the four children stand, in the panel's child order, as one line
// that a failing comparison prints whole.
inline std::string LayoutOf(const TForm1& form) {
  return "bevel " + BoundsText(*form.Bevel()) + " | label " + BoundsText(*form.Label()) +
         " | button " + BoundsText(*form.Button()) + " | panel " + BoundsText(*form.Panel());
}

// A record field as the integer it holds exactly, or its nearest integer
// marked with "~" when it holds a fraction.
inline std::string FieldText(const Float48& field) {
  const std::int32_t nearest = RoundToInteger(LoadFloat48(field));
  Float48 exact;
  StoreFloat48(ExtendedFromInt(nearest), exact);
  // Appended rather than "~" + ...: GCC 12 at -O3 inlines that operator+
  // into a false -Wrestrict warning about its own memcpy.
  std::string text = exact == field ? "" : "~";
  text += std::to_string(nearest);
  return text;
}

inline std::string RecordText(const TChildGeometry& r) {
  return FieldText(r.Left) + " " + FieldText(r.Top) + " " + FieldText(r.Width) + " " +
         FieldText(r.Height);
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FScope = std::make_unique<cl::TApplicationScope>();
    RegisterTestUnitClasses();
  }

  // The backend goes with the fixture, after the program.
  void TearDown() override { EndProgram(); }

  // The program's start: the application makes the main window.
  void CreateMainForm() { cl::Application->CreateForm(Form1); }

  // The program's end: the application goes, and the windows it owns with it,
  // while the backend is still there.
  void EndProgram() {
    FScope.reset();
    Form1 = nullptr;
  }

  cl::THeadlessBackend& Headless() { return FBackend.Headless(); }

  // What the user sees of the main window; fails the test when it has none.
  const cl::THeadlessBackend::TWindowState& MainWindow() {
    const cl::THeadlessBackend::TWindowState* w = nullptr;
    if (Form1 != nullptr)
      w = Headless().Window(Form1->NativeWindow());
    if (w == nullptr)
      throw std::logic_error("the main window has no native window");
    return *w;
  }
  std::string Title() { return MainWindow().Desc.Title; }

  // The user drags the window's border until its client area has that size.
  void ResizeClient(int clientWidth, int clientHeight) {
    Headless().ResizeWindow(Form1->NativeWindow(), clientWidth, clientHeight);
    cl::Application->ProcessMessages();
  }

  // The user presses and releases the left button in the middle of `control`.
  void ClickOn(const cl::TControl& control) {
    cl::TPoint origin = control.ClientOrigin();
    Headless().ClickMouse(Form1->NativeWindow(), origin.X + control.Width() / 2,
                          origin.Y + control.Height() / 2);
    cl::Application->ProcessMessages();
  }

  // From now on every OnResize of the main window, and so every FormResize,
  // is counted in Resizes().
  void CountResizes() {
    cl::TNotifyEvent handler = Form1->OnResize();
    Form1->SetOnResize(cl::TNotifyEvent(Form1, nullptr, [this, handler](cl::TObject* sender) {
      ++FResizes;
      handler(sender);
    }));
  }
  int Resizes() const { return FResizes; }

 private:
  testsupport::THeadlessScope<> FBackend;
  std::unique_ptr<cl::TApplicationScope> FScope;
  int FResizes = 0;
};

}  // namespace demotest
