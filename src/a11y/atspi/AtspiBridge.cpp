/*
 * Shows the program's accessible tree to assistive clients over D-Bus as AT-SPI objects, and tells
 * them what changed in it. Each Turn reads both buses and the directly connected clients without
 * blocking, answers their calls from the model, expires overdue calls, compares the tree with the
 * snapshots of the turn before while anyone listens, and arms the next wake-up. Setup runs as a
 * chain of reply handlers: session bus, address of the accessibility bus, connection to it,
 * embedding in the registry, list of listeners. The handlers and the answers share one bridge
 * object's state without locks, so Turn and Detach belong on one thread.
 */
#include "a11y/atspi/AtspiBridge.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "a11y/atspi/BusWaker.h"
#include "backend/Backend.h"

namespace cl {

namespace {

// The names AT-SPI gives its objects and interfaces.
constexpr const char* RootPath = "/org/a11y/atspi/accessible/root";
// A node's path is this prefix and its id in decimal, so node 17 ends in /17. RootPath starts with
// the same prefix, which is why IdOfPath compares with the root before it reads a number.
constexpr const char* NodePathPrefix = "/org/a11y/atspi/accessible/";
// Stands for no object. A D-Bus object path may not be empty, so a missing parent or child is sent
// as this path with an empty bus name.
constexpr const char* NullPath = "/org/a11y/atspi/null";
constexpr const char* CachePath = "/org/a11y/atspi/cache";
constexpr const char* RegistryName = "org.a11y.atspi.Registry";
constexpr const char* RegistryPath = "/org/a11y/atspi/registry";
constexpr const char* IfaceAccessible = "org.a11y.atspi.Accessible";
constexpr const char* IfaceApplication = "org.a11y.atspi.Application";
constexpr const char* IfaceComponent = "org.a11y.atspi.Component";
constexpr const char* IfaceAction = "org.a11y.atspi.Action";
constexpr const char* IfaceText = "org.a11y.atspi.Text";
constexpr const char* IfaceEditableText = "org.a11y.atspi.EditableText";
constexpr const char* IfaceValue = "org.a11y.atspi.Value";
constexpr const char* IfaceSelection = "org.a11y.atspi.Selection";
constexpr const char* IfaceCache = "org.a11y.atspi.Cache";
constexpr const char* IfaceProperties = "org.freedesktop.DBus.Properties";
constexpr const char* BusName = "org.freedesktop.DBus";
constexpr const char* BusPath = "/org/freedesktop/DBus";

// How long the bridge waits for any answer of a bus before it takes the
// call as failed; the program never waits on it.
constexpr std::int64_t CallDeadlineMs = 5000;

// AT-SPI's numbers for roles, states and relations.
std::uint32_t RoleNumber(TAccessibleRole role) {
  // There is no default label, so the compiler can warn when a role is added to the enumeration
  // but not here. Unknown leaves the switch and gets 67. Panel and GroupBox share 39, so a client
  // cannot tell them apart by role.
  switch (role) {
    case TAccessibleRole::Application:
      return 75;
    case TAccessibleRole::Frame:
      return 23;
    case TAccessibleRole::Panel:
      return 39;
    case TAccessibleRole::GroupBox:
      return 39;
    case TAccessibleRole::Separator:
      return 50;
    case TAccessibleRole::PushButton:
      return 43;
    case TAccessibleRole::Label:
      return 29;
    case TAccessibleRole::Entry:
      return 79;
    case TAccessibleRole::PasswordText:
      return 40;
    case TAccessibleRole::PopupMenu:
      return 41;
    case TAccessibleRole::MenuItem:
      return 35;
    case TAccessibleRole::ToolTip:
      return 64;
    case TAccessibleRole::CheckBox:
      return 7;
    case TAccessibleRole::RadioButton:
      return 44;
    case TAccessibleRole::ScrollBar:
      return 48;
    case TAccessibleRole::List:
      return 31;
    case TAccessibleRole::ListItem:
      return 32;
    case TAccessibleRole::ComboBox:
      return 11;
    case TAccessibleRole::Unknown:
      break;
  }
  return 67;
}

// Must stay in step with RoleNumber: GetRole answers from that one and GetRoleName from this one,
// and a client may ask for both.
const char* RoleName(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Application:
      return "application";
    case TAccessibleRole::Frame:
      return "frame";
    case TAccessibleRole::Panel:
      return "panel";
    case TAccessibleRole::GroupBox:
      return "panel";
    case TAccessibleRole::Separator:
      return "separator";
    case TAccessibleRole::PushButton:
      return "push button";
    case TAccessibleRole::Label:
      return "label";
    case TAccessibleRole::Entry:
      return "entry";
    case TAccessibleRole::PasswordText:
      return "password text";
    case TAccessibleRole::PopupMenu:
      return "popup menu";
    case TAccessibleRole::MenuItem:
      return "menu item";
    case TAccessibleRole::ToolTip:
      return "tool tip";
    case TAccessibleRole::CheckBox:
      return "check box";
    case TAccessibleRole::RadioButton:
      return "radio button";
    case TAccessibleRole::ScrollBar:
      return "scroll bar";
    case TAccessibleRole::List:
      return "list";
    case TAccessibleRole::ListItem:
      return "list item";
    case TAccessibleRole::ComboBox:
      return "combo box";
    case TAccessibleRole::Unknown:
      break;
  }
  return "unknown";
}

// The model's state bits and the AT-SPI states each one sets.
struct TStateMap {
  std::uint32_t Bit;
  // A bit position in AT-SPI's 64-bit state set, not a mask, unlike Bit, which is a mask over the
  // model's states.
  int Atspi;
  const char* Name;  // the detail of its state-changed event
};
// One row for each AT-SPI state, so a model bit may have several rows. asEnabled has two: it sets
// bits 8 and 24, and a change of it sends both an "enabled" and a "sensitive" event.
constexpr TStateMap StateMap[] = {
    {asEnabled, 8, "enabled"},
    {asEnabled, 24, "sensitive"},
    {asVisible, 30, "visible"},
    {asShowing, 25, "showing"},
    {asFocusable, 11, "focusable"},
    {asFocused, 12, "focused"},
    {asActive, 1, "active"},
    {asEditable, 7, "editable"},
    {asReadOnly, 43, "read-only"},
    {asSingleLine, 26, "single-line"},
    {asCheckable, 41, "checkable"},
    {asChecked, 4, "checked"},
    {asSelectable, 22, "selectable"},
    {asSelected, 23, "selected"},
    {asModal, 16, "modal"},
    {asResizable, 21, "resizable"},
    {asDefault, 39, "is-default"},
    {asPressed, 20, "pressed"},
    {asSelectableText, 38, "selectable-text"},
    {asIndeterminate, 32, "indeterminate"},
    {asHorizontal, 14, "horizontal"},
    {asVertical, 29, "vertical"},
    {asMultiSelectable, 18, "multiselectable"},
};

std::uint32_t RelationNumber(TAccessibleRelationKind kind) {
  switch (kind) {
    case TAccessibleRelationKind::LabelFor:
      return 1;
    case TAccessibleRelationKind::LabelledBy:
      return 2;
    case TAccessibleRelationKind::MemberOf:
      return 5;
  }
  return 0;
}

// How many bytes wait unread on a socket.
int Unread(int fd) {
  // A closed descriptor or a failed ioctl counts as nothing to read, so Pump stops and Arm does
  // not ask for another turn on its account.
  int bytes = 0;
  return fd >= 0 && ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
}

// Code points <-> UTF-8 byte offsets, as AT-SPI counts text in characters.
int CharsOf(std::string_view text, int bytes) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one to a character. In
  // "aé", which is three bytes, offset 3 gives 2, and offset 2, inside the é, gives 2 as well
  // because its first byte has been passed. Offsets outside the text are clamped.
  bytes = std::clamp(bytes, 0, static_cast<int>(text.size()));
  int chars = 0;
  for (int i = 0; i < bytes; ++i)
    if ((static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80)
      ++chars;
  return chars;
}
// The reverse of CharsOf: the byte at which character number `chars` starts. `seen` grows only at
// first bytes, since the test before it cuts the expression short at continuation bytes. In "aéb",
// 2 characters pass bytes 0 and 1 and stop at byte 3. A count at or past the end gives the size of
// the text.
int BytesOf(std::string_view text, int chars) {
  if (chars <= 0)
    return 0;
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == chars)
      return static_cast<int>(i);
  return static_cast<int>(text.size());
}

// Writes a message's arguments, one container at a time.
class TWriter {
 public:
  // The stack starts with one iterator, that of the message itself, and each Open adds one. The
  // writer takes no reference to the message, so the message must outlive it.
  explicit TWriter(DBusMessage* message) { dbus_message_iter_init_append(message, &Top()); }
  TWriter& Str(std::string_view s) {
    // D-Bus strings hold no zero byte and must be UTF-8; the model's are.
    std::string copy(s.substr(0, s.find('\0')));
    // libdbus wants the address of the value, here of the char pointer, and copies the characters
    // into the message, so the local string may go when the method returns. The copy is needed
    // because a string_view has no terminating zero.
    const char* p = copy.c_str();
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_STRING, &p);
    return *this;
  }
  TWriter& Path(const std::string& s) {
    const char* p = s.c_str();
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_OBJECT_PATH, &p);
    return *this;
  }
  TWriter& Int(int v) {
    dbus_int32_t x = v;
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_INT32, &x);
    return *this;
  }
  TWriter& UInt(std::uint32_t v) {
    dbus_uint32_t x = v;
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_UINT32, &x);
    return *this;
  }
  // For AT-SPI's 16-bit fields; a value that does not fit is narrowed by the cast.
  TWriter& Short(int v) {
    dbus_int16_t x = static_cast<dbus_int16_t>(v);
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_INT16, &x);
    return *this;
  }
  TWriter& Bool(bool v) {
    // dbus_bool_t is 32 bits wide. Passing the address of the C++ bool would make libdbus read
    // past it.
    dbus_bool_t x = v ? TRUE : FALSE;
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_BOOLEAN, &x);
    return *this;
  }
  TWriter& Double(double v) {
    dbus_message_iter_append_basic(&Top(), DBUS_TYPE_DOUBLE, &v);
    return *this;
  }
  // Opens a container: DBUS_TYPE_STRUCT and DBUS_TYPE_DICT_ENTRY without
  // a signature, arrays and variants with that of what they hold.
  TWriter& Open(int type, const char* signature = nullptr) {
    // The new slot is made before either address is taken, because growing the vector may move its
    // elements. The iterator of the enclosing container is then the last but one.
    FStack.emplace_back();
    dbus_message_iter_open_container(&FStack[FStack.size() - 2], type, signature, &FStack.back());
    return *this;
  }
  TWriter& Close() {
    // The inner iterator is copied out before the pop, so that Top() is the enclosing one when
    // libdbus closes the pair. Each Open needs its Close before anything more is written to the
    // enclosing container.
    DBusMessageIter inner = FStack.back();
    FStack.pop_back();
    dbus_message_iter_close_container(&Top(), &inner);
    return *this;
  }
  // An object reference, (so).
  TWriter& Ref(const std::string& bus, const std::string& path) {
    return Open(DBUS_TYPE_STRUCT).Str(bus).Path(path).Close();
  }

 private:
  DBusMessageIter& Top() { return FStack.back(); }
  std::vector<DBusMessageIter> FStack = std::vector<DBusMessageIter>(1);
};

// One bus connection with the calls it waits answers for.
struct TBus {
  DBusConnection* Connection = nullptr;
  // Given by the bus in answer to Hello. It stays empty for clients connected directly, as no
  // Hello is sent there; references sent to them carry the accessibility bus's name instead.
  std::string UniqueName;
  // The reply's handler gets null when the call failed (an error, the
  // deadline, the connection lost).
  struct TPending {
    // On the steady clock of TBusWaker::SteadyMs, so a change of the wall clock neither shortens
    // nor lengthens the wait.
    std::int64_t Deadline;
    std::function<void(DBusMessage*)> Handler;
  };
  // Keyed by the serial libdbus gave the call when it was sent; a reply names that serial, which
  // is how PumpOnce finds the handler.
  std::map<dbus_uint32_t, TPending> Pending;

  ~TBus() { Close(); }
  void Close() {
    if (Connection != nullptr) {
      // The connection is private to this object, and libdbus requires such a connection to be
      // closed before its last reference is dropped.
      dbus_connection_close(Connection);
      dbus_connection_unref(Connection);
      Connection = nullptr;
    }
    UniqueName.clear();
    // The map is emptied before any handler runs, because a handler may come back to this bus.
    // Hello's failure handler calls Close again, which then finds no connection and no calls, and
    // ends at once.
    auto pending = std::exchange(Pending, {});
    for (auto& [serial, call] : pending)
      call.Handler(nullptr);
  }
  bool Open(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    Connection = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (Connection == nullptr)
      return false;
    // With this flag on, libdbus would end the whole process when the bus goes away; losing
    // accessibility must not do that.
    dbus_connection_set_exit_on_disconnect(Connection, FALSE);
    return true;
  }
  int Fd() const {
    int fd = -1;
    if (Connection == nullptr || !dbus_connection_get_unix_fd(Connection, &fd))
      return -1;
    return fd;
  }
  // Sends `message` (taking it) and calls `handler` with its answer.
  void Call(DBusMessage* message, std::function<void(DBusMessage*)> handler) {
    // Takes over the caller's reference on both ways out; libdbus holds its own while the message
    // is queued. Without a connection, or when queueing fails, the handler runs before Call
    // returns, so a caller must have its own state in order before calling.
    dbus_uint32_t serial = 0;
    if (Connection == nullptr || !dbus_connection_send(Connection, message, &serial)) {
      dbus_message_unref(message);
      handler(nullptr);
      return;
    }
    dbus_message_unref(message);
    // Noting the call after sending it loses no reply: incoming messages are taken from the queue
    // only in PumpOnce, which cannot run in between.
    Pending.emplace(serial, TPending{TBusWaker::SteadyMs() + CallDeadlineMs, std::move(handler)});
  }
  // For messages whose answer does not matter: replies, signals and the farewell to the registry.
  // Should an answer come, PumpOnce finds no pending call for it and drops it.
  void Send(DBusMessage* message) {
    if (Connection != nullptr)
      dbus_connection_send(Connection, message, nullptr);
    dbus_message_unref(message);
  }
  // Asks for signals matching `rule`, not waiting for the bus's answer.
  void AddMatch(const std::string& rule) {
    DBusMessage* m =
        dbus_message_new_method_call(BusName, BusPath, "org.freedesktop.DBus", "AddMatch");
    TWriter(m).Str(rule);
    Call(m, [](DBusMessage*) {});
  }
  // A bus expects Hello as the first message on a new connection, so nothing else is sent before
  // `done` has reported success. `done` also gets false when the call fails at once, expires or is
  // cut off by Close.
  void Hello(std::function<void(bool)> done) {
    DBusMessage* m =
        dbus_message_new_method_call(BusName, BusPath, "org.freedesktop.DBus", "Hello");
    Call(m, [this, done = std::move(done)](DBusMessage* reply) {
      const char* name = nullptr;
      if (reply != nullptr &&
          dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        UniqueName = name;
        // libdbus learns the name by itself only when it registers the connection; here Hello is
        // sent by hand to avoid blocking, so the name has to be handed over.
        dbus_bus_set_unique_name(Connection, name);
        done(true);
      } else {
        done(false);
      }
    });
  }
  // Calls the handlers whose deadline has passed with null.
  void Expire(std::int64_t now) {
    // A deadline equal to `now` has passed, which matches a wake-up armed for exactly that time. A
    // reply that comes after its call was dropped here finds no entry and is ignored.
    for (auto it = Pending.begin(); it != Pending.end();) {
      if (it->second.Deadline > now) {
        ++it;
        continue;
      }
      auto handler = std::move(it->second.Handler);
      it = Pending.erase(it);
      handler(nullptr);
    }
  }
};

// One client's interest in events, as the registry lists it
// ("object:state-changed:focused", "window:", ""), cut into its three
// parts, lower case and without dashes.
struct TListener {
  // The client's name on the bus. With the parts it identifies an entry, so that one client's
  // deregistration leaves the same interest of another client alone.
  std::string Bus;
  std::string Parts[3];
};

// Brings the spellings clients and events use to one form: "state-changed", "State_Changed" and
// "StateChanged" all become "statechanged". Only ASCII letters are lowered, whatever the locale.
std::string Squeeze(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '-' && c != '_')
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

TListener ParseListener(const std::string& bus, std::string_view event) {
  // Parts that are not given stay empty, and an empty part matches anything.
  // "object:state-changed:focused" gives "object", "statechanged", "focused"; "window:" gives
  // "window" and two empty parts; an empty string gives three, which matches every event. What
  // follows a third colon is ignored.
  TListener l{bus, {}};
  for (int part = 0; part < 3; ++part) {
    const std::size_t colon = event.find(':');
    l.Parts[part] = Squeeze(event.substr(0, colon));
    if (colon == std::string_view::npos)
      break;
    event.remove_prefix(colon + 1);
  }
  return l;
}

// What the bridge remembers of a node from one turn to the next, to tell
// what changed.
struct TSnapshot {
  std::string Name;
  // In the model's bits, not AT-SPI's, so that an exclusive or with the node's new states gives
  // what changed.
  std::uint32_t States = 0;
  TRect Bounds;
  std::vector<TAccessibleId> Children;
  bool HasText = false;
  std::string Text;
  // In characters, already converted by CharsOf, while the caret the model gives is a byte offset.
  int Caret = 0;
  bool HasValue = false;
  double Value = 0;
  bool Seen = false;  // met in this turn's walk
};

// Reply handlers and libdbus callbacks hold a plain pointer to this object, so it must stay at its
// address, and Detach has to release the connections and the server before it goes.
class TAtspiBridge final : public TAccessibilityBridge {
 public:
  explicit TAtspiBridge(std::string sessionAddress) : FSessionAddress(std::move(sessionAddress)) {}
  ~TAtspiBridge() override { Detach(); }

  void Turn(TAccessibleModel& model, TBackend& backend) override;
  void Detach() override;
  std::uint64_t RequestsServed() const override { return FRequests; }

 private:
  // Moves forward from Start to Registered as the replies come in. When the registry leaves, it
  // falls back to Registering; when the accessibility bus is lost, to Connecting. Off is final:
  // Turn then returns at once.
  enum class TStage { Start, Connecting, Registering, Registered, Off };

  void StartSession();
  void AskBusAddress();
  void ConnectAccessibilityBus(const std::string& address);
  void Embed();
  void Embedded(DBusMessage* reply);
  void ReadListeners();
  // Reads and answers what a connection has; false when it is lost.
  bool Pump(TBus& bus, bool accessibility);
  // One read of the connection and the answers to what it brought.
  bool PumpOnce(TBus& bus, bool accessibility);
  void HandleSignal(DBusMessage* message, bool accessibility);
  void HandleCall(DBusMessage* message);
  void Arm();
  // Starts and stops the program's own server (FServer).
  void StartServer();
  void StopServer();
  // Accepts the clients that came to the server, and reads and answers
  // those connected, forgetting those gone.
  void ServePeers();
  // Stops every watch of the connections (the backend's and the waker's).
  void StopWatching();

  // Answers for one node.
  std::string PathOf(TAccessibleId id) const;
  TAccessibleId IdOfPath(const char* path) const;
  void AppendRef(TWriter& w, TAccessibleId id);
  std::vector<std::string> InterfacesOf(TAccessibleId id, const TAccessibleNode& node) const;
  void AppendStates(TWriter& w, std::uint32_t states);
  void AppendCacheItem(TWriter& w, TAccessibleId id);
  DBusMessage* Answer(DBusMessage* call, TAccessibleId id, const std::string& iface,
                      const std::string& member);
  bool AppendProperty(TWriter& w, TAccessibleId id, const TAccessibleNode& node,
                      const std::string& iface, const std::string& name);

  // Events.
  bool Listening(std::string_view category, std::string_view name, std::string_view detail) const;
  bool AnyListener() const { return !FListeners.empty(); }
  void SendChanges();
  void Emit(TAccessibleId id, const char* iface, const char* member, const std::string& detail,
            int detail1, int detail2, const std::function<void(TWriter&)>& value);

  std::string FSessionAddress;
  TStage FStage = TStage::Start;
  // Borrowed, and set again at every Turn. It is null before the first Turn and after Detach,
  // which PathOf and IdOfPath allow for.
  TAccessibleModel* FModel = nullptr;
  std::unique_ptr<TBusWaker> FWaker;
  // The program's own server, whose address GetApplicationBusAddress
  // gives: a client that connects to it asks its questions there, a hop
  // shorter than through the bus (events still go through the bus). Its
  // listening descriptors (watches) and the clients connected.
  DBusServer* FServer = nullptr;
  // The watches belong to libdbus, which adds and removes them through the callbacks StartServer
  // installs; here they are only listed, for polling and for Arm.
  std::vector<DBusWatch*> FServerWatches;
  std::vector<std::unique_ptr<TBus>> FPeers;
  // The connection the call being answered came on.
  TBus* FReplyTo = nullptr;
  TBackend* FBackend = nullptr;
  // What the backend was last asked to watch, and whether it does.
  std::vector<TWaitDescriptor> FWatched;
  bool FBackendWatches = false;
  TBus FSession;
  TBus FAccessibility;
  // The registry's desktop, the parent of the root, once embedded.
  std::string FDesktopBus;
  // Holds a valid path from the start, because the root's parent may be asked for before the
  // registry has answered, and an empty path could not be written.
  std::string FDesktopPath = NullPath;
  // Set from outside through Properties.Set on the root's Id, and given back when that property is
  // read; the bridge makes no other use of it.
  int FApplicationId = 0;
  // May hold equal entries: a client that registers the same event twice has two, and each
  // deregistration takes away one.
  std::vector<TListener> FListeners;
  // Filled only by SendChanges, so it stands still while nobody listens. It is cleared whenever
  // counting changes has to begin anew.
  std::unordered_map<TAccessibleId, TSnapshot> FSnapshots;
  // Counts calls for the cache and for paths that name a node, failed ones included; a Ping is not
  // counted.
  std::uint64_t FRequests = 0;
};

void TAtspiBridge::Turn(TAccessibleModel& model, TBackend& backend) {
  if (FStage == TStage::Off)
    return;
  FModel = &model;
  FBackend = &backend;
  if (FStage == TStage::Start) {
    FWaker = std::make_unique<TBusWaker>(backend);
    StartSession();
  }
  if (FSession.Connection != nullptr && !Pump(FSession, false)) {
    // Without the session bus nothing more can be asked for; what is
    // connected to the accessibility bus stays.
    FSession.Close();
  }
  // The server and its clients go with the bus, since the references they were given carry this
  // connection's name. Listeners and snapshots belonged to the lost registry. The stage is set
  // back before the address is asked for again, because the answer may move it on.
  if (FAccessibility.Connection != nullptr && !Pump(FAccessibility, true)) {
    StopServer();
    FAccessibility.Close();
    FSnapshots.clear();
    FListeners.clear();
    FStage = TStage::Connecting;
    if (FSession.Connection != nullptr)
      AskBusAddress();
  }
  ServePeers();
  // Taken after the reading, so a reply that already waited on the socket is handled before its
  // call can expire.
  const std::int64_t now = TBusWaker::SteadyMs();
  FSession.Expire(now);
  FAccessibility.Expire(now);
  // Runs after the calls were answered, so a change that a client's request made to the model goes
  // out in the same turn. While nobody listens the tree is not walked at all.
  if (FStage == TStage::Registered && AnyListener())
    SendChanges();
  if (FSession.Connection == nullptr && FAccessibility.Connection == nullptr) {
    FStage = TStage::Off;
    StopWatching();
    return;
  }
  // Writes what the turn queued, as far as the sockets take it now; the
  // rest goes when the waker sees room.
  for (TBus* bus : {&FSession, &FAccessibility})
    if (bus->Connection != nullptr)
      dbus_connection_read_write(bus->Connection, 0);
  for (auto& peer : FPeers)
    dbus_connection_read_write(peer->Connection, 0);
  Arm();
}

void TAtspiBridge::Arm() {
  std::vector<TBusWaker::TWatch> watches;
  std::vector<TWaitDescriptor> descriptors;
  std::int64_t deadline = -1;
  for (DBusWatch* watch : FServerWatches)
    if (dbus_watch_get_enabled(watch)) {
      watches.push_back({dbus_watch_get_unix_fd(watch), false});
      descriptors.push_back({dbus_watch_get_unix_fd(watch), false});
    }
  std::vector<TBus*> buses{&FSession, &FAccessibility};
  for (auto& peer : FPeers)
    buses.push_back(peer.get());
  for (TBus* bus : buses) {
    const int fd = bus->Fd();
    if (fd < 0)
      continue;
    // Room to write is waited for only while something is queued. A socket can nearly always be
    // written to, so a standing wish to write would wake the loop without end.
    const bool write = dbus_connection_has_messages_to_send(bus->Connection) != FALSE;
    watches.push_back({fd, write});
    descriptors.push_back({fd, write});
    // Keeps the earliest deadline over all buses. -1 means none and must not go into std::min,
    // where it would win: calls due at 5200 and 4900 give 4900. A 0 set for an earlier bus remains
    // the least, so the immediate next turn is not lost.
    for (const auto& [serial, call] : bus->Pending)
      deadline = deadline < 0 ? call.Deadline : std::min(deadline, call.Deadline);
    // The last write of the turn may have read messages as well, which
    // then wait in the connection's queue, and bytes left on the socket
    // make no new arrival for the waker: the next turn comes at once.
    if (dbus_connection_get_dispatch_status(bus->Connection) == DBUS_DISPATCH_DATA_REMAINS ||
        Unread(fd) > 0)
      deadline = 0;
  }
  // The backend's own wait watches the connections where it can, which
  // spares each request a wake-up of the waker's thread; the thread then
  // keeps only the deadlines.
  if (descriptors != FWatched) {
    // The backend is asked only when the set of descriptors or their wish to write has changed;
    // FWatched holds what it was asked last, and the answer stays good until then.
    FBackendWatches = FBackend->WatchDescriptors(descriptors);
    FWatched = descriptors;
  }
  if (FBackendWatches)
    watches.clear();
  FWaker->Arm(std::move(watches), deadline);
}

void TAtspiBridge::Detach() {
  // Only a tree that was embedded needs to be taken back; with no desktop known there is no
  // registry to tell.
  if (FAccessibility.Connection != nullptr && !FAccessibility.UniqueName.empty() &&
      !FDesktopBus.empty()) {
    // Tells the registry that the program's tree is gone, without waiting
    // for its answer.
    DBusMessage* m =
        dbus_message_new_method_call(RegistryName, RootPath, "org.a11y.atspi.Socket", "Unembed");
    TWriter(m).Ref(FAccessibility.UniqueName, RootPath);
    FAccessibility.Send(m);
    // As far as the socket takes it now: the program's end does not wait
    // on the bus either.
    dbus_connection_read_write(FAccessibility.Connection, 0);
  }
  // Done before the connections are closed, so that neither the backend nor the waker's thread
  // waits on a descriptor that is closed and perhaps already given to something else.
  StopWatching();
  StopServer();
  FAccessibility.Close();
  FSession.Close();
  FModel = nullptr;
  FSnapshots.clear();
  // Set last, because closing runs the waiting handlers with null, and the one for the
  // accessibility bus's Hello sets the stage back to Connecting. A second Detach, as from the
  // destructor, finds nothing left to do.
  FStage = TStage::Off;
}

void TAtspiBridge::StartServer() {
  if (FServer != nullptr)
    return;
  // In the user's runtime folder, which only the user may enter, where
  // there is one; the server takes only connections of the same user.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // With "unix:dir=" libdbus picks a socket name of its own inside the folder, so several programs
  // can listen side by side. The full address is known only from the server afterwards.
  const std::string address =
      std::string("unix:dir=") + (runtime != nullptr && *runtime != '\0' ? runtime : "/tmp");
  DBusError error;
  dbus_error_init(&error);
  FServer = dbus_server_listen(address.c_str(), &error);
  dbus_error_free(&error);
  if (FServer == nullptr)
    return;  // clients then ask through the bus
  // libdbus calls the add function at once for the watches the server already has, so
  // FServerWatches is filled when this returns.
  dbus_server_set_watch_functions(
      FServer,
      [](DBusWatch* watch, void* self) -> dbus_bool_t {
        static_cast<TAtspiBridge*>(self)->FServerWatches.push_back(watch);
        return TRUE;
      },
      [](DBusWatch* watch, void* self) {
        std::erase(static_cast<TAtspiBridge*>(self)->FServerWatches, watch);
      },
      nullptr, this, nullptr);
  dbus_server_set_new_connection_function(
      FServer,
      [](DBusServer*, DBusConnection* connection, void* self) {
        auto peer = std::make_unique<TBus>();
        // libdbus drops its own reference after the callback. Without one taken here the new
        // client would be disconnected straight away; the TBus now owns it and closes it.
        peer->Connection = dbus_connection_ref(connection);
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        static_cast<TAtspiBridge*>(self)->FPeers.push_back(std::move(peer));
      },
      this, nullptr);
}

void TAtspiBridge::StopServer() {
  FPeers.clear();
  if (FServer != nullptr) {
    // Like a connection, a server has to be disconnected before its last reference is dropped.
    dbus_server_disconnect(FServer);
    dbus_server_unref(FServer);
    FServer = nullptr;
  }
  FServerWatches.clear();
}

void TAtspiBridge::ServePeers() {
  // A copy: handling a watch may add or remove watches.
  const std::vector<DBusWatch*> watches = FServerWatches;
  for (DBusWatch* watch : watches) {
    if (!dbus_watch_get_enabled(watch))
      continue;
    // A timeout of zero only looks whether a client is waiting. Handling the watch accepts it and
    // runs the new-connection callback, so the client is already in FPeers for the loop below and
    // is served in this same turn.
    pollfd p{dbus_watch_get_unix_fd(watch), POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0)
      dbus_watch_handle(watch, DBUS_WATCH_READABLE);
  }
  for (std::size_t i = 0; i < FPeers.size();) {
    if (Pump(*FPeers[i], true)) {
      ++i;
      continue;
    }
    // The next client slides into place i, so the index stays where it is.
    FPeers.erase(FPeers.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // May point to a client just erased. PumpOnce sets it again before every call it hands on, so
  // nothing is lost by clearing it.
  FReplyTo = nullptr;
}

void TAtspiBridge::StopWatching() {
  // An empty list takes back what the backend was asked to watch; it need not be told when nothing
  // was asked.
  if (FBackend != nullptr && !FWatched.empty())
    FBackend->WatchDescriptors({});
  FWatched.clear();
  FBackendWatches = false;
  FBackend = nullptr;
  FWaker.reset();
}

void TAtspiBridge::StartSession() {
  FStage = TStage::Connecting;
  if (!FSession.Open(FSessionAddress)) {
    FStage = TStage::Off;
    return;
  }
  FSession.Hello([this](bool ok) {
    if (!ok) {
      FSession.Close();
      return;
    }
    // The watch on the name is requested before the address is asked for. A bus that starts just
    // after a failed question is then still noticed, and asked again.
    FSession.AddMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
        "member='NameOwnerChanged',arg0='org.a11y.Bus'");
    AskBusAddress();
  });
}

void TAtspiBridge::AskBusAddress() {
  DBusMessage* m =
      dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
  FSession.Call(m, [this](DBusMessage* reply) {
    const char* address = nullptr;
    // Without an answer there is no accessibility bus yet: it is asked
    // for again when its name gets an owner.
    if (reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) &&
        *address != '\0')
      ConnectAccessibilityBus(address);
  });
}

void TAtspiBridge::ConnectAccessibilityBus(const std::string& address) {
  // Two questions for the address can be on their way at once, as a new owner of the name is asked
  // without waiting for the old one. The first good answer wins and later ones end here.
  if (FAccessibility.Connection != nullptr)
    return;
  if (!FAccessibility.Open(address))
    return;
  // Set only once the connection is open. When opening fails the stage stays Connecting, and the
  // next owner of the bus's name brings another attempt.
  FStage = TStage::Registering;
  FAccessibility.Hello([this](bool ok) {
    if (!ok) {
      FAccessibility.Close();
      FStage = TStage::Connecting;
      return;
    }
    StartServer();
    // These rules go out before Embed on the same connection, so the bus has them first: a
    // registry that appears, or a listener that registers, while the embedding is under way is not
    // missed.
    FAccessibility.AddMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
        "member='NameOwnerChanged',arg0='org.a11y.atspi.Registry'");
    FAccessibility.AddMatch(
        "type='signal',interface='org.a11y.atspi.Registry',member='EventListenerRegistered'");
    FAccessibility.AddMatch(
        "type='signal',interface='org.a11y.atspi.Registry',member='EventListenerDeregistered'");
    Embed();
  });
}

void TAtspiBridge::Embed() {
  DBusMessage* m =
      dbus_message_new_method_call(RegistryName, RootPath, "org.a11y.atspi.Socket", "Embed");
  // Offers the program's root to the registry as a pair of bus name and path. The answer is a pair
  // of the same form, the desktop that becomes the root's parent.
  TWriter(m).Ref(FAccessibility.UniqueName, RootPath);
  FAccessibility.Call(m, [this](DBusMessage* reply) { Embedded(reply); });
}

void TAtspiBridge::Embedded(DBusMessage* reply) {
  DBusMessageIter it, ref;
  if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
      !dbus_message_iter_init(reply, &it) ||
      dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRUCT) {
    // No registry yet: joined when one appears.
    return;
  }
  dbus_message_iter_recurse(&it, &ref);
  const char* bus = nullptr;
  const char* path = nullptr;
  // The pointers lead into the reply, which lives only as long as the handler runs; assigning them
  // to strings below makes the copies that are kept.
  dbus_message_iter_get_basic(&ref, &bus);
  dbus_message_iter_next(&ref);
  dbus_message_iter_get_basic(&ref, &path);
  FDesktopBus = bus;
  FDesktopPath = path;
  FStage = TStage::Registered;
  // A new registry starts from the tree as it is now; the next walk only remembers the nodes and
  // sends no events.
  FSnapshots.clear();
  ReadListeners();
}

void TAtspiBridge::ReadListeners() {
  DBusMessage* m = dbus_message_new_method_call(RegistryName, RegistryPath,
                                                "org.a11y.atspi.Registry", "GetRegisteredEvents");
  FAccessibility.Call(m, [this](DBusMessage* reply) {
    DBusMessageIter it, array, entry;
    if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_iter_init(reply, &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
      return;
    // Emptied only when a proper answer is there. The registry's list is complete, so it replaces
    // what signals have added meanwhile and no entry is doubled by it.
    FListeners.clear();
    for (dbus_message_iter_recurse(&it, &array);
         dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT;
         dbus_message_iter_next(&array)) {
      const char* bus = nullptr;
      const char* event = nullptr;
      dbus_message_iter_recurse(&array, &entry);
      dbus_message_iter_get_basic(&entry, &bus);
      dbus_message_iter_next(&entry);
      dbus_message_iter_get_basic(&entry, &event);
      FListeners.push_back(ParseListener(bus, event));
    }
  });
}

bool TAtspiBridge::Pump(TBus& bus, bool accessibility) {
  // Until the socket is empty (the waker reports only new arrivals), a
  // bounded number of reads a turn, so that a flood cannot hold the loop.
  for (int round = 0; round < 64 && bus.Connection != nullptr; ++round) {
    if (!PumpOnce(bus, accessibility))
      return false;
    // A handler may have closed the bus, so the connection is tested before its descriptor is
    // used. What is still unread after the last round is seen by Arm, which then has the next turn
    // come at once.
    if (bus.Connection == nullptr || Unread(bus.Fd()) <= 0)
      break;
  }
  return true;
}

bool TAtspiBridge::PumpOnce(TBus& bus, bool accessibility) {
  if (!dbus_connection_read_write(bus.Connection, 0))
    return false;
  while (DBusMessage* message = dbus_connection_pop_message(bus.Connection)) {
    switch (dbus_message_get_type(message)) {
      case DBUS_MESSAGE_TYPE_METHOD_RETURN:
      case DBUS_MESSAGE_TYPE_ERROR: {
        auto it = bus.Pending.find(dbus_message_get_reply_serial(message));
        // An unknown serial belongs to a call that has expired or was sent without a handler.
        if (it != bus.Pending.end()) {
          // The entry is gone before its handler runs, because the handler may make new calls on
          // this bus or close it, and either changes Pending. Error replies are passed as null, so
          // handlers know one kind of failure only.
          auto handler = std::move(it->second.Handler);
          bus.Pending.erase(it);
          handler(dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_ERROR ? nullptr : message);
        }
        break;
      }
      case DBUS_MESSAGE_TYPE_SIGNAL:
        // libdbus itself puts this signal in the queue when the connection drops, behind the
        // messages that came before, so those are still handled. It is released here because the
        // return skips the common release below.
        if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
          dbus_message_unref(message);
          return false;
        }
        HandleSignal(message, accessibility);
        break;
      case DBUS_MESSAGE_TYPE_METHOD_CALL:
        if (accessibility) {
          // The same question can come over the bus or from a client connected directly;
          // HandleCall sends its answer back the way it came.
          FReplyTo = &bus;
          HandleCall(message);
        }
        break;
      default:
        break;
    }
    dbus_message_unref(message);
    // A handler may have closed the connection it came on.
    if (bus.Connection == nullptr)
      return true;
  }
  return dbus_connection_get_is_connected(bus.Connection) != FALSE;
}

void TAtspiBridge::HandleSignal(DBusMessage* message, bool accessibility) {
  if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
    // The signal carries the name, its old owner and its new one, with an empty string for none.
    // `before` is not used but has to be read to reach the third argument.
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                               DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID))
      return;
    // A new owner is asked at once, even while a call to the old one
    // waits: that one may never be answered.
    if (!accessibility && std::strcmp(name, "org.a11y.Bus") == 0 && *after != '\0' &&
        FAccessibility.Connection == nullptr)
      AskBusAddress();
    if (accessibility && std::strcmp(name, RegistryName) == 0) {
      if (*after == '\0') {
        // The registry went: nobody listens until another embeds the tree.
        FListeners.clear();
        FDesktopBus.clear();
        FDesktopPath = NullPath;
        FStage = TStage::Registering;
      } else if (FStage != TStage::Registered) {
        Embed();
      }
    }
    return;
  }
  if (!accessibility)
    return;
  const bool added =
      dbus_message_is_signal(message, "org.a11y.atspi.Registry", "EventListenerRegistered");
  if (added ||
      dbus_message_is_signal(message, "org.a11y.atspi.Registry", "EventListenerDeregistered")) {
    const char* bus = nullptr;
    const char* event = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &bus, DBUS_TYPE_STRING, &event,
                               DBUS_TYPE_INVALID))
      return;
    TListener l = ParseListener(bus, event);
    if (added) {
      // Snapshots are not kept up while nobody listens. Left in place, they would make everything
      // that changed in the meantime go out as events to the newcomer.
      if (FListeners.empty())
        FSnapshots.clear();  // the first listener: changes count from now
      FListeners.push_back(std::move(l));
      return;
    }
    // Both sides went through ParseListener, so differences in case or dashes do not matter. One
    // entry is removed, even if the client has several equal ones.
    auto it = std::find_if(FListeners.begin(), FListeners.end(), [&](const TListener& x) {
      return x.Bus == l.Bus && std::equal(std::begin(x.Parts), std::end(x.Parts), l.Parts);
    });
    if (it != FListeners.end())
      FListeners.erase(it);
  }
}

std::string TAtspiBridge::PathOf(TAccessibleId id) const {
  if (id == 0)
    return NullPath;
  if (FModel != nullptr && id == FModel->Root())
    return RootPath;
  return NodePathPrefix + std::to_string(id);
}

TAccessibleId TAtspiBridge::IdOfPath(const char* path) const {
  if (path == nullptr || FModel == nullptr)
    return 0;
  if (std::strcmp(path, RootPath) == 0)
    return FModel->Root();
  const std::size_t prefix = std::strlen(NodePathPrefix);
  if (std::strncmp(path, NodePathPrefix, prefix) != 0)
    return 0;
  char* end = nullptr;
  // The whole rest of the path must be digits: "17" gives 17, while "17/x" or nothing after the
  // prefix gives 0, which means no node. That the node exists is not checked here; Answer finds
  // out when it describes it.
  const unsigned long long id = std::strtoull(path + prefix, &end, 10);
  return end != path + prefix && *end == '\0' ? id : 0;
}

// The name is always the one on the accessibility bus, also in answers to directly connected
// clients, so that one object has the same reference on either way.
void TAtspiBridge::AppendRef(TWriter& w, TAccessibleId id) {
  if (id == 0)
    w.Ref("", NullPath);
  else
    w.Ref(FAccessibility.UniqueName, PathOf(id));
}

std::vector<std::string> TAtspiBridge::InterfacesOf(TAccessibleId id,
                                                    const TAccessibleNode& node) const {
  std::vector<std::string> out{IfaceAccessible};
  // The root stands for the program and has no place on the screen, so it gets no Component;
  // Answer turns down the remaining interfaces for it as well.
  if (id == FModel->Root()) {
    out.emplace_back(IfaceApplication);
    return out;
  }
  out.emplace_back(IfaceComponent);
  if (!node.Actions.empty())
    out.emplace_back(IfaceAction);
  if (node.HasText)
    out.emplace_back(IfaceText);
  if (node.EditableText)
    out.emplace_back(IfaceEditableText);
  if (node.HasValue)
    out.emplace_back(IfaceValue);
  if (node.HasSelection)
    out.emplace_back(IfaceSelection);
  return out;
}

void TAtspiBridge::AppendStates(TWriter& w, std::uint32_t states) {
  // AT-SPI sends the 64 bits as two 32-bit words, the low one first. asEnabled alone gives 256 +
  // 16777216 = 16777472 and 0; asReadOnly is bit 43, which is bit 11 of the second word, so it
  // gives 0 and 2048.
  std::uint64_t bits = 0;
  for (const TStateMap& s : StateMap)
    if ((states & s.Bit) != 0)
      bits |= std::uint64_t{1} << s.Atspi;
  w.Open(DBUS_TYPE_ARRAY, "u")
      .UInt(static_cast<std::uint32_t>(bits))
      .UInt(static_cast<std::uint32_t>(bits >> 32))
      .Close();
}

void TAtspiBridge::AppendCacheItem(TWriter& w, TAccessibleId id) {
  // The order of what is written has to follow the signature GetItems opens its array with: the
  // object, the application, the parent, the index, the number of children, the interfaces, the
  // name, the role, the description and the states.
  TAccessibleNode node;
  FModel->Describe(id, node);
  w.Open(DBUS_TYPE_STRUCT);
  AppendRef(w, id);
  AppendRef(w, FModel->Root());
  if (id == FModel->Root())
    w.Ref(FDesktopBus, FDesktopPath);
  else
    AppendRef(w, FModel->Parent(id));
  w.Int(FModel->IndexInParent(id)).Int(FModel->ChildCount(id));
  w.Open(DBUS_TYPE_ARRAY, "s");
  for (const std::string& iface : InterfacesOf(id, node))
    w.Str(iface);
  w.Close();
  w.Str(node.Name).UInt(RoleNumber(node.Role)).Str(node.Description);
  AppendStates(w, node.States);
  w.Close();
}

bool TAtspiBridge::AppendProperty(TWriter& w, TAccessibleId id, const TAccessibleNode& node,
                                  const std::string& iface, const std::string& name) {
  // Writes exactly one variant and returns true, or writes nothing and returns false. GetAll
  // depends on this when it puts its own value in place of one that was refused.
  if (iface == IfaceAccessible) {
    if (name == "Name")
      w.Open(DBUS_TYPE_VARIANT, "s").Str(node.Name).Close();
    else if (name == "Description")
      w.Open(DBUS_TYPE_VARIANT, "s").Str(node.Description).Close();
    else if (name == "Parent") {
      w.Open(DBUS_TYPE_VARIANT, "(so)");
      if (id == FModel->Root())
        w.Ref(FDesktopBus, FDesktopPath);
      else
        AppendRef(w, FModel->Parent(id));
      w.Close();
    } else if (name == "ChildCount") {
      w.Open(DBUS_TYPE_VARIANT, "i").Int(FModel->ChildCount(id)).Close();
    } else if (name == "Locale" || name == "AccessibleId" || name == "HelpText")
      w.Open(DBUS_TYPE_VARIANT, "s").Str("").Close();
    else
      return false;
    return true;
  }
  if (iface == IfaceApplication && id == FModel->Root()) {
    if (name == "ToolkitName")
      w.Open(DBUS_TYPE_VARIANT, "s").Str("aligning").Close();
    else if (name == "Version")
      w.Open(DBUS_TYPE_VARIANT, "s").Str("1.0").Close();
    else if (name == "AtspiVersion")
      w.Open(DBUS_TYPE_VARIANT, "s").Str("2.1").Close();
    else if (name == "Id")
      w.Open(DBUS_TYPE_VARIANT, "i").Int(FApplicationId).Close();
    else
      return false;
    return true;
  }
  if (iface == IfaceSelection && node.HasSelection && name == "NSelectedChildren") {
    w.Open(DBUS_TYPE_VARIANT, "i").Int(FModel->SelectedCount(id)).Close();
    return true;
  }
  if (iface == IfaceAction && name == "NActions") {
    w.Open(DBUS_TYPE_VARIANT, "i").Int(static_cast<int>(node.Actions.size())).Close();
    return true;
  }
  if (iface == IfaceValue && node.HasValue) {
    double value = 0;
    if (name == "MinimumValue")
      value = node.Value.Minimum;
    else if (name == "MaximumValue")
      value = node.Value.Maximum;
    else if (name == "CurrentValue")
      value = node.Value.Current;
    else if (name == "MinimumIncrement")
      value = node.Value.Increment;
    else
      return false;
    w.Open(DBUS_TYPE_VARIANT, "d").Double(value).Close();
    return true;
  }
  if (iface == IfaceText && node.HasText) {
    // The model gives offsets in bytes, so both properties are counted through the text, which is
    // fetched anew for each of them.
    TAccessibleText text;
    FModel->GetText(id, text);
    if (name == "CharacterCount")
      w.Open(DBUS_TYPE_VARIANT, "i")
          .Int(CharsOf(text.Text, static_cast<int>(text.Text.size())))
          .Close();
    else if (name == "CaretOffset")
      w.Open(DBUS_TYPE_VARIANT, "i").Int(CharsOf(text.Text, text.Caret)).Close();
    else
      return false;
    return true;
  }
  return false;
}

void TAtspiBridge::HandleCall(DBusMessage* call) {
  const char* iface = dbus_message_get_interface(call);
  const char* member = dbus_message_get_member(call);
  const char* path = dbus_message_get_path(call);
  DBusMessage* reply = nullptr;
  // D-Bus lets a call leave out its interface. Such a call is not guessed at but gets the error
  // below.
  if (iface != nullptr && member != nullptr && path != nullptr) {
    if (std::strcmp(iface, "org.freedesktop.DBus.Peer") == 0 && std::strcmp(member, "Ping") == 0) {
      reply = dbus_message_new_method_return(call);
    } else if (std::strcmp(path, CachePath) == 0 && std::strcmp(iface, IfaceCache) == 0 &&
               std::strcmp(member, "GetItems") == 0) {
      ++FRequests;
      reply = dbus_message_new_method_return(call);
      TWriter w(reply);
      w.Open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)");
      // A stack gives a walk from parents to children. The children are added last to first, so
      // the first is on top: 1, 2, 3 go in as 3, 2, 1 and come out in the model's order, each
      // followed by its own subtree.
      std::vector<TAccessibleId> pending{FModel->Root()}, children;
      while (!pending.empty()) {
        const TAccessibleId id = pending.back();
        pending.pop_back();
        AppendCacheItem(w, id);
        FModel->Children(id, children);
        pending.insert(pending.end(), children.rbegin(), children.rend());
      }
      w.Close();
    } else if (TAccessibleId id = IdOfPath(path); id != 0) {
      ++FRequests;
      reply = Answer(call, id, iface, member);
    }
  }
  if (reply == nullptr)
    reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD,
                                   "No such object, interface or method here");
  // A caller that wants no reply gets none, not even an error; the message then has to be released
  // here, while Send takes it over.
  if (!dbus_message_get_no_reply(call) && FReplyTo != nullptr)
    FReplyTo->Send(reply);
  else
    dbus_message_unref(reply);
}

DBusMessage* TAtspiBridge::Answer(DBusMessage* call, TAccessibleId id, const std::string& iface,
                                  const std::string& member) {
  TAccessibleNode node;
  if (!FModel->Describe(id, node))
    return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_OBJECT, "The object is gone");
  DBusMessage* reply = dbus_message_new_method_return(call);
  TWriter w(reply);
  const bool root = id == FModel->Root();
  // Drops the reply with all that was written to it and gives the null that makes HandleCall send
  // the error. It must be returned at once, as the writer still refers to the released message.
  const auto fail = [&] {
    dbus_message_unref(reply);
    return static_cast<DBusMessage*>(nullptr);
  };
  dbus_int32_t a = 0, b = 0, c = 0;
  dbus_uint32_t u = 0;
  const char* s = nullptr;
  // libdbus stops at the first DBUS_TYPE_INVALID, so unused places may stay at their defaults. The
  // types must match exactly, or the branch is not taken; further arguments in the call are
  // ignored, which lets Set be recognised by its two leading strings. Strings read this way point
  // into `call` and live as long as it does.
  const auto args = [&](int t1, void* p1, int t2 = DBUS_TYPE_INVALID, void* p2 = nullptr,
                        int t3 = DBUS_TYPE_INVALID, void* p3 = nullptr) {
    return dbus_message_get_args(call, nullptr, t1, p1, t2, p2, t3, p3, DBUS_TYPE_INVALID) != FALSE;
  };
  // Converts a point of `coords` (0 screen, 1 window, 2 parent) to window
  // coordinates of the node's window.
  const auto toWindow = [&](int x, int y, std::uint32_t coords) {
    // With the window at (100, 50) on the screen, the screen point (130, 70) becomes (30, 20).
    // Kinds of coordinates other than 0 and 2 are taken as window coordinates already.
    if (coords == 0)
      return TPoint{x - node.WindowOrigin.X, y - node.WindowOrigin.Y};
    if (coords == 2) {
      TAccessibleNode parent;
      FModel->Describe(FModel->Parent(id), parent);
      return TPoint{x + parent.Bounds.Left, y + parent.Bounds.Top};
    }
    return TPoint{x, y};
  };
  // The reverse of toWindow for a rectangle: a left edge of 30 in a window at 100 becomes 130 on
  // the screen. Width and height stay as they are.
  const auto fromWindow = [&](TRect r, std::uint32_t coords) {
    if (coords == 0)
      return Bounds(r.Left + node.WindowOrigin.X, r.Top + node.WindowOrigin.Y, r.Width(),
                    r.Height());
    if (coords == 2) {
      TAccessibleNode parent;
      FModel->Describe(FModel->Parent(id), parent);
      return Bounds(r.Left - parent.Bounds.Left, r.Top - parent.Bounds.Top, r.Width(), r.Height());
    }
    return r;
  };

  if (iface == IfaceProperties) {
    const char* pi = nullptr;
    const char* pn = nullptr;
    if (member == "Get" && args(DBUS_TYPE_STRING, &pi, DBUS_TYPE_STRING, &pn)) {
      if (!AppendProperty(w, id, node, pi, pn))
        return fail();
    } else if (member == "GetAll" && args(DBUS_TYPE_STRING, &pi)) {
      // Has to name the same properties AppendProperty knows; one added there is not seen by
      // GetAll until it is listed here. An interface that is not in the map gives an empty
      // dictionary, not an error.
      static const std::map<std::string, std::vector<std::string>> names = {
          {IfaceAccessible,
           {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText"}},
          {IfaceApplication, {"ToolkitName", "Version", "AtspiVersion", "Id"}},
          {IfaceAction, {"NActions"}},
          {IfaceText, {"CharacterCount", "CaretOffset"}},
          {IfaceValue, {"MinimumValue", "MaximumValue", "CurrentValue", "MinimumIncrement"}},
          {IfaceSelection, {"NSelectedChildren"}}};
      w.Open(DBUS_TYPE_ARRAY, "{sv}");
      if (auto it = names.find(pi); it != names.end())
        for (const std::string& name : it->second) {
          w.Open(DBUS_TYPE_DICT_ENTRY).Str(name);
          // The name is already written, and a dictionary entry must have a value too, so a
          // property this node does not have, such as CurrentValue on a label, gets an empty
          // string.
          if (!AppendProperty(w, id, node, pi, name))
            w.Open(DBUS_TYPE_VARIANT, "s").Str("").Close();
          w.Close();
        }
      w.Close();
    } else if (member == "Set" && root && args(DBUS_TYPE_STRING, &pi, DBUS_TYPE_STRING, &pn) &&
               std::string(pi) == IfaceApplication && std::string(pn) == "Id") {
      DBusMessageIter it, value;
      // The two steps pass the interface and the property name; recursing then enters the variant
      // that holds the new value. A value of another type leaves the id as it was, and the call is
      // still answered.
      dbus_message_iter_init(call, &it);
      dbus_message_iter_next(&it);
      dbus_message_iter_next(&it);
      dbus_message_iter_recurse(&it, &value);
      if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_INT32)
        dbus_message_iter_get_basic(&value, &FApplicationId);
    } else if (member == "Set" && node.HasValue &&
               args(DBUS_TYPE_STRING, &pi, DBUS_TYPE_STRING, &pn) &&
               std::string(pi) == IfaceValue && std::string(pn) == "CurrentValue") {
      // A client sets the value as a double; one that sends another number
      // is taken at its word as well.
      DBusMessageIter it, value;
      dbus_message_iter_init(call, &it);
      dbus_message_iter_next(&it);
      dbus_message_iter_next(&it);
      dbus_message_iter_recurse(&it, &value);
      double d = 0;
      // The type inside the variant is the sender's choice, and reading it into a variable of
      // another type would misread the bytes, so each accepted type is read into its own. Other
      // types are refused.
      switch (dbus_message_iter_get_arg_type(&value)) {
        case DBUS_TYPE_DOUBLE:
          dbus_message_iter_get_basic(&value, &d);
          break;
        case DBUS_TYPE_INT32:
          dbus_message_iter_get_basic(&value, &a);
          d = a;
          break;
        default:
          return fail();
      }
      if (!FModel->SetValue(id, d))
        return fail();
    } else {
      return fail();
    }
    return reply;
  }

  if (iface == IfaceAccessible) {
    std::vector<TAccessibleId> children;
    if (member == "GetChildren") {
      FModel->Children(id, children);
      w.Open(DBUS_TYPE_ARRAY, "(so)");
      for (TAccessibleId child : children)
        AppendRef(w, child);
      w.Close();
    } else if (member == "GetChildAtIndex" && args(DBUS_TYPE_INT32, &a)) {
      AppendRef(w, FModel->ChildAt(id, a));
    } else if (member == "GetIndexInParent") {
      w.Int(root ? -1 : FModel->IndexInParent(id));
    } else if (member == "GetRole") {
      w.UInt(RoleNumber(node.Role));
    } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
      w.Str(RoleName(node.Role));
    } else if (member == "GetState") {
      AppendStates(w, node.States);
    } else if (member == "GetAttributes") {
      w.Open(DBUS_TYPE_ARRAY, "{ss}").Close();
    } else if (member == "GetApplication") {
      AppendRef(w, FModel->Root());
    } else if (member == "GetInterfaces") {
      w.Open(DBUS_TYPE_ARRAY, "s");
      for (const std::string& i : InterfacesOf(id, node))
        w.Str(i);
      w.Close();
    } else if (member == "GetRelationSet") {
      // One relation of each kind, with all of its targets (the members of
      // a group), in the order the model gives them.
      w.Open(DBUS_TYPE_ARRAY, "(ua(so))");
      // The kinds are gathered first, in the order they first appear. With MemberOf A, LabelledBy
      // L and MemberOf B this sends two entries: 5 with A and B, then 2 with L.
      std::vector<TAccessibleRelationKind> kinds;
      for (const TAccessibleRelation& r : node.Relations)
        if (std::find(kinds.begin(), kinds.end(), r.Kind) == kinds.end())
          kinds.push_back(r.Kind);
      for (TAccessibleRelationKind kind : kinds) {
        w.Open(DBUS_TYPE_STRUCT).UInt(RelationNumber(kind));
        w.Open(DBUS_TYPE_ARRAY, "(so)");
        for (const TAccessibleRelation& r : node.Relations)
          if (r.Kind == kind)
            AppendRef(w, r.Target);
        w.Close().Close();
      }
      w.Close();
    } else {
      return fail();
    }
    return reply;
  }

  if (iface == IfaceApplication && root) {
    if (member == "GetLocale")
      w.Str("");
    else if (member == "GetApplicationBusAddress") {
      // libdbus returns a string of its own that the caller must free, and dbus_free accepts null.
      // An empty address tells the client that there is no direct way and it should stay on the
      // bus.
      char* address = FServer != nullptr ? dbus_server_get_address(FServer) : nullptr;
      w.Str(address != nullptr ? address : "");
      dbus_free(address);
    } else
      return fail();
    return reply;
  }
  // The interfaces below are for nodes inside the program; InterfacesOf does not list them for the
  // root.
  if (root)
    return fail();

  if (iface == IfaceComponent) {
    if (member == "GetExtents" && args(DBUS_TYPE_UINT32, &u)) {
      const TRect r = fromWindow(node.Bounds, u);
      w.Open(DBUS_TYPE_STRUCT).Int(r.Left).Int(r.Top).Int(r.Width()).Int(r.Height()).Close();
    } else if (member == "GetPosition" && args(DBUS_TYPE_UINT32, &u)) {
      const TRect r = fromWindow(node.Bounds, u);
      w.Int(r.Left).Int(r.Top);
    } else if (member == "GetSize") {
      w.Int(node.Bounds.Width()).Int(node.Bounds.Height());
    } else if (member == "Contains" &&
               args(DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_UINT32, &u)) {
      // A node's bounds are in window coordinates, so the point is brought to the same before the
      // two are compared.
      const TPoint p = toWindow(a, b, u);
      w.Bool(node.Bounds.Contains(p.X, p.Y));
    } else if (member == "GetAccessibleAtPoint" &&
               args(DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_UINT32, &u)) {
      AppendRef(w, FModel->NodeAtPoint(id, toWindow(a, b, u)));
    } else if (member == "GetLayer") {
      // Windows lie in the window layer, what is inside them in the widget one.
      w.UInt(FModel->Parent(id) == FModel->Root() ? 7 : 3);
    } else if (member == "GetMDIZOrder") {
      w.Short(0);
    } else if (member == "GetAlpha") {
      w.Double(1.0);
    } else if (member == "GrabFocus") {
      w.Bool(FModel->GrabFocus(id));
    } else if (member == "SetExtents" || member == "SetPosition" || member == "SetSize" ||
               member == "ScrollTo" || member == "ScrollToPoint") {
      // The layout is the program's: a client does not move controls.
      w.Bool(false);
    } else {
      return fail();
    }
    return reply;
  }

  if (iface == IfaceAction) {
    // Guards the direct access to the list of names: an index outside it is answered with an empty
    // name instead of an error.
    const auto valid = [&](int i) { return i >= 0 && i < static_cast<int>(node.Actions.size()); };
    if (member == "GetActions") {
      w.Open(DBUS_TYPE_ARRAY, "(sss)");
      for (const std::string& name : node.Actions)
        w.Open(DBUS_TYPE_STRUCT).Str(name).Str("").Str("").Close();
      w.Close();
    } else if ((member == "GetName" || member == "GetLocalizedName") && args(DBUS_TYPE_INT32, &a)) {
      w.Str(valid(a) ? node.Actions[static_cast<std::size_t>(a)] : "");
    } else if ((member == "GetDescription" || member == "GetKeyBinding") &&
               args(DBUS_TYPE_INT32, &a)) {
      w.Str("");
    } else if (member == "DoAction" && args(DBUS_TYPE_INT32, &a)) {
      w.Bool(FModel->DoAction(id, a));
    } else {
      return fail();
    }
    return reply;
  }

  if (iface == IfaceSelection && node.HasSelection) {
    if (member == "GetSelectedChild" && args(DBUS_TYPE_INT32, &a)) {
      AppendRef(w, FModel->SelectedChild(id, a));
    } else if (member == "SelectChild" && args(DBUS_TYPE_INT32, &a)) {
      w.Bool(FModel->SelectChild(id, a, true));
    } else if (member == "DeselectChild" && args(DBUS_TYPE_INT32, &a)) {
      w.Bool(FModel->SelectChild(id, a, false));
    } else if (member == "DeselectSelectedChild" && args(DBUS_TYPE_INT32, &a)) {
      // The n-th selected child, which is a child now only when in view.
      const TAccessibleId child = FModel->SelectedChild(id, a);
      // SelectedChild counts among the selected ones, while SelectChild counts among all children,
      // so the index has to be looked up anew. -1 marks a child that cannot be reached this way,
      // and the answer is then false.
      const int index =
          child != 0 && FModel->Parent(child) == id ? FModel->IndexInParent(child) : -1;
      w.Bool(index >= 0 && FModel->SelectChild(id, index, false));
    } else if (member == "IsChildSelected" && args(DBUS_TYPE_INT32, &a)) {
      w.Bool(FModel->IsChildSelected(id, a));
    } else if (member == "SelectAll") {
      w.Bool(FModel->SelectAll(id, true));
    } else if (member == "ClearSelection") {
      w.Bool(FModel->SelectAll(id, false));
    } else {
      return fail();
    }
    return reply;
  }

  if ((iface == IfaceText || iface == IfaceEditableText) && node.HasText) {
    TAccessibleText text;
    FModel->GetText(id, text);
    const std::string& t = text.Text;
    // Clients count in characters and the model in bytes. `count` and the offsets that come from a
    // client are in characters until `bytes` or BytesOf converts them.
    const int count = CharsOf(t, static_cast<int>(t.size()));
    // A range of characters; an end of -1 means the end of the text.
    const auto bytes = [&](int start, int end) {
      // The start is limited by the end, so a reversed range becomes an empty one and a length is
      // never negative. In "aéb", (1, -1) gives the bytes 1 to 4, and (5, 2) gives 3 to 3.
      if (end < 0 || end > count)
        end = count;
      start = std::clamp(start, 0, end);
      return std::pair{BytesOf(t, start), BytesOf(t, end)};
    };
    if (iface == IfaceEditableText) {
      if (!node.EditableText)
        return fail();
      if (member == "SetTextContents" && args(DBUS_TYPE_STRING, &s)) {
        w.Bool(FModel->ReplaceText(id, 0, static_cast<int>(t.size()), s));
      } else if (member == "InsertText" &&
                 args(DBUS_TYPE_INT32, &a, DBUS_TYPE_STRING, &s, DBUS_TYPE_INT32, &b)) {
        // `b` is the length of what to insert, in bytes of `s`.
        std::string_view piece(s);
        // A negative length would turn into a huge one as an unsigned number and take in
        // everything, so it is raised to 0. A length beyond the string is cut to its end by
        // substr.
        piece = piece.substr(0, static_cast<std::size_t>(std::max(b, 0)));
        const int at = bytes(a, a).first;
        w.Bool(FModel->ReplaceText(id, at, at, piece));
      } else if (member == "DeleteText" && args(DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b)) {
        const auto [from, to] = bytes(a, b);
        w.Bool(FModel->ReplaceText(id, from, to, ""));
      } else if (member == "CopyText" && args(DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b)) {
        // No reply is expected for a copy.
      } else if (member == "CutText" || member == "PasteText") {
        w.Bool(false);
      } else {
        return fail();
      }
      return reply;
    }
    if (member == "GetText" && args(DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b)) {
      const auto [from, to] = bytes(a, b);
      w.Str(std::string_view(t).substr(static_cast<std::size_t>(from),
                                       static_cast<std::size_t>(to - from)));
    } else if (member == "GetCharacterAtOffset" && args(DBUS_TYPE_INT32, &a)) {
      const auto [from, to] = bytes(a, a + 1);
      // The code point, decoded from its UTF-8 bytes.
      int cp = 0;
      if (from < to) {
        const auto* p = reinterpret_cast<const unsigned char*>(t.data()) + from;
        const int n = to - from;
        // The first byte of a sequence of n bytes has n + 1 bits of marking, which the mask
        // removes; each later byte adds six bits. For é, C3 A9, n is 2: C3 & 1F is 3, shifted by
        // six it is 192, and with 29 hex, which is 41, it makes 233. At the end of the text the
        // range is empty and the answer is 0.
        cp = n == 1 ? p[0] : (p[0] & (0xFF >> (n + 1)));
        for (int i = 1; i < n; ++i)
          cp = (cp << 6) | (p[i] & 0x3F);
      }
      w.Int(cp);
    } else if ((member == "GetStringAtOffset" || member == "GetTextAtOffset" ||
                member == "GetTextBeforeOffset" || member == "GetTextAfterOffset") &&
               args(DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &u)) {
      // The piece of text at the offset: a character, a word (between
      // blanks), or, for sentences, lines and paragraphs, the whole single
      // line. GetStringAtOffset counts granularities (0 character, 1 word,
      // 2 sentence, ...), the others boundary types (0 character, 1 and 2
      // word starts and ends, 3 and 4 sentences, 5 and 6 lines).
      const bool granularity = member == "GetStringAtOffset";
      const bool character = u == 0;
      const bool word = granularity ? u == 1 : (u == 1 || u == 2);
      int from = std::clamp(static_cast<int>(a), 0, count);
      if (member == "GetTextBeforeOffset")
        from = std::max(from - 1, 0);
      if (member == "GetTextAfterOffset")
        from = std::min(from + 1, count);
      // The whole text is the answer unless a character or a word was asked for, as the edit holds
      // a single line.
      int start = 0, end = count;
      if (character) {
        start = from;
        end = std::min(from + 1, count);
      } else if (word) {
        const auto blank = [&](int i) {
          // The offset `i` must lie before the end of the text, as it is used to read a byte; the
          // loops below test their limits first for that reason.
          const int at = BytesOf(t, i);
          return t[static_cast<std::size_t>(at)] == ' ';
        };
        // A word takes the blanks after it along. In "one two", offsets 0 to 3 all give "one "
        // with 0 and 4, since from the blank at 3 the start still runs back to 0; offsets 4 to 7
        // give "two" with 4 and 7.
        start = from;
        while (start > 0 && !blank(start - 1))
          --start;
        end = from;
        while (end < count && !blank(end))
          ++end;
        while (end < count && blank(end))
          ++end;
      }
      const auto [bs, be] = bytes(start, end);
      w.Str(std::string_view(t).substr(static_cast<std::size_t>(bs),
                                       static_cast<std::size_t>(be - bs)));
      // The limits go back in characters, as the client counts, not as the byte offsets used to
      // cut the text.
      w.Int(start).Int(end);
    } else if (member == "SetCaretOffset" && args(DBUS_TYPE_INT32, &a)) {
      const int at = bytes(a, a).first;
      w.Bool(FModel->SetTextSelection(id, at, at));
    } else if (member == "GetNSelections") {
      w.Int(text.SelStart != text.SelEnd ? 1 : 0);
    } else if (member == "GetSelection" && args(DBUS_TYPE_INT32, &a)) {
      // There is at most one selection, number 0. With none, or for another number, the answer is
      // an empty range at 0.
      if (a == 0 && text.SelStart != text.SelEnd)
        w.Int(CharsOf(t, text.SelStart)).Int(CharsOf(t, text.SelEnd));
      else
        w.Int(0).Int(0);
    } else if ((member == "AddSelection" && args(DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b)) ||
               (member == "SetSelection" &&
                args(DBUS_TYPE_INT32, &c, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b) && c == 0)) {
      // Adding a selection and setting number 0 come to the same, since the model has room for
      // one.
      const auto [from, to] = bytes(a, b);
      w.Bool(FModel->SetTextSelection(id, from, to));
    } else if (member == "RemoveSelection" && args(DBUS_TYPE_INT32, &a)) {
      // Removing the selection shrinks it to the caret. Both offsets come from the model in bytes
      // and go back unconverted.
      w.Bool(a == 0 && FModel->SetTextSelection(id, text.Caret, text.Caret));
    } else if ((member == "GetAttributes" && args(DBUS_TYPE_INT32, &a)) ||
               (member == "GetAttributeRun" && args(DBUS_TYPE_INT32, &a, DBUS_TYPE_BOOLEAN, &u))) {
      // One run without attributes: the edit draws all of its text alike.
      w.Open(DBUS_TYPE_ARRAY, "{ss}").Close().Int(0).Int(count);
    } else if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
      w.Open(DBUS_TYPE_ARRAY, "{ss}").Close();
    } else {
      return fail();
    }
    return reply;
  }
  return fail();
}

bool TAtspiBridge::Listening(std::string_view category, std::string_view name,
                             std::string_view detail) const {
  // The caller must pass the squeezed forms, "statechanged" and not "StateChanged", since the
  // parts of the listeners are compared as they are. A listener to "object:state-changed" has an
  // empty third part, so it matches a change of any state.
  const std::string_view wanted[3] = {category, name, detail};
  for (const TListener& l : FListeners) {
    bool match = true;
    for (int i = 0; i < 3 && match; ++i)
      match = l.Parts[i].empty() || l.Parts[i] == wanted[i];
    if (match)
      return true;
  }
  return false;
}

void TAtspiBridge::Emit(TAccessibleId id, const char* iface, const char* member,
                        const std::string& detail, int detail1, int detail2,
                        const std::function<void(TWriter&)>& value) {
  DBusMessage* m = dbus_message_new_signal(PathOf(id).c_str(), iface, member);
  TWriter w(m);
  // Every event has the same form: the detail, two numbers, one variant and a dictionary, which is
  // left empty. `value` therefore has to write exactly one variant.
  w.Str(detail).Int(detail1).Int(detail2);
  value(w);
  w.Open(DBUS_TYPE_ARRAY, "{sv}").Close();
  FAccessibility.Send(m);
}

void TAtspiBridge::SendChanges() {
  // For events that carry no value of their own, since the variant may not be left out.
  const auto nothing = [](TWriter& w) { w.Open(DBUS_TYPE_VARIANT, "i").Int(0).Close(); };
  constexpr const char* Object = "org.a11y.atspi.Event.Object";
  for (auto& [id, snap] : FSnapshots)
    snap.Seen = false;
  std::vector<TAccessibleId> pending{FModel->Root()}, children;
  TAccessibleNode node;
  TAccessibleText text;
  TAccessibleId focused = 0;
  while (!pending.empty()) {
    const TAccessibleId id = pending.back();
    pending.pop_back();
    // A node that cannot be described is passed over with everything below it. Its snapshot stays
    // unseen and is dropped at the end.
    if (!FModel->Describe(id, node))
      continue;
    FModel->Children(id, children);
    // A node met for the first time is only remembered and sends nothing of its own; its parent
    // reports it as an added child. This is also why the first walk after a clearing is silent.
    // The reference into the map stays good, as insertions into an unordered_map do not move its
    // elements.
    auto [it, fresh] = FSnapshots.try_emplace(id);
    TSnapshot& snap = it->second;
    snap.Seen = true;
    if (node.HasText)
      FModel->GetText(id, text);
    if (!fresh) {
      if (snap.Name != node.Name && Listening("object", "propertychange", "accessiblename"))
        Emit(id, Object, "PropertyChange", "accessible-name", 0, 0,
             [&](TWriter& w) { w.Open(DBUS_TYPE_VARIANT, "s").Str(node.Name).Close(); });
      // Exclusive or leaves just the bits that differ: from enabled and visible to visible and
      // focused, these are enabled, sent with 0, and focused, sent with 1.
      const std::uint32_t changed = snap.States ^ node.States;
      for (const TStateMap& s : StateMap)
        if ((changed & s.Bit) != 0 && Listening("object", "statechanged", Squeeze(s.Name)))
          Emit(id, Object, "StateChanged", s.Name, (node.States & s.Bit) != 0 ? 1 : 0, 0, nothing);
      // Only noted here and sent after the walk, so that the focus event follows the changes of
      // all nodes. A node that loses the focus is not noted.
      if ((changed & asFocused) != 0 && (node.States & asFocused) != 0)
        focused = id;
      // Both turns must have a value; one that has just appeared is not a change from 0.
      if (node.HasValue && snap.HasValue && node.Value.Current != snap.Value &&
          Listening("object", "propertychange", "accessiblevalue"))
        Emit(id, Object, "PropertyChange", "accessible-value", 0, 0, [&](TWriter& w) {
          w.Open(DBUS_TYPE_VARIANT, "d").Double(node.Value.Current).Close();
        });
      if ((changed & asActive) != 0 &&
          Listening("window", (node.States & asActive) != 0 ? "activate" : "deactivate", ""))
        Emit(id, "org.a11y.atspi.Event.Window",
             (node.States & asActive) != 0 ? "Activate" : "Deactivate", "", 0, 0,
             [&](TWriter& w) { w.Open(DBUS_TYPE_VARIANT, "s").Str(node.Name).Close(); });
      if (snap.Bounds != node.Bounds && Listening("object", "boundschanged", ""))
        Emit(id, Object, "BoundsChanged", "", 0, 0, [&](TWriter& w) {
          const TRect& r = node.Bounds;
          w.Open(DBUS_TYPE_VARIANT, "(iiii)")
              .Open(DBUS_TYPE_STRUCT)
              .Int(r.Left)
              .Int(r.Top)
              .Int(r.Width())
              .Int(r.Height())
              .Close()
              .Close();
        });
      if (snap.Children != children && Listening("object", "childrenchanged", "")) {
        // Removals are sent with the old places, then additions with the new ones. From A, B, C to
        // A, C, D this is "remove" 1 for B and "add" 2 for D. Children that only changed places
        // send nothing. The reference to a removed child is made from its id alone, so the node
        // need not exist any more.
        for (std::size_t i = 0; i < snap.Children.size(); ++i)
          if (std::find(children.begin(), children.end(), snap.Children[i]) == children.end())
            Emit(id, Object, "ChildrenChanged", "remove", static_cast<int>(i), 0, [&](TWriter& w) {
              w.Open(DBUS_TYPE_VARIANT, "(so)");
              AppendRef(w, snap.Children[i]);
              w.Close();
            });
        for (std::size_t i = 0; i < children.size(); ++i)
          if (std::find(snap.Children.begin(), snap.Children.end(), children[i]) ==
              snap.Children.end())
            Emit(id, Object, "ChildrenChanged", "add", static_cast<int>(i), 0, [&](TWriter& w) {
              w.Open(DBUS_TYPE_VARIANT, "(so)");
              AppendRef(w, children[i]);
              w.Close();
            });
      }
      if (node.HasText && snap.HasText) {
        const std::string& before = snap.Text;
        const std::string& after = text.Text;
        if (before != after && Listening("object", "textchanged", "")) {
          // The one run that changed: the common start and end kept.
          std::size_t head = 0;
          while (head < before.size() && head < after.size() && before[head] == after[head])
            ++head;
          // Two characters may share their first byte, and the run has to start at a whole one.
          // From é (C3 A9) to è (C3 A8) the comparison stops at 1, and this steps back to 0.
          while (head > 0 && (static_cast<unsigned char>(before[head]) & 0xC0) == 0x80)
            --head;
          std::size_t tail = 0;
          // The end is compared only in what the common start left over, so no byte is counted
          // twice. From "aa" to "aaa" the start takes both letters, nothing remains of the old
          // text for the end, and one "a" is inserted at 2.
          while (tail < before.size() - head && tail < after.size() - head &&
                 before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
          // The same for the end, which must begin with a whole character: é (C3 A9) and ũ (C5 A9)
          // share their last byte, and it is given back here.
          while (tail > 0 &&
                 (static_cast<unsigned char>(before[before.size() - tail]) & 0xC0) == 0x80)
            --tail;
          // The position holds for both texts, as they are equal up to there. A replacement goes
          // out as a deletion and then an insertion at this one position, so a client that follows
          // in order arrives at the new text.
          const int at = CharsOf(before, static_cast<int>(head));
          const std::string gone = before.substr(head, before.size() - head - tail);
          const std::string added = after.substr(head, after.size() - head - tail);
          if (!gone.empty())
            Emit(id, Object, "TextChanged", "delete", at,
                 CharsOf(gone, static_cast<int>(gone.size())),
                 [&](TWriter& w) { w.Open(DBUS_TYPE_VARIANT, "s").Str(gone).Close(); });
          if (!added.empty())
            Emit(id, Object, "TextChanged", "insert", at,
                 CharsOf(added, static_cast<int>(added.size())),
                 [&](TWriter& w) { w.Open(DBUS_TYPE_VARIANT, "s").Str(added).Close(); });
        }
        const int caret = CharsOf(after, text.Caret);
        // A change of the text reports the caret even when its offset is the same, as it may now
        // stand between other characters.
        if ((before != after || snap.Caret != caret) && Listening("object", "textcaretmoved", ""))
          Emit(id, Object, "TextCaretMoved", "", caret, 0, nothing);
      }
    }
    // Remembered whether or not anyone listened to this kind of change, so that a listener who
    // comes later is not told of old ones.
    snap.Name = node.Name;
    snap.States = node.States;
    snap.Bounds = node.Bounds;
    snap.Children = children;
    snap.HasText = node.HasText;
    snap.HasValue = node.HasValue;
    snap.Value = node.Value.Current;
    // `text` belongs to this node only when it has text; otherwise it still holds that of a node
    // visited earlier. An old snapshot text does no harm, as HasText is tested before it is used.
    if (node.HasText) {
      snap.Text = text.Text;
      snap.Caret = CharsOf(text.Text, text.Caret);
    }
    pending.insert(pending.end(), children.begin(), children.end());
  }
  if (focused != 0 && Listening("focus", "", ""))
    Emit(focused, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, nothing);
  // Nodes not met in this walk are gone. Their parent has reported it if it is still there, and an
  // id that comes back later starts afresh.
  std::erase_if(FSnapshots, [](const auto& entry) { return !entry.second.Seen; });
}

}  // namespace

// Does not connect: the address is first used in the first Turn, so a bad one shows there, by the
// bridge going to Off, and not as null here.
std::unique_ptr<TAccessibilityBridge> CreateAtspiBridge(const std::string& sessionAddress) {
  return std::make_unique<TAtspiBridge>(sessionAddress);
}

std::unique_ptr<TAccessibilityBridge> CreateAtspiBridge() {
  // Only the exact value "1" turns the bridge off. Null from this function means that the program
  // runs without a bridge, so the caller has to test for it.
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off != nullptr && std::strcmp(off, "1") == 0)
    return nullptr;
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (session == nullptr || *session == '\0')
    return nullptr;
  return CreateAtspiBridge(session);
}

}  // namespace cl
