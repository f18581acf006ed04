// The command line of formview: its commands, their options, and the sizes
// they take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Types.h"

namespace formview {

// The largest width or height a size may have: what a window system's
// 16-bit coordinates hold.
inline constexpr int MaxDimension = 32767;

// A width or height in pixels, from 1 to MaxDimension. Raises EToolError
// saying what is wrong with it (not a number, 0, negative, too large).
int ParseDimension(const std::string& text);
// "WxH", each part as ParseDimension takes it.
cl::TSize ParseSize(const std::string& text);

struct TCommandLine {
  std::string Command;  // show, render, replay, minsize
  std::string Form;
  std::vector<cl::TSize> Sizes;  // render
  std::string Out;               // render, replay
  bool Sheet = false;            // render
  std::string Trace;             // replay
  bool Random = false;           // replay --random N --seed S
  int RandomSteps = 0;
  std::uint64_t Seed = 0;
  bool Check = false;  // replay
  bool Json = false;   // minsize
  bool Help = false;   // --help or -h: the rest is not looked at
};

// Raises EUsageError for a command line that does not hold together. A
// --help or -h in place of the command, or where an option of the command
// may stand, gives a command line with Help set and stops the parse there:
// what comes after it is not checked, what came before it is.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// A command line the tool cannot run; exit code 2 with the usage.
class EUsageError : public std::exception {
 public:
  explicit EUsageError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

extern const char* const Usage;

}  // namespace formview
