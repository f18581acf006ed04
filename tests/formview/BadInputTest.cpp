// Bad input: each gives its message and exit code, and no output is left
// half-written or replaced by anything but a complete file.
#include <sys/stat.h>
#include <unistd.h>

#include "FormviewSupport.h"
#include "alpanel/AlPanel.h"
#include "formstream/TextForm.h"

using namespace formviewtest;

namespace {

// Loads without complaint, so a test that passes it gets its exit code from the option, trace or
// output path under test and not from the form. It holds no controls, which a later test relies
// on.
constexpr const char* GoodForm =
    "object F: TForm\n"
    "  Width = 208\n"
    "  Height = 127\n"
    "end\n";

struct TBadForm {
  const char* Name;
  std::string Content;
  std::string Message;  // what standard error must hold
};

// An active aligning panel whose stored definition changes a flag that the
// panel guards while it is active: the panel refuses it while it is read.
constexpr const char* GuardedForm =
    "object F: TForm\n"
    "  Width = 208\n"
    "  Height = 127\n"
    "  object P: TAligningPanel\n"
    "    AligningActive = True\n"
    "    GlueLabels = True\n"
    "  end\n"
    "end\n";

std::string Binary(const std::string& text) {
  const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(text);
  return std::string(bytes.begin(), bytes.end());
}

// The offset of the value of the property `name` in a binary stream.
std::string ValueOffset(const std::string& binary, const std::string& name) {
  return std::to_string(binary.find(static_cast<char>(name.size()) + name) + 1 + name.size());
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TBadForm. A failing case is then printed by its name.
void PrintTo(const TBadForm& f, std::ostream* os) {
  *os << f.Name;
}

class BadFormTest : public ::testing::TestWithParam<TBadForm> {};

TEST_P(BadFormTest, IsRefusedWithItsPlaceAndLeavesTheOldOutput) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GetParam().Content);
  // The name is out.png from --out with the 50x40 from --size worked in. Its bytes are compared
  // after every command.
  const std::string old = scratch.Write("out-50x40.png", "the old picture");
  for (const char* command : {"render", "replay", "minsize"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, form};
    // The std::string makes this compare characters; two const char* would compare addresses.
    // Without --size and --out, render would end with 2 for its command line and never get to the
    // form's own fault.
    if (std::string(command) == "render")
      args.insert(args.end(), {"--size", "50x40", "--out", scratch / "out.png"});
    // replay likewise needs a source of sizes, either a trace file or --random; minsize needs only
    // the form.
    if (std::string(command) == "replay")
      args.insert(args.end(), {"--random", "3", "--seed", "1"});
    const TRun run = RunTool(args, scratch);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_EQ(Slurp(old), "the old picture");
    // The exact list also rules out a leftover temporary file. RunTool keeps its captured output
    // beside the scratch folder, not in it, so those files cannot show up here.
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"form.dfm", "out-50x40.png"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BadFormTest,
    ::testing::Values(
        TBadForm{"TextSyntax", "object F: TForm\n  Width = \nend\n", "expected at line 4"},
        TBadForm{"BinaryStream",
                 std::string("TPF0\x05TForm\x01"
                             "F\x05Width\x09",
                             19),
                 "at offset"},
        TBadForm{"UnknownClass",
                 "object F: TForm\n  object P: TPanel\n    object X: TNoSuchThing\n    end\n"
                 "  end\nend\n",
                 "unknown class TNoSuchThing of X in F.P at line 3"},
        TBadForm{"ControlInAMenu",
                 "object F: TForm\n  object PopupMenu1: TPopupMenu\n    object Button1: TButton\n"
                 "    end\n  end\nend\n",
                 "PopupMenu1 cannot hold the control Button1 in F.PopupMenu1.Button1 (object at "
                 "line 3)"},
        TBadForm{"UnknownProperty",
                 "object F: TForm\n  object P: TPanel\n    Wibble = 1\n  end\nend\n", "Wibble"},
        TBadForm{"RootNotAForm", "object P: TPanel\nend\n", "the top-level object P is a TPanel"},
        TBadForm{"Missing", "", "form.dfm:"},
        // The panel's own message, as it stands, placed as the reader's
        // own errors are.
        TBadForm{"GuardedFlagInText", GuardedForm,
                 "form.dfm: Setting P.GlueLabels: Cannot assign when AligningActive in F.P "
                 "(object at line 4)\n"},
        TBadForm{"GuardedFlagInBinary", Binary(GuardedForm),
                 "form.dfm: Setting P.GlueLabels: Cannot assign when AligningActive at offset " +
                     ValueOffset(Binary(GuardedForm), "GlueLabels") + "\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Here the path itself does not exist, unlike the empty file among the cases above. The wording
// after the colon is the system's own text for that error.
TEST(BadInputTest, AMissingFormFileIsNamed) {
  TScratch scratch;
  const TRun run = RunTool({"minsize", scratch / "nothing.dfm"}, scratch);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("nothing.dfm: No such file or directory"), std::string::npos) << run.Err;
}

TEST(BadInputTest, SizesOfNothingNegativeOrBeyondTheRangeAreRefused) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
  const struct {
    const char* Size;
    const char* Message;
  } cases[] = {{"0x100", "size 0 is refused: a width or height must be at least 1"},
               {"100x-5", "size -5 is refused: a width or height must be at least 1"},
               {"32768x10", "size 32768 is refused: a width or height may be at most 32767"},
               {"99999999999999999999x1", "may be at most 32767"},
               {"100", "'100' is not a size WxH"},
               // A size that is not two numbers around one x is named whole.
               {"axb", "'axb' is not a size WxH"},
               {"10x10x10", "'10x10x10' is not a size WxH"},
               {"10x", "'10x' is not a size WxH"},
               {"x10", "'x10' is not a size WxH"},
               {"10x 10", "'10x 10' is not a size WxH"},
               {"", "'' is not a size WxH"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    const TRun run =
        RunTool({"render", form, "--size", c.Size, "--out", scratch / "x.png"}, scratch);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"form.dfm"});
  }
  // A trace's sizes are held to the same range, with their line.
  const std::string trace = scratch.Write("trace.txt", "100 100\n0 5\n");
  const TRun run = RunTool({"replay", form, trace}, scratch);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("trace.txt:2: size 0 is refused"), std::string::npos) << run.Err;
}

// A sheet wider than render may write is a command line that does not
// hold together: refused at once, before the form is read (it does not
// exist here), with nothing written. One pixel narrower is written.
TEST(BadInputTest, ASheetTooWideIsRefusedBeforeAnyWork) {
  TScratch scratch;
  // Four pictures and five margins of 12: 131068 pixels, and one more.
  const auto sheet = [&](const std::string& form, const char* last) {
    std::vector<std::string> args = {"render", form, "--out", scratch / "s.png", "--sheet"};
    for (const char* size : {"32752x10", "32752x10", "32752x10", last})
      args.insert(args.end(), {"--size", size});
    return RunTool(args, scratch);
  };
  const TRun refused = sheet(scratch / "absent.dfm", "32753x10");
  EXPECT_EQ(refused.Status, 2);
  EXPECT_NE(refused.Err.find("a sheet of these sizes would be 131069 pixels wide, margins "
                             "included; a sheet may be at most 131068"),
            std::string::npos)
      << refused.Err;
  EXPECT_NE(refused.Err.find("usage:"), std::string::npos) << refused.Err;
  EXPECT_EQ(scratch.Files(), std::vector<std::string>{});

  const TRun written = sheet(scratch.Write("form.dfm", GoodForm), "32752x10");
  EXPECT_EQ(written.Status, 0) << written.Err;
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"form.dfm", "s.png"}));
}

TEST(BadInputTest, OutputsThatCannotBeWrittenAreRefusedBeforeAnyWork) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
  std::filesystem::create_directory(scratch.Path() / "folder.png");
  const struct {
    std::string Out;
    const char* Message;
  } cases[] = {{scratch / "missing/x.png", "does not exist"},
               {scratch / "folder.png", "exists and is not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Out);
    const TRun run =
        RunTool({"render", form, "--size", "20x20", "--out", c.Out, "--sheet"}, scratch);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // Refused before the form was read: nothing of the form's loading is
    // reported.
    EXPECT_EQ(run.Err.find("font"), std::string::npos) << run.Err;
  }
  // Files lists folders as well, so this shows that folder.png is still there and that the folder
  // named missing was not created to make room for the output.
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"folder.png", "form.dfm"}));
}

TEST(BadInputTest, AnExistingFileThatMayNotBeWrittenIsRefusedAndKept) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "a read-only file is writable for root";
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
  // Replacing a file by renaming another over it needs write permission on the folder only, which
  // this test has. The refusal therefore depends on the tool looking at the permission of the file
  // itself.
  const std::string locked = scratch.Write("locked.png", "keep");
  ::chmod(locked.c_str(), 0444);
  const TRun run =
      RunTool({"render", form, "--size", "20x20", "--out", locked, "--sheet"}, scratch);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("cannot be written"), std::string::npos) << run.Err;
  EXPECT_EQ(Slurp(locked), "keep");
}

TEST(BadInputTest, AnExistingOutputIsReplacedByTheCompleteNewFile) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
  const std::string out = scratch.Write("out.csv", "old content");
  const TRun run = RunTool({"replay", form, "--random", "2", "--seed", "1", "--out", out}, scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Two steps are replayed, yet only the heading is expected, since GoodForm has no controls to
  // give rows. Comparing the whole content also shows that nothing of the old text remains.
  EXPECT_EQ(Slurp(out), "step,width,height,control,class,left,top,width,height\n");
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"form.dfm", "out.csv"}));
}

TEST(BadInputTest, EventsWithoutAMethodAreReportedOnceEachAndLeftEmpty) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm",
                                         "object F: TMyForm\n"
                                         "  Width = 208\n"
                                         "  Height = 127\n"
                                         "  OnCreate = FormCreate\n"
                                         "  object A: TButton\n"
                                         "    OnClick = ButtonClick\n"
                                         "  end\n"
                                         "  object B: TButton\n"
                                         "    OnClick = ButtonClick\n"
                                         "  end\n"
                                         "end\n");
  const TRun run = RunTool({"replay", form, "--random", "1", "--seed", "1"}, scratch);
  // Unknown form classes and unbound handlers are only reported; the replay still succeeds.
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("class TMyForm of F is not known; it is shown as a plain TForm"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("event handler FormCreate (OnCreate of F) is not bound"),
            std::string::npos)
      << run.Err;
  const std::string click = "event handler ButtonClick (OnClick of F.A) is not bound";
  EXPECT_NE(run.Err.find(click), std::string::npos) << run.Err;
  // Both buttons name ButtonClick, but only F.A may be reported. The message itself contains that
  // name, so the search starts just past its end; a second report for F.B would be found there.
  EXPECT_EQ(run.Err.find("ButtonClick", run.Err.find(click) + click.size()), std::string::npos)
      << run.Err;
}

// A panel stored as active with more children than its records hold fails
// at its first size message, when the form's windows are made after the
// read, not while it is read: its message, as the panel raises it, names
// the panel and its place as a reader's error would.
TEST(BadInputTest, APanelWithTooManyStoredChildrenIsNamedWithItsPlace) {
  TScratch scratch;
  std::string text =
      "object F: TForm\n"
      "  Width = 208\n"
      "  Height = 127\n"
      "  object P: TAligningPanel\n"
      "    AligningActive = True\n";
  for (int i = 0; i <= alpanel::TAligningPanel::MaxGeometryCount; ++i)
    text += "    object B" + std::to_string(i) + ": TBevel\n    end\n";
  text += "  end\nend\n";
  const std::string binary = Binary(text);
  const std::string panelAt = std::to_string(binary.find("\x0eTAligningPanel"));
  for (const auto& [content, place] : {std::pair{text, std::string(" in F.P (object at line 4)")},
                                       std::pair{binary, " at offset " + panelAt}}) {
    SCOPED_TRACE(place);
    const std::string form = scratch.Write("form.dfm", content);
    const TRun run =
        RunTool({"render", form, "--size", "300x200", "--out", scratch / "out.png"}, scratch);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("form.dfm: Making the window of P: Too many controls to handle" + place +
                           "\n"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"form.dfm"});
  }
}

// Without a display (or, in a build without SDL2, without any way to open a
// window) show says why in one line and ends with 1.
TEST(BadInputTest, ShowWithoutAWindowToOpenSaysWhy) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
  // RunTool starts the tool directly and cannot put env in front of it, so the command is built
  // here. Both display variables are removed for this one process, leaving the test's own
  // environment as it was.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY ";
  command += Quote(Tool);
  command += " show ";
  command += Quote(form);
  // popen reads standard output only, so the error text has to be sent into the same pipe.
  command += " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  // Read to the end before pclose, so that the tool is not cut off while still writing. A line
  // longer than the buffer just arrives in several pieces.
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  const int status = ::pclose(pipe);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
#ifdef FORMVIEW_HAVE_SDL
  EXPECT_NE(out.find("No display could be opened"), std::string::npos) << out;
#else
  EXPECT_NE(out.find("show is not available"), std::string::npos) << out;
#endif
}

// --help and -h print the usage on standard output and end with 0, for
// both tools; a command line that does not hold together prints the reason
// and the usage on standard error and ends with 2. The FORM of a help case
// does not exist: help looks at nothing else.
TEST(BadInputTest, HelpAndCommandLinesThatDoNotHoldTogether) {
  TScratch scratch;
  const std::string seed = "--seed takes a number from 0 to 18446744073709551615, not ";
  const struct {
    const std::string& Program;
    std::vector<std::string> Args;
    int Status;
    std::string Reason;  // on standard error, before the usage
  } cases[] = {
      {Tool, {"--help"}, 0, ""},
      {Tool, {"-h"}, 0, ""},
      {Tool, {"render", "--help"}, 0, ""},
      {Tool, {"replay", "missing.dfm", "--random", "3", "-h"}, 0, ""},
      {Converter, {"--help"}, 0, ""},
      {Converter, {"-h"}, 0, ""},
      {Converter, {"missing.dfm", "--help"}, 0, ""},
      {Tool, {}, 2, "no command given"},
      {Tool, {"paint", "x"}, 2, "unknown command 'paint'"},
      {Tool, {"paint", "--help"}, 2, "unknown command 'paint'"},
      {Tool, {"render", "x", "--size", "1x1"}, 2, "render needs --out FILE.png"},
      {Tool, {"render", "x", "--size", "1x1x1", "--help"}, 2, "'1x1x1' is not a size WxH"},
      {Tool, {"replay", "x"}, 2, "replay takes FORM and TRACE"},
      {Tool, {"minsize", "x", "--sheet"}, 2, "unknown option --sheet for minsize"},
      // A -h where a value stands is that value.
      {Tool, {"replay", "x", "--random", "1", "--seed", "-h"}, 2, seed + "'-h'"},
      {Tool, {"replay", "x", "--random", "1", "--seed", " -1"}, 2, seed + "' -1'"},
      {Tool,
       {"replay", "x", "--random", "+3", "--seed", "1"},
       2,
       "--random takes a number from 0 to 100000000, not '+3'"},
      {Tool,
       {"replay", "x", "--random", "100000001", "--seed", "1"},
       2,
       "--random takes a number from 0 to 100000000, not '100000001'"},
      {Converter, {}, 2, ""},
      {Converter, {"x"}, 2, ""},
  };
  for (const auto& c : cases) {
    const std::string program = &c.Program == &Tool ? "formview" : "formconv";
    std::string label = program;
    for (const std::string& a : c.Args)
      label += " '" + a + "'";
    SCOPED_TRACE(label);
    const TRun run = RunProgram(c.Program, c.Args, scratch);
    EXPECT_EQ(run.Status, c.Status);
    const std::string usage = "usage: " + program + " ";
    if (c.Status == 0) {
      EXPECT_EQ(run.Out.rfind(usage, 0), 0u) << run.Out;
      EXPECT_NE(run.Out.find(program + " --help\n"), std::string::npos) << run.Out;
      EXPECT_EQ(run.Err, "");
    } else {
      EXPECT_EQ(run.Out, "");
      const std::string reason = c.Reason.empty() ? "" : program + ": " + c.Reason + "\n";
      EXPECT_EQ(run.Err.rfind(reason + usage, 0), 0u) << run.Err;
    }
  }
}

}  // namespace
