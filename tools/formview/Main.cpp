// formview: any stored form in a window, as pictures, through a resize
// trace, and its smallest sound size. See CommandLine.cpp for the usage.
//
// --help (or -h) prints the usage on standard output and ends with 0; a
// command line that does not hold together prints it on standard error.
//
// Exit codes: 0 success; 1 a form, trace or output that cannot be used, a
// handler of the form that failed, or a check that found a difference; 2 a
// command line that does not hold together (sizes of 0, negative or above
// 32767 among them).
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/OutputFile.h"
#include "formview/CommandLine.h"
#include "formview/FormLoader.h"
#include "formview/MinSize.h"
#include "formview/Render.h"
#include "formview/RenderBackend.h"
#include "formview/Replay.h"
#include "formview/Show.h"

using namespace formview;

namespace {

int ReplayCommand(const TCommandLine& c) {
  std::unique_ptr<cl::TOutputFile> out;
  if (!c.Out.empty())
    out = std::make_unique<cl::TOutputFile>(c.Out);
  std::vector<cl::TSize> trace;
  if (!c.Random)
    trace = ReadTrace(c.Trace);
  const TPreparedForm prepared = LoadFormFile(c.Form);
  for (const std::string& note : prepared.Notes)
    std::fprintf(stderr, "formview: %s\n", note.c_str());
  if (c.Random) {
    cl::TSize design;
    {
      TFormSession session(prepared, std::make_unique<TRenderBackend>());
      design = session.DesignSize();
    }
    trace = RandomTrace(design, c.RandomSteps, c.Seed);
  }
  std::FILE* csv = c.Check ? nullptr : out ? out->Stream() : stdout;
  const TReplayResult result = Replay(prepared, trace, csv, c.Check);
  if (c.Check) {
    if (!result.Passed) {
      std::printf("%s\n", result.Difference.c_str());
      return 1;
    }
    std::printf("%d steps, %d repeats checked, no difference\n", result.Steps, result.Repeats);
    return 0;
  }
  if (out)
    out->Commit();
  else if (std::fflush(stdout) != 0)
    throw EToolError("standard output cannot be written");
  return 0;
}

int MinSizeCommand(const TCommandLine& c) {
  const TPreparedForm prepared = LoadFormFile(c.Form);
  for (const std::string& note : prepared.Notes)
    std::fprintf(stderr, "formview: %s\n", note.c_str());
  TFormSession session(prepared, std::make_unique<TRenderBackend>());
  const TMinSizeResult result = FindMinSize(session);
  std::fputs((c.Json ? MinSizeJson(result) : MinSizeText(result)).c_str(), stdout);
  return result.DesignSound && session.HandlerErrors() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const TCommandLine c = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (c.Help) {
      if (std::fputs(Usage, stdout) < 0 || std::fflush(stdout) != 0)
        throw EToolError("standard output cannot be written");
      return 0;
    }
    if (c.Command == "show")
      return ShowCommand(c.Form);
    if (c.Command == "render")
      return RenderCommand(c.Form, c.Sizes, c.Out, c.Sheet);
    if (c.Command == "replay")
      return ReplayCommand(c);
    return MinSizeCommand(c);
  } catch (const EUsageError& e) {
    std::fprintf(stderr, "formview: %s\n%s", e.what(), Usage);
    return 2;
  } catch (const cl::Exception& e) {
    std::fprintf(stderr, "formview: %s\n", e.Text().c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "formview: out of memory\n");
    return 1;
  }
}
