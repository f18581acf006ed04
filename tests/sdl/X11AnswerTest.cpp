// Where a display name reaches its X server, which the backend asks before
// Xlib opens it: the same place as Xlib's, or none for a name it does not
// probe.
#include "backends/sdl/X11Answer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <optional>

namespace {

cl::TX11Address Local(int number, bool tcpToo) {
  cl::TX11Address a;
  a.Local = true;
  a.TcpToo = tcpToo;
  a.Number = number;
  return a;
}

cl::TX11Address Tcp(const char* host, int family, int number) {
  cl::TX11Address a;
  a.Host = host;
  a.Family = family;
  a.Number = number;
  return a;
}

TEST(X11AnswerTest, ReadsDisplayNamesAsXlibDoes) {
  struct TCase {
    const char* Display;
    std::optional<cl::TX11Address> Address;
  };
  const TCase cases[] = {
      {":0", Local(0, true)},
      {":12.3", Local(12, true)},
      {"unix:5", Local(5, false)},
      {"unix/:7", Local(7, false)},
      {"localhost:10.0", Tcp("localhost", AF_UNSPEC, 10)},
      {"tcp/example.org:2", Tcp("example.org", AF_UNSPEC, 2)},
      {"inet/10.0.0.1:1", Tcp("10.0.0.1", AF_INET, 1)},
      {"inet6/[::1]:3", Tcp("::1", AF_INET6, 3)},
      {"[::1]:4", Tcp("::1", AF_UNSPEC, 4)},
      {"::1:5", Tcp("::1", AF_UNSPEC, 5)},
      {"", std::nullopt},
      {"host::0", std::nullopt},
      {"/tmp/launch-x/org.xquartz:0", std::nullopt},
      {"decnet/host:0", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":0.", std::nullopt},
      {":0.a", std::nullopt},
      {"host", std::nullopt},
      {":99999", std::nullopt},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(cl::ParseX11Display(c.Display), c.Address) << "'" << c.Display << "'";
}

}  // namespace
