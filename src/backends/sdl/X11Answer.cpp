#include "backends/sdl/X11Answer.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace cl {

namespace {

using TClock = std::chrono::steady_clock;

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int MsLeft(TClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Whether `events` come on `fd` before the deadline.
bool WaitFor(int fd, short events, TClock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int ready = poll(&p, 1, MsLeft(deadline));
    if (ready > 0)
      return true;
    if (ready == 0 || errno != EINTR)
      return false;
  }
}

// A socket that closes itself.
class TSocket {
 public:
  explicit TSocket(int fd) : FFd(fd) {}
  ~TSocket() {
    if (FFd >= 0)
      close(FFd);
  }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  int Fd() const { return FFd; }

 private:
  int FFd;
};

enum class TConnect { Connected, Refused, TimedOut };

// Connects `fd` (non-blocking) to `address` before the deadline.
TConnect Connect(int fd, const sockaddr* address, socklen_t length, TClock::time_point deadline) {
  for (;;) {
    if (connect(fd, address, length) == 0)
      return TConnect::Connected;
    if (errno == EINTR)
      continue;
    // A local socket whose queue of connections nobody takes is full: it
    // is tried again until the time is up, as Xlib would wait for it.
    if (errno == EAGAIN) {
      if (MsLeft(deadline) == 0)
        return TConnect::TimedOut;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (errno != EINPROGRESS)
      return TConnect::Refused;
    if (!WaitFor(fd, POLLOUT, deadline))
      return TConnect::TimedOut;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
      return TConnect::Refused;
    return TConnect::Connected;
  }
}

int NewSocket(int family) {
  return socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// The server's own socket: the abstract one Linux servers listen on, then
// the file. -1 when neither takes the connection; `timedOut` tells one
// that never completed it.
int ConnectLocal(int number, TClock::time_point deadline, bool& timedOut) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  for (bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t at = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    if (at + path.size() >= sizeof address.sun_path)
      return -1;
    std::memcpy(address.sun_path + at, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                               (abstract ? 0 : 1));
    int fd = NewSocket(AF_UNIX);
    if (fd < 0)
      return -1;
    TConnect result = Connect(fd, reinterpret_cast<const sockaddr*>(&address), length, deadline);
    if (result == TConnect::Connected)
      return fd;
    close(fd);
    timedOut = timedOut || result == TConnect::TimedOut;
  }
  return -1;
}

int ConnectTcp(const std::string& host, int family, int number, TClock::time_point deadline,
               bool& timedOut) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + number);
  if (getaddrinfo(host.empty() ? "localhost" : host.c_str(), port.c_str(), &hints, &found) != 0)
    return -1;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0 && MsLeft(deadline) > 0; a = a->ai_next) {
    fd = NewSocket(a->ai_family);
    if (fd < 0)
      continue;
    TConnect result = Connect(fd, a->ai_addr, a->ai_addrlen, deadline);
    if (result != TConnect::Connected) {
      close(fd);
      fd = -1;
      timedOut = timedOut || result == TConnect::TimedOut;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// The authority file's cookie for the display on `fd`, chosen as Xlib
// chooses it: by the server's address as this machine's name when it is
// this machine (a local socket, a loopback address), else by the address
// itself. Empty when the file has none.
std::string Cookie(int fd, int number) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
    peer.ss_family = AF_UNIX;
  unsigned short family = FamilyLocal;
  std::string address;
  if (peer.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
    if (in.s_addr != htonl(INADDR_LOOPBACK)) {
      family = FamilyInternet;
      address.assign(reinterpret_cast<const char*>(&in), sizeof in);
    }
  } else if (peer.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&in6)) {
      const char* v4 = reinterpret_cast<const char*>(&in6) + 12;
      if (std::memcmp(v4, "\x7f\0\0\x01", 4) != 0) {
        family = FamilyInternet;
        address.assign(v4, 4);
      }
    } else if (!IN6_IS_ADDR_LOOPBACK(&in6)) {
      family = FamilyInternet6;
      address.assign(reinterpret_cast<const char*>(&in6), sizeof in6);
    }
  }
  if (family == FamilyLocal) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
      return {};
    address = host;
  }
  const std::string display = std::to_string(number);
  char name[] = "MIT-MAGIC-COOKIE-1";
  char* names[] = {name};
  int lengths[] = {static_cast<int>(sizeof name - 1)};
  Xauth* auth = XauGetBestAuthByAddr(family, static_cast<unsigned short>(address.size()),
                                     address.data(), static_cast<unsigned short>(display.size()),
                                     display.data(), 1, names, lengths);
  if (auth == nullptr)
    return {};
  std::string cookie(auth->data, auth->data_length);
  XauDisposeAuth(auth);
  return cookie;
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  // In the byte order the first byte names: least significant first.
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void AppendPadded(std::vector<std::uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.resize((out.size() + 3) / 4 * 4, 0);
}

// The first request of an X connection: byte order, protocol 11.0, and
// the cookie, if any.
std::vector<std::uint8_t> SetupRequest(const std::string& cookie) {
  const std::string protocol = cookie.empty() ? "" : "MIT-MAGIC-COOKIE-1";
  std::vector<std::uint8_t> out = {'l', 0};
  Append16(out, 11);
  Append16(out, 0);
  Append16(out, static_cast<std::uint16_t>(protocol.size()));
  Append16(out, static_cast<std::uint16_t>(cookie.size()));
  Append16(out, 0);
  AppendPadded(out, protocol);
  AppendPadded(out, cookie);
  return out;
}

// Sends all of `bytes` before the deadline.
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes, TClock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline))
      continue;
    return false;
  }
  return true;
}

}  // namespace

std::optional<TX11Address> ParseX11Display(const std::string& display) {
  if (display.empty() || display.front() == '/')
    return std::nullopt;
  std::string rest = display, protocol;
  std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos)
    return std::nullopt;
  if (std::size_t slash = rest.find('/'); slash < colon) {
    protocol = rest.substr(0, slash);
    rest.erase(0, slash + 1);
    colon -= slash + 1;
  }
  std::string host = rest.substr(0, colon), number = rest.substr(colon + 1);
  if (!host.empty() && host.back() == ':')
    return std::nullopt;  // DECnet's host::number
  if (std::size_t dot = number.find('.'); dot != std::string::npos) {
    if (!AllDigits(number.substr(dot + 1)))
      return std::nullopt;
    number.erase(dot);
  }
  if (!AllDigits(number) || number.size() > 5 || std::stoi(number) > 65535 - 6000)
    return std::nullopt;
  TX11Address a;
  a.Number = std::stoi(number);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"))) {
    a.Local = true;
    a.TcpToo = protocol.empty() && host.empty();
    return a;
  }
  if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
    return std::nullopt;
  a.Host = host;
  a.Family = protocol == "inet" ? AF_INET : protocol == "inet6" ? AF_INET6 : AF_UNSPEC;
  return a;
}

TX11Answer ProbeX11Display(const std::string& display, int timeoutMs) {
  std::optional<TX11Address> address = ParseX11Display(display);
  if (!address)
    return TX11Answer::Unreached;
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  int fd = -1;
  if (address->Local)
    fd = ConnectLocal(address->Number, deadline, timedOut);
  if (fd < 0 && (!address->Local || address->TcpToo))
    fd = ConnectTcp(address->Host, address->Family, address->Number, deadline, timedOut);
  if (fd < 0)
    return timedOut ? TX11Answer::Silent : TX11Answer::Unreached;
  TSocket socket(fd);
  if (!SendAll(fd, SetupRequest(Cookie(fd, address->Number)), deadline))
    return MsLeft(deadline) == 0 ? TX11Answer::Silent : TX11Answer::Answers;
  // Any byte, or the end of the connection, is an answer; what it says is
  // Xlib's to read on its own connection.
  return WaitFor(fd, POLLIN, deadline) ? TX11Answer::Answers : TX11Answer::Silent;
}

}  // namespace cl
