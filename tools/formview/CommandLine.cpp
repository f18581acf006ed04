/*
 * Turns the argument list into a checked TCommandLine, or raises EUsageError with the reason. The
 * first argument picks the command, and each later one is matched against the options of that
 * command or kept as a positional. Once the loop has ended, the positionals are counted and the
 * rules that span several options are applied, so options and files may come in any order. Sizes
 * go through ParseSize and ParseDimension, which raise EToolError; the parser turns that into
 * EUsageError.
 */
#include "formview/CommandLine.h"

#include <cerrno>
#include <cstdlib>

#include "formview/FormLoader.h"

namespace formview {

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this file.
const char* const Usage =
    "usage: formview show FORM\n"
    "       formview render FORM --size WxH [--size WxH ...] --out FILE.png [--sheet]\n"
    "       formview replay FORM (TRACE | --random N --seed S) [--out FILE] [--check]\n"
    "       formview minsize FORM [--json]\n"
    "       formview --help\n"
    "FORM is a stored form, as text or as a binary stream. Sizes are client\n"
    "sizes in pixels, from 1 to 32767. A TRACE has one size \"W H\" a line.\n"
    "--help (or -h), in place of the command or among its options, prints this.\n";

namespace {

// An optional sign and at least one digit, nothing else: what ParseDimension
// reads as a number before it looks at the range.
bool IsInteger(const std::string& text) {
  // A lone "-" or "+" has size 1 and start 1, so the size test below refuses it, as it does empty
  // text.
  const std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

}  // namespace

int ParseDimension(const std::string& text) {
  if (!IsInteger(text))
    throw EToolError("'" + text + "' is not a size in pixels");
  // strtoll leaves errno alone on success, so an old ERANGE would make a good number look too
  // large.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // The sign is tested on the text, so "-0" and negatives too long for a long long get this
  // message too.
  if (text[0] == '-' || (value <= 0 && errno == 0))
    throw EToolError("size " + text + " is refused: a width or height must be at least 1");
  if (errno == ERANGE || value > MaxDimension)
    throw EToolError("size " + text + " is refused: a width or height may be at most " +
                     std::to_string(MaxDimension));
  return static_cast<int>(value);
}

cl::TSize ParseSize(const std::string& text) {
  // Whatever is wrong with the shape of it, the message names the whole
  // text given: a part cut from "10x10x10" or "axb" means nothing to the
  // user who typed it. Only a number out of range is named by itself.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || text.find_first_of("xX", x + 1) != std::string::npos ||
      !IsInteger(text.substr(0, x)) || !IsInteger(text.substr(x + 1)))
    throw EToolError("'" + text + "' is not a size WxH");
  // Braces evaluate left to right, so for "0x40000" the error names the width 0, not the height.
  return {ParseDimension(text.substr(0, x)), ParseDimension(text.substr(x + 1))};
}

namespace {

// Digits only: strtoull alone would take leading blanks and a sign, and
// turn " -1" into the largest seed.
std::uint64_t ParseCount(const std::string& option, const std::string& text, std::uint64_t max) {
  errno = 0;
  // The result counts only if the text proves to be all digits; the test below refuses "12a",
  // though 12 was read from it.
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      errno == ERANGE || value > max)
    throw EUsageError(option + " takes a number from 0 to " + std::to_string(max) + ", not '" +
                      text + "'");
  return value;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine c;
  if (args.empty())
    throw EUsageError("no command given");
  c.Command = args[0];
  c.Help = c.Command == "--help" || c.Command == "-h";
  if (c.Help)
    return c;
  if (c.Command != "show" && c.Command != "render" && c.Command != "replay" &&
      c.Command != "minsize")
    throw EUsageError("unknown command '" + c.Command + "'");
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size())
        throw EUsageError(a + " needs a value");
      // Moving i makes the loop skip the value, which is taken even if it starts with a dash. The
      // reference a stays on the option, so messages still name it.
      return args[++i];
    };
    const bool render = c.Command == "render", replay = c.Command == "replay";
    if (a == "--help" || a == "-h") {
      // Only where an option may stand: "--out -h" names a file.
      c.Help = true;
      return c;
    }
    if (a == "--size" && render) {
      const std::string& v = value();
      try {
        c.Sizes.push_back(ParseSize(v));
      } catch (const EToolError& e) {
        throw EUsageError(e.Message());
      }
    } else if (a == "--out" && (render || replay)) {
      c.Out = value();
    } else if (a == "--sheet" && render) {
      c.Sheet = true;
    } else if (a == "--check" && replay) {
      c.Check = true;
    } else if (a == "--random" && replay) {
      c.Random = true;
      // The cap of 100000000 keeps the cast within a 32-bit int.
      c.RandomSteps = static_cast<int>(ParseCount(a, value(), 100000000));
    } else if (a == "--seed" && replay) {
      c.Seed = ParseCount(a, value(), UINT64_MAX);
    } else if (a == "--json" && c.Command == "minsize") {
      c.Json = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // Options of another command end here too, such as --json with show. A lone "-" is a
      // positional.
      throw EUsageError("unknown option " + a + " for " + c.Command);
    } else {
      positional.push_back(a);
    }
  }
  // With --random the steps need no TRACE, so replay then takes FORM alone.
  const std::size_t wanted = c.Command == "replay" && !c.Random ? 2 : 1;
  if (positional.size() != wanted)
    throw EUsageError(c.Command + " takes " +
                      (wanted == 2 ? std::string("FORM and TRACE") : std::string("one FORM")));
  c.Form = positional[0];
  if (wanted == 2)
    c.Trace = positional[1];
  if (c.Command == "render") {
    if (c.Sizes.empty())
      throw EUsageError("render needs at least one --size WxH");
    if (c.Out.empty())
      throw EUsageError("render needs --out FILE.png");
  }
  if (c.Command == "replay" && c.Check && !c.Out.empty())
    throw EUsageError("--check writes no bounds; --out has nothing to take");
  return c;
}

}  // namespace formview
