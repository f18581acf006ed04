// The backend's way up: a host installed on a backend gets what the backend
// hands up at once (a border dragged on a platform whose loop holds the
// program's), and a fault of that delivery is reported through the host
// once the backend is back in NextEvent. The application is that host.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendHost.h"
#include "backends/headless/HeadlessBackend.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "support/HeadlessFixture.h"

namespace {

// A host that records what it is handed, and raises from DeliverEvent
// while Raise is set.
class TRecordingHost : public cl::TBackendHost {
 public:
  void DeliverEvent(const cl::TBackendEvent& event) override {
    Delivered.push_back(event);
    if (!Raise.empty())
      throw cl::Exception(Raise + " " + std::to_string(Delivered.size()));
  }
  void ReportFault(std::exception_ptr fault, cl::TNativeWindow window) override {
    try {
      std::rethrow_exception(fault);
    } catch (const cl::Exception& e) {
      Reported.emplace_back(e.Message(), window);
    }
  }
  std::vector<cl::TBackendEvent> Delivered;
  std::vector<std::pair<std::string, cl::TNativeWindow>> Reported;
  std::string Raise;
};

TEST(BackendHostTest, ABackendHandsADragUpAtOnceAndReportsItsFaultFromNextEvent) {
  cl::THeadlessBackend backend;
  cl::TNativeWindow window = backend.CreateNativeWindow({10, 20, 400, 300, "w"});
  cl::TBackendEvent event;

  // Without a host the drag goes through the queue alone.
  backend.DragWindow(window, 500, 350);
  EXPECT_EQ(backend.Window(window)->Desc.ClientWidth, 500);
  ASSERT_TRUE(backend.NextEvent(event, false));
  EXPECT_EQ(event.Kind, cl::TBackendEventKind::Resized);
  EXPECT_EQ(event.Width, 500);

  TRecordingHost host;
  backend.SetHost(&host);
  backend.DragWindow(window, 320, 240);
  ASSERT_EQ(host.Delivered.size(), 1u);
  EXPECT_EQ(host.Delivered[0].Kind, cl::TBackendEventKind::Resized);
  EXPECT_EQ(host.Delivered[0].Window, window);
  EXPECT_EQ(host.Delivered[0].Width, 320);
  EXPECT_EQ(host.Delivered[0].Height, 240);
  // The platform queues the same change too.
  ASSERT_TRUE(backend.NextEvent(event, false));
  EXPECT_EQ(event.Width, 320);
  EXPECT_FALSE(backend.NextEvent(event, false));

  // Two steps of one drag fail: nothing is reported inside the drag, the
  // first fault is reported at the next NextEvent, once, with its window.
  host.Raise = "cannot lay out";
  backend.DragWindow(window, 330, 250);
  backend.DragWindow(window, 340, 260);
  EXPECT_TRUE(host.Reported.empty());
  ASSERT_TRUE(backend.NextEvent(event, false));
  ASSERT_EQ(host.Reported.size(), 1u);
  EXPECT_EQ(host.Reported[0].first, "cannot lay out 2");
  EXPECT_EQ(host.Reported[0].second, window);
  ASSERT_TRUE(backend.NextEvent(event, false));
  EXPECT_FALSE(backend.NextEvent(event, false));
  EXPECT_EQ(host.Reported.size(), 1u);

  // A fault whose host has gone before it could be reported is raised to
  // the loop, the only one left to see it.
  backend.DragWindow(window, 350, 270);
  backend.SetHost(nullptr);
  EXPECT_THROW(backend.NextEvent(event, false), cl::Exception);
  EXPECT_TRUE(backend.NextEvent(event, false));
}

TEST(BackendHostTest, TheApplicationIsTheHostOfTheBackendTheLibraryUsesWhileItLives) {
  auto owned = std::make_unique<cl::THeadlessBackend>();
  cl::THeadlessBackend* first = owned.get();
  std::unique_ptr<cl::TBackend> previous = cl::SetBackend(std::move(owned));
  EXPECT_EQ(first->Host(), nullptr);
  {
    cl::TApplicationScope scope;
    cl::TBackendHost* application = cl::Application;
    EXPECT_EQ(first->Host(), application);
    // Another backend installed takes the host over; the one handed back
    // keeps none.
    std::unique_ptr<cl::TBackend> firstBack =
        cl::SetBackend(std::make_unique<cl::THeadlessBackend>());
    EXPECT_EQ(firstBack.get(), first);
    EXPECT_EQ(first->Host(), nullptr);
    EXPECT_EQ(cl::Backend().Host(), application);
    cl::SetBackend(std::move(firstBack));
    EXPECT_EQ(first->Host(), application);
  }
  EXPECT_EQ(first->Host(), nullptr);
  EXPECT_EQ(cl::BackendHost(), nullptr);
  cl::SetBackend(std::move(previous));
}

// A form of 427 x 273 client pixels that counts its resizes and raises
// from OnResize while Raise is set.
class TDragForm : public cl::TForm {
 public:
  explicit TDragForm(cl::TComponent* owner) : cl::TForm(owner) {
    SetBounds(0, 0, 435, 300);
    SetOnResize(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) {
      ++Resizes;
      if (!Raise.empty())
        throw cl::Exception(Raise);
    }));
  }
  int Resizes = 0;
  std::string Raise;
};

TDragForm* DragForm = nullptr;

class ApplicationHostTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    cl::Application->CreateForm(DragForm);
    DragForm->Show();
    cl::Application->ProcessMessages();
    Window = DragForm->NativeWindow();
    DragForm->Resizes = 0;
    cl::Application->OnException = [this](cl::TObject* sender, const std::string& message) {
      Reports.emplace_back(sender, message);
    };
  }
  void TearDown() override {
    cltest::HeadlessTest::TearDown();
    DragForm = nullptr;
  }

  cl::TNativeWindow Window = 0;
  std::vector<std::pair<cl::TObject*, std::string>> Reports;
};

TEST_F(ApplicationHostTest, ADraggedBorderLaysTheFormOutAndPaintsItBeforeTheLoopRuns) {
  int presents = Headless().Window(Window)->Presents;
  Headless().DragWindow(Window, 300, 200);
  EXPECT_EQ(DragForm->ClientWidth(), 300);
  EXPECT_EQ(DragForm->ClientHeight(), 200);
  EXPECT_EQ(DragForm->Resizes, 1);
  EXPECT_EQ(Headless().Window(Window)->Presents, presents + 1);
  EXPECT_EQ(Headless().Window(Window)->Frame.Width(), 300);
  // The queued event of the same change finds the form at that size.
  cl::Application->ProcessMessages();
  EXPECT_EQ(DragForm->Resizes, 1);
  EXPECT_TRUE(Reports.empty());
}

TEST_F(ApplicationHostTest, AFaultOfADragIsReportedOnceWithTheFormAsSenderAsTheLoopsOwnIs) {
  // The same handler's fault, once handed up during a drag and once taken
  // from the queue by the loop, reaches the application's handler the same
  // way: once, with the form as sender.
  struct TCase {
    const char* Name;
    bool Drag;
  };
  for (const TCase& c : {TCase{"drag", true}, TCase{"queue", false}}) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    DragForm->Raise = std::string("no layout from the ") + c.Name;
    int width = DragForm->ClientWidth() + 10;
    if (c.Drag) {
      Headless().DragWindow(Window, width, 200);
      // Nothing is reported while the platform's loop would still hold
      // the program's.
      EXPECT_TRUE(Reports.empty());
    } else {
      Headless().ResizeWindow(Window, width, 200);
    }
    cl::Application->ProcessMessages();
    DragForm->Raise.clear();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].first, DragForm);
    EXPECT_EQ(Reports[0].second, std::string("no layout from the ") + c.Name);
    EXPECT_EQ(DragForm->ClientWidth(), width);
  }
}

}  // namespace
