#include "backends/sdl/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "backend/Utf8Repair.h"

// Xlib names its return type Status, which is also the contract's field.
#undef Status

namespace cl {

namespace {

std::int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// --- Errors of the clipboard's connection -----------------------------------
// Xlib keeps one error handler for every connection of the process, and
// calls it when it reads an error, which for this connection happens only
// inside this class's calls. While one runs the handler below is the
// current one: it notes the errors of this connection (the window they
// name, so that a transfer to a vanished requestor is dropped) and hands
// any other to the handler before it.

Display* GDisplay = nullptr;
XErrorHandler GPrevious = nullptr;
int GDepth = 0;
std::vector<unsigned long> GBadWindows;

int OnError(Display* d, XErrorEvent* e) {
  if (d == GDisplay) {
    GBadWindows.push_back(e->resourceid);
    return 0;
  }
  return GPrevious != nullptr ? GPrevious(d, e) : 0;
}

class TErrorTrap {
 public:
  TErrorTrap() {
    if (GDepth++ == 0)
      GPrevious = XSetErrorHandler(OnError);
  }
  ~TErrorTrap() {
    if (--GDepth == 0)
      XSetErrorHandler(GPrevious);
  }
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;
};

// --- Text in the ICCCM's encodings ------------------------------------------

// STRING is Latin-1 with tab and newline as its only control characters.
bool IsStringCharacter(std::uint32_t c) {
  return c == '\t' || c == '\n' || (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
}

// `utf8` (valid) as STRING, or false when a character does not fit.
bool ToLatin1(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::uint32_t c;
    if (b < 0x80) {
      c = b;
      i += 1;
    } else if (b == 0xC2 || b == 0xC3) {
      c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    } else {
      return false;
    }
    if (!IsStringCharacter(c))
      return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

std::string FromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

struct TX11Clipboard::TAtoms {
  Atom Clipboard, Primary, Targets, Multiple, Timestamp, Utf8, Text, String, Incr, AtomPair,
      Manager, SaveTargets, TextPlainUtf8, Receive, Stamp, Save;
};

struct TX11Clipboard::TOwned {
  std::shared_ptr<const std::string> Text;
  // The text as STRING, null when it has a character STRING lacks (the
  // same string when it is ASCII).
  std::shared_ptr<const std::string> Latin1;
  Time Since = 0;
};

struct TX11Clipboard::TOutgoing {
  Window Requestor = None;
  Atom Property = None;
  Atom Type = None;
  std::shared_ptr<const std::string> Data;
  std::size_t Offset = 0;
  bool Finished = false;  // the empty part that ends it has gone
  std::int64_t LastMs = 0;
};

struct TX11Clipboard::TProperty {
  bool Exists = false;
  Atom Type = None;
  int Format = 0;
  std::string Bytes;        // format 8
  std::vector<long> Longs;  // format 32, as Xlib hands it over
};

struct TX11Clipboard::TReceived {
  TClipboardStatus Status = TClipboardStatus::NotText;
  Atom Type = None;
  TProperty Data;  // the whole answer, its parts joined
};

std::unique_ptr<TX11Clipboard> TX11Clipboard::Open() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr)
    return nullptr;
  return std::unique_ptr<TX11Clipboard>(new TX11Clipboard(d));
}

TX11Clipboard::TX11Clipboard(_XDisplay* display) : FDisplay(display), FAtoms(new TAtoms) {
  GDisplay = FDisplay;
  TErrorTrap trap;
  static const char* const names[] = {"CLIPBOARD",
                                      "PRIMARY",
                                      "TARGETS",
                                      "MULTIPLE",
                                      "TIMESTAMP",
                                      "UTF8_STRING",
                                      "TEXT",
                                      "STRING",
                                      "INCR",
                                      "ATOM_PAIR",
                                      "CLIPBOARD_MANAGER",
                                      "SAVE_TARGETS",
                                      "text/plain;charset=utf-8",
                                      "_ALIGN_SELECTION",
                                      "_ALIGN_TIMESTAMP",
                                      "_ALIGN_SAVE_TARGETS"};
  constexpr int count = sizeof names / sizeof names[0];
  Atom atoms[count];
  XInternAtoms(FDisplay, const_cast<char**>(names), count, False, atoms);
  *FAtoms = {atoms[0], atoms[1], atoms[2],  atoms[3],  atoms[4],  atoms[5],  atoms[6],  atoms[7],
             atoms[8], atoms[9], atoms[10], atoms[11], atoms[12], atoms[13], atoms[14], atoms[15]};
  FOwned[0] = std::make_unique<TOwned>();
  FOwned[1] = std::make_unique<TOwned>();
  // The largest request in bytes, less room for the property request's
  // own header; parts are smaller still, so that each step of a long
  // transfer holds the server only briefly.
  long units = XExtendedMaxRequestSize(FDisplay);
  if (units == 0)
    units = XMaxRequestSize(FDisplay);
  FSingleMax = static_cast<std::size_t>(units) * 4 - 1024;
  FChunk = std::min(FSingleMax, MaxChunkBytes);
  FOwner = MakeWindow();
  FRequestor = MakeWindow();
  XFlush(FDisplay);
}

TX11Clipboard::~TX11Clipboard() {
  {
    TErrorTrap trap;
    // Closing gives up the selections and destroys the windows.
    XCloseDisplay(FDisplay);
  }
  GDisplay = nullptr;
}

unsigned long TX11Clipboard::MakeWindow() {
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  return XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), -10, -10, 1, 1, 0, 0, InputOnly,
                       CopyFromParent, CWEventMask, &a);
}

int TX11Clipboard::Connection() const {
  return ConnectionNumber(FDisplay);
}

void TX11Clipboard::NoteInputTime(unsigned long time) {
  if (time != 0)
    FInputTime = time;
}

void TX11Clipboard::Serve() {
  TErrorTrap trap;
  // Expire's flush can block on a full socket (a large chunk to a slow
  // requestor), and Xlib reads the events that arrive meanwhile into its
  // queue, where the loop's poll of the connection no longer sees them: a
  // requestor's next PropertyNotify would then wait for some other event.
  // So the queue is drained again until the flush left nothing in it.
  do {
    while (XPending(FDisplay) > 0) {
      XEvent e;
      XNextEvent(FDisplay, &e);
      Dispatch(e);
    }
    Expire();
  } while (XEventsQueued(FDisplay, QueuedAlready) > 0);
}

void TX11Clipboard::Dispatch(const XEvent& e) {
  switch (e.type) {
    case SelectionRequest:
      AnswerRequest(e);
      break;
    case SelectionClear:
      // Another program took it; transfers under way keep their text. A
      // clear from before the program took the selection again is stale.
      for (int i = 0; i < 2; ++i)
        if (e.xselectionclear.selection == (i == 0 ? FAtoms->Clipboard : FAtoms->Primary) &&
            e.xselectionclear.window == FOwner && e.xselectionclear.time >= FOwned[i]->Since)
          *FOwned[i] = {};
      break;
    case PropertyNotify:
      if (e.xproperty.state != PropertyDelete)
        break;
      for (TOutgoing& out : FOutgoing)
        if (out.Requestor == e.xproperty.window && out.Property == e.xproperty.atom &&
            !out.Finished) {
          SendNextPart(out);
          break;
        }
      break;
    default:
      break;
  }
}

void TX11Clipboard::AnswerRequest(const XEvent& e) {
  const XSelectionRequestEvent& r = e.xselectionrequest;
  ++FServed;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = FDisplay;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = None;
  reply.xselection.time = r.time;
  int which = r.selection == FAtoms->Clipboard ? 0 : r.selection == FAtoms->Primary ? 1 : -1;
  // A request from before the program took the selection is for an
  // earlier owner's text, and is refused.
  const bool ours = which >= 0 && FOwned[which]->Text != nullptr && r.owner == FOwner &&
                    (r.time == CurrentTime || r.time >= FOwned[which]->Since);
  // A requestor that names no property is of the ICCCM's first version:
  // the target is the property.
  const Atom property = r.property == None ? r.target : r.property;
  if (ours && r.target == FAtoms->Multiple) {
    // The pairs of targets and properties are in the property; each one
    // converted is left, each one refused is set to None, and the list
    // goes back in place.
    TProperty pairs = ReadProperty(r.requestor, property, false);
    if (r.property != None && pairs.Exists && pairs.Format == 32 && pairs.Longs.size() % 2 == 0) {
      for (std::size_t i = 0; i + 1 < pairs.Longs.size(); i += 2)
        if (!Convert(which, r.requestor, static_cast<Atom>(pairs.Longs[i]),
                     static_cast<Atom>(pairs.Longs[i + 1])))
          pairs.Longs[i + 1] = None;
      XChangeProperty(FDisplay, r.requestor, property, FAtoms->AtomPair, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(pairs.Longs.data()),
                      static_cast<int>(pairs.Longs.size()));
      reply.xselection.property = property;
    }
  } else if (ours && Convert(which, r.requestor, r.target, property)) {
    reply.xselection.property = property;
  }
  XSendEvent(FDisplay, r.requestor, False, NoEventMask, &reply);
  XFlush(FDisplay);
}

bool TX11Clipboard::Convert(int which, unsigned long requestor, unsigned long target,
                            unsigned long property) {
  const TOwned& owned = *FOwned[which];
  if (property == None)
    return false;
  if (target == FAtoms->Targets) {
    std::vector<long> list = {
        static_cast<long>(FAtoms->Targets),       static_cast<long>(FAtoms->Multiple),
        static_cast<long>(FAtoms->Timestamp),     static_cast<long>(FAtoms->Utf8),
        static_cast<long>(FAtoms->TextPlainUtf8), static_cast<long>(FAtoms->Text)};
    if (owned.Latin1 != nullptr)
      list.push_back(static_cast<long>(FAtoms->String));
    XChangeProperty(FDisplay, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()),
                    static_cast<int>(list.size()));
    return true;
  }
  if (target == FAtoms->Timestamp) {
    long since = static_cast<long>(owned.Since);
    XChangeProperty(FDisplay, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&since), 1);
    return true;
  }
  if (target == FAtoms->Utf8 || target == FAtoms->TextPlainUtf8) {
    Put(requestor, property, target, owned.Text);
    return true;
  }
  if (target == FAtoms->String || target == FAtoms->Text) {
    if (owned.Latin1 != nullptr)
      Put(requestor, property, FAtoms->String, owned.Latin1);
    else if (target == FAtoms->Text)
      Put(requestor, property, FAtoms->Utf8, owned.Text);
    else
      return false;
    return true;
  }
  return false;
}

void TX11Clipboard::Put(unsigned long requestor, unsigned long property, unsigned long type,
                        std::shared_ptr<const std::string> data) {
  if (data->size() <= FSingleMax) {
    XChangeProperty(FDisplay, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data->data()),
                    static_cast<int>(data->size()));
    return;
  }
  // In parts: the requestor's deletion of each part asks for the next, so
  // its property changes are selected before it can hear of the transfer.
  // The announced size is a lower bound, as the ICCCM has it.
  XSelectInput(FDisplay, requestor, PropertyChangeMask);
  long size = static_cast<long>(std::min<std::size_t>(data->size(), 0x7FFFFFFF));
  XChangeProperty(FDisplay, requestor, property, FAtoms->Incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  // A new request into the same property replaces one under way.
  std::erase_if(FOutgoing, [&](const TOutgoing& o) {
    return o.Requestor == requestor && o.Property == property;
  });
  FOutgoing.push_back({requestor, property, type, std::move(data), 0, false, NowMs()});
}

void TX11Clipboard::SendNextPart(TOutgoing& out) {
  ++FServed;
  const std::size_t n = std::min(FChunk, out.Data->size() - out.Offset);
  // The last part is the empty one that says the transfer is complete.
  XChangeProperty(FDisplay, out.Requestor, out.Property, out.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(out.Data->data() + out.Offset),
                  static_cast<int>(n));
  out.Offset += n;
  out.Finished = n == 0;
  out.LastMs = NowMs();
  XFlush(FDisplay);
}

void TX11Clipboard::Expire() {
  const std::int64_t now = NowMs();
  for (unsigned long bad : GBadWindows)
    for (TOutgoing& out : FOutgoing)
      if (out.Requestor == bad)
        out.Finished = true;
  GBadWindows.clear();
  std::vector<Window> left;
  for (const TOutgoing& out : FOutgoing)
    if (out.Finished || now - out.LastMs > RequestorIdleMs)
      left.push_back(out.Requestor);
  if (!left.empty()) {
    std::erase_if(FOutgoing, [now](const TOutgoing& o) {
      return o.Finished || now - o.LastMs > RequestorIdleMs;
    });
    // The requestor's events are no longer wanted once nothing goes to it.
    for (Window w : left)
      if (std::none_of(FOutgoing.begin(), FOutgoing.end(),
                       [w](const TOutgoing& o) { return o.Requestor == w; }))
        XSelectInput(FDisplay, w, NoEventMask);
  }
  // A late answer to a retired window comes within seconds, if at all.
  std::erase_if(FRetired, [this, now](const std::pair<unsigned long, std::int64_t>& r) {
    if (now - r.second < 10 * RequestorIdleMs)
      return false;
    XDestroyWindow(FDisplay, r.first);
    return true;
  });
  XFlush(FDisplay);
}

template <class Match>
bool TX11Clipboard::WaitFor(Match match, int idleMs, bool activity, XEvent* out) {
  std::int64_t deadline = NowMs() + idleMs;
  for (;;) {
    while (XPending(FDisplay) > 0) {
      XNextEvent(FDisplay, out);
      if (match(*out))
        return true;
      const std::uint64_t served = FServed;
      Dispatch(*out);
      if (activity && FServed != served)
        deadline = NowMs() + idleMs;
    }
    Expire();
    const std::int64_t left = deadline - NowMs();
    if (left <= 0)
      return false;
    pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
      return false;
  }
}

TX11Clipboard::TProperty TX11Clipboard::ReadProperty(unsigned long window, unsigned long property,
                                                     bool remove) {
  TProperty p;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The first read asks for nothing and learns the size; the second takes
  // it all at once.
  if (XGetWindowProperty(FDisplay, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success)
    return p;
  if (data != nullptr)
    XFree(data);
  if (type == None)
    return p;
  p.Exists = true;
  p.Type = type;
  p.Format = format;
  if (after > ClipboardByteLimit) {
    p.Bytes.resize(after);  // only the size counts; the caller refuses it
    if (remove)
      XDeleteProperty(FDisplay, window, property);
    return p;
  }
  data = nullptr;
  if (XGetWindowProperty(FDisplay, window, property, 0, static_cast<long>((after + 3) / 4),
                         remove ? True : False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success) {
    p.Exists = false;
    return p;
  }
  if (data != nullptr) {
    if (format == 8)
      p.Bytes.assign(reinterpret_cast<const char*>(data), count);
    else if (format == 32)
      p.Longs.assign(reinterpret_cast<const long*>(data),
                     reinterpret_cast<const long*>(data) + count);
    XFree(data);
  }
  return p;
}

unsigned long TX11Clipboard::RequestTime() {
  if (FInputTime != 0)
    return FInputTime;
  // The server's time now: the time stamp of a change to a property of the
  // program's own window (appending nothing changes nothing else).
  XChangeProperty(FDisplay, FOwner, FAtoms->Stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XFlush(FDisplay);
  XEvent e;
  auto stamp = [this](const XEvent& ev) {
    return ev.type == PropertyNotify && ev.xproperty.window == FOwner &&
           ev.xproperty.atom == FAtoms->Stamp;
  };
  if (WaitFor(stamp, ClipboardAnswerMs, false, &e))
    return e.xproperty.time;
  return CurrentTime;
}

void TX11Clipboard::RetireRequestor() {
  FRetired.emplace_back(FRequestor, NowMs());
  FRequestor = MakeWindow();
}

TX11Clipboard::TReceived TX11Clipboard::Request(unsigned long selection, unsigned long target) {
  TReceived got;
  XDeleteProperty(FDisplay, FRequestor, FAtoms->Receive);
  XConvertSelection(FDisplay, selection, target, FAtoms->Receive, FRequestor, RequestTime());
  XFlush(FDisplay);
  const Window requestor = FRequestor;
  XEvent e;
  auto answer = [&](const XEvent& ev) {
    return ev.type == SelectionNotify && ev.xselection.requestor == requestor &&
           ev.xselection.selection == selection && ev.xselection.target == target;
  };
  if (!WaitFor(answer, ClipboardAnswerMs, false, &e)) {
    RetireRequestor();
    got.Status = TClipboardStatus::TimedOut;
    return got;
  }
  if (e.xselection.property == None)
    return got;  // refused: NotText
  TProperty p = ReadProperty(FRequestor, e.xselection.property, true);
  if (!p.Exists)
    return got;
  if (p.Type != FAtoms->Incr) {
    if (p.Bytes.size() > ClipboardByteLimit) {
      got.Status = TClipboardStatus::TooLarge;
      return got;
    }
    got.Status = TClipboardStatus::Ok;
    got.Type = p.Type;
    got.Data = std::move(p);
    return got;
  }
  // In parts: the deletion above asked for the first; each part read
  // (and so deleted) asks for the next, and an empty one ends it.
  const long announced = p.Longs.empty() ? 0 : p.Longs[0];
  if (announced < 0 || static_cast<unsigned long>(announced) > ClipboardByteLimit) {
    // The owner waits for a deletion that never comes, and times out on
    // its own; its text stays its own.
    RetireRequestor();
    got.Status = TClipboardStatus::TooLarge;
    return got;
  }
  const Atom property = e.xselection.property;
  auto part = [&](const XEvent& ev) {
    return ev.type == PropertyNotify && ev.xproperty.window == requestor &&
           ev.xproperty.atom == property && ev.xproperty.state == PropertyNewValue;
  };
  got.Data.Exists = true;
  got.Data.Bytes.reserve(static_cast<std::size_t>(announced));
  for (bool first = true;; first = false) {
    if (!WaitFor(part, ClipboardAnswerMs, false, &e)) {
      RetireRequestor();
      got.Status = TClipboardStatus::TimedOut;
      got.Data = {};
      return got;
    }
    TProperty chunk = ReadProperty(requestor, property, true);
    if (!chunk.Exists)
      continue;  // a change that was gone again before it was read
    if (first) {
      got.Type = chunk.Type;
      got.Data.Type = chunk.Type;
      got.Data.Format = chunk.Format;
    }
    if (chunk.Bytes.empty() && chunk.Longs.empty())
      break;
    if (got.Data.Bytes.size() + chunk.Bytes.size() > ClipboardByteLimit) {
      RetireRequestor();
      got.Status = TClipboardStatus::TooLarge;
      got.Data = {};
      return got;
    }
    got.Data.Bytes += chunk.Bytes;
    got.Data.Longs.insert(got.Data.Longs.end(), chunk.Longs.begin(), chunk.Longs.end());
  }
  got.Status = TClipboardStatus::Ok;
  return got;
}

TClipboardStatus TX11Clipboard::SetText(TClipboardSelection which, std::string_view text) {
  if (text.size() > ClipboardByteLimit)
    return TClipboardStatus::TooLarge;
  TErrorTrap trap;
  const int i = which == TClipboardSelection::Primary ? 1 : 0;
  const Atom selection = i == 1 ? FAtoms->Primary : FAtoms->Clipboard;
  auto owned = std::make_unique<TOwned>();
  auto repaired = std::make_shared<const std::string>(RepairUtf8(text));
  owned->Text = repaired;
  if (IsAscii(*repaired)) {
    if (std::all_of(repaired->begin(), repaired->end(),
                    [](char c) { return IsStringCharacter(static_cast<unsigned char>(c)); }))
      owned->Latin1 = repaired;
  } else if (std::string latin1; ToLatin1(*repaired, latin1)) {
    owned->Latin1 = std::make_shared<const std::string>(std::move(latin1));
  }
  owned->Since = RequestTime();
  XSetSelectionOwner(FDisplay, selection, FOwner, owned->Since);
  if (XGetSelectionOwner(FDisplay, selection) != FOwner)
    return TClipboardStatus::Unavailable;
  FOwned[i] = std::move(owned);
  return TClipboardStatus::Ok;
}

TClipboardText TX11Clipboard::GetText(TClipboardSelection which) {
  TErrorTrap trap;
  // Requests already come to answer go first: the owner asked may be
  // waiting on the program itself.
  Serve();
  const int i = which == TClipboardSelection::Primary ? 1 : 0;
  const Atom selection = i == 1 ? FAtoms->Primary : FAtoms->Clipboard;
  if (FOwned[i]->Text != nullptr) {
    if (FOwned[i]->Text->empty())
      return {TClipboardStatus::Empty, {}};
    return {TClipboardStatus::Ok, *FOwned[i]->Text};
  }
  if (XGetSelectionOwner(FDisplay, selection) == None)
    return {TClipboardStatus::NoOwner, {}};
  TReceived got = Request(selection, FAtoms->Utf8);
  // An owner that refuses UTF-8 may still have Latin-1.
  if (got.Status == TClipboardStatus::NotText)
    got = Request(selection, FAtoms->String);
  if (got.Status != TClipboardStatus::Ok)
    return {got.Status, {}};
  if (got.Data.Format != 8)
    return {TClipboardStatus::NotText, {}};
  std::string text =
      got.Type == FAtoms->String ? FromLatin1(got.Data.Bytes) : RepairUtf8(got.Data.Bytes);
  if (text.empty())
    return {TClipboardStatus::Empty, {}};
  return {TClipboardStatus::Ok, std::move(text)};
}

bool TX11Clipboard::HasText(TClipboardSelection which) {
  TErrorTrap trap;
  Serve();
  const int i = which == TClipboardSelection::Primary ? 1 : 0;
  const Atom selection = i == 1 ? FAtoms->Primary : FAtoms->Clipboard;
  if (FOwned[i]->Text != nullptr)
    return !FOwned[i]->Text->empty();
  if (XGetSelectionOwner(FDisplay, selection) == None)
    return false;
  TReceived got = Request(selection, FAtoms->Targets);
  if (got.Status != TClipboardStatus::Ok || got.Data.Format != 32)
    return false;
  const Atom text[] = {FAtoms->Utf8, FAtoms->String, FAtoms->Text, FAtoms->TextPlainUtf8};
  return std::any_of(got.Data.Longs.begin(), got.Data.Longs.end(), [&](long a) {
    return std::find(std::begin(text), std::end(text), static_cast<Atom>(a)) != std::end(text);
  });
}

void TX11Clipboard::HandOver() {
  TErrorTrap trap;
  Serve();
  const TOwned& owned = *FOwned[0];
  if (owned.Text == nullptr || XGetSelectionOwner(FDisplay, FAtoms->Manager) == None)
    return;
  // The targets worth keeping: the text in the forms that are asked for.
  std::vector<long> targets = {static_cast<long>(FAtoms->Utf8)};
  if (owned.Latin1 != nullptr)
    targets.push_back(static_cast<long>(FAtoms->String));
  XChangeProperty(FDisplay, FOwner, FAtoms->Save, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(targets.data()),
                  static_cast<int>(targets.size()));
  XConvertSelection(FDisplay, FAtoms->Manager, FAtoms->SaveTargets, FAtoms->Save, FOwner,
                    owned.Since);
  XFlush(FDisplay);
  XEvent e;
  auto done = [this](const XEvent& ev) {
    return ev.type == SelectionNotify && ev.xselection.requestor == FOwner &&
           ev.xselection.selection == FAtoms->Manager;
  };
  // The manager's requests (and the parts of a long text) are served
  // inside the wait, and each one gives it another HandOverIdleMs.
  WaitFor(done, HandOverIdleMs, true, &e);
}

}  // namespace cl
