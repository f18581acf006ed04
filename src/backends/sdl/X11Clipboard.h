// The program's own X11 selections: CLIPBOARD and PRIMARY owned and read
// as the ICCCM asks, on a display connection of the backend's own.
//
// SDL's clipboard on X11 falls short of what users copy and paste: it
// cannot read text sent in parts (INCR), so a paste of more than about a
// megabyte comes back empty; a copy larger than the server's largest
// request ends the program with an X error; a paste from an owner that
// does not answer waits a second and then takes the clipboard over with
// no text; and a copy is gone once the program ends. So the backend never
// uses it there. This class opens a second connection to the same display
// with one unmapped window that owns the selections, and another that
// receives the text of other programs' selections; SDL's event loop never
// sees their events. The backend's wait sleeps on this connection too
// (Connection), and serves it (Serve) whenever it wakes, so that a program
// that idles answers every requestor.
//
// What it offers for a selection it owns: TARGETS, MULTIPLE, TIMESTAMP,
// UTF8_STRING (also named text/plain;charset=utf-8), TEXT and STRING.
// STRING is ISO Latin-1 with tab and newline as its only control
// characters (the ICCCM's rule): text that has any other character is not
// converted to something else (a '?' for each character that does not fit
// would be a silent loss); the request is refused, and TARGETS does not
// name STRING for it. TEXT is answered as STRING when the text fits it and
// as UTF8_STRING otherwise. Text larger
// than the server's largest request (XExtendedMaxRequestSize, else
// XMaxRequestSize, less a margin) goes in parts of at most 1 MiB (INCR); a
// requestor that takes no part for RequestorIdleMs is given up, and so is
// one whose window goes away.
//
// What it reads: UTF8_STRING, and STRING (Latin-1, turned into UTF-8)
// from an owner that refuses UTF8_STRING; in one piece or in parts (INCR),
// up to ClipboardByteLimit bytes, waiting at most ClipboardAnswerMs for the
// answer and as long again for each part. The wait reads only this
// connection: none of the program's events is delivered and no handler
// runs inside it (they wait on SDL's connection), while requests for the
// program's own selections are answered. An owner that does not answer in
// time keeps its selection and its text: nothing is taken over, and a
// late answer goes to a window that is retired, not to the next paste.
// Text that is not valid UTF-8 arrives repaired (Utf8Repair.h).
//
// Time stamps: a selection is taken, and asked for, with the server time
// of the last key, button or pointer event of the program's windows
// (NoteInputTime), as the ICCCM asks (never CurrentTime); before the first
// one, with the server's time now, read from a property change. A take
// whose time is older than the current owner's is refused by the server,
// and SetText says Unavailable.
//
// On exit (HandOver) a CLIPBOARD the program owns is handed to a running
// clipboard manager (SAVE_TARGETS through the CLIPBOARD_MANAGER
// selection), which copies the text while the program still serves it;
// the wait ends when the manager says it is done, or after HandOverIdleMs
// in which it asked for nothing.
//
// Errors of this connection (a requestor's window that vanished) are
// taken by a handler of this class's own while it runs, and never reach
// SDL's; a lost connection ends the program as SDL's would
// (X11FatalError.h). One object per process, used from the thread that
// runs the loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Backend.h"

struct _XDisplay;
union _XEvent;

namespace cl {

class TX11Clipboard {
 public:
  // How long a requestor may take each part of a transfer in parts before
  // it is given up.
  static constexpr int RequestorIdleMs = 5000;
  // How long the hand-over on exit waits for the clipboard manager's next
  // request or its word that it is done.
  static constexpr int HandOverIdleMs = 2000;
  // The largest part of a transfer in parts.
  static constexpr std::size_t MaxChunkBytes = std::size_t{1} << 20;

  // Opens a connection of its own to the display SDL uses (DISPLAY); null
  // when it does not open.
  static std::unique_ptr<TX11Clipboard> Open();
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  // The connection's file descriptor, which the backend's wait sleeps on.
  int Connection() const;
  // Answers everything that has come on the connection and gives up
  // requestors that went quiet; returns with nothing left queued, so that
  // a wait on Connection sees what comes next.
  void Serve();
  // Notes `time`, the server time of the newest key, button or pointer
  // event of the program's windows, for the next take or request; 0 (no
  // input yet) leaves the time noted before.
  void NoteInputTime(unsigned long time);

  // The contract's calls (Backend.h).
  TClipboardStatus SetText(TClipboardSelection which, std::string_view text);
  TClipboardText GetText(TClipboardSelection which);
  // Asks the owner for its TARGETS: whether one of them is text.
  bool HasText(TClipboardSelection which);
  // Hands the CLIPBOARD to a clipboard manager, if the program owns it and
  // one runs; see above. The selections stay the program's until the
  // object is destroyed.
  void HandOver();

  // The size above which text goes in parts, and the size of a part.
  std::size_t SingleRequestBytes() const { return FSingleMax; }
  std::size_t ChunkBytes() const { return FChunk; }

 private:
  struct TAtoms;
  struct TOwned;
  struct TOutgoing;
  struct TProperty;
  struct TReceived;

  explicit TX11Clipboard(_XDisplay* display);
  // Reads one event and handles it (requests, a lost selection, a part
  // taken by a requestor).
  void Dispatch(const _XEvent& e);
  void AnswerRequest(const _XEvent& e);
  // Puts `target` of selection `which` into `property` of `requestor`;
  // false when it cannot (unknown target, text that is not Latin-1 for
  // STRING).
  bool Convert(int which, unsigned long requestor, unsigned long target, unsigned long property);
  void Put(unsigned long requestor, unsigned long property, unsigned long type,
           std::shared_ptr<const std::string> data);
  void SendNextPart(TOutgoing& out);
  // Drops transfers whose requestor went quiet or whose window is gone,
  // and destroys retired windows that no late answer can reach any more.
  void Expire();
  // Reads events until `match` takes one (true, in *out) or `idleMs` pass
  // without one; when `activity` is set, each request served restarts the
  // time. Everything else read meanwhile is dispatched.
  template <class Match>
  bool WaitFor(Match match, int idleMs, bool activity, _XEvent* out);
  // Asks the owner of `selection` for `target` and reads the answer, in
  // parts when it comes so, up to ClipboardByteLimit bytes.
  TReceived Request(unsigned long selection, unsigned long target);
  // The time for a take or a request (see above).
  unsigned long RequestTime();
  // The window that receives answers is given up (a late answer may still
  // come to it) and a new one made.
  void RetireRequestor();
  TProperty ReadProperty(unsigned long window, unsigned long property, bool remove);
  unsigned long MakeWindow();

  _XDisplay* FDisplay;
  std::unique_ptr<TAtoms> FAtoms;
  unsigned long FOwner = 0;      // owns the selections, takes time stamps
  unsigned long FRequestor = 0;  // receives other programs' answers
  std::vector<std::pair<unsigned long, std::int64_t>> FRetired;  // window, when retired
  std::unique_ptr<TOwned> FOwned[2];
  std::vector<TOutgoing> FOutgoing;
  std::size_t FSingleMax = 0;
  std::size_t FChunk = 0;
  unsigned long FInputTime = 0;  // 0: no input yet
  // Requests and parts served so far, for waits that count them as
  // activity.
  std::uint64_t FServed = 0;
};

}  // namespace cl
