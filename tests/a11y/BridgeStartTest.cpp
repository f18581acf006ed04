// The AT-SPI bridge never keeps the program waiting: against a session bus
// that takes the connection and never answers, each turn returns at once,
// and the bridge ends without waiting either. Which environment makes a
// bridge at all is the program's first decision.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "a11y/atspi/AtspiBridge.h"
#include "classlib/Accessible.h"
#include "support/HeadlessFixture.h"

namespace {

class BridgeStartTest : public cltest::HeadlessTest {};

TEST_F(BridgeStartTest, ABusThatNeverAnswersKeepsNoTurnWaiting) {
  // A socket that is listened on and never accepted: the connection is
  // made (by the kernel's backlog) and nothing ever answers it.
  std::string folder = (std::filesystem::temp_directory_path() / "a11y-mute-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  {
    auto bridge = cl::CreateAtspiBridge("unix:path=" + path);
    cl::TAccessibleTree tree;
    for (int turn = 0; turn < 3; ++turn)
      bridge->Turn(tree, Headless());
    EXPECT_EQ(bridge->RequestsServed(), 0u);
    bridge->Detach();
  }
  close(listener);
  std::filesystem::remove_all(folder);
}

TEST_F(BridgeStartTest, NoSessionBusOrNoAtBridgeMakesNoBridge) {
  const char* session = getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = session != nullptr ? session : "";
  const char* off = getenv("NO_AT_BRIDGE");
  const std::string savedOff = off != nullptr ? off : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  unsetenv("NO_AT_BRIDGE");
  EXPECT_NE(cl::CreateAtspiBridge(), nullptr);
  setenv("NO_AT_BRIDGE", "1", 1);
  EXPECT_EQ(cl::CreateAtspiBridge(), nullptr);
  setenv("NO_AT_BRIDGE", "0", 1);
  EXPECT_NE(cl::CreateAtspiBridge(), nullptr);
  unsetenv("NO_AT_BRIDGE");
  setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
  EXPECT_EQ(cl::CreateAtspiBridge(), nullptr);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(cl::CreateAtspiBridge(), nullptr);
  if (session != nullptr)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  if (off != nullptr)
    setenv("NO_AT_BRIDGE", savedOff.c_str(), 1);
}

}  // namespace
