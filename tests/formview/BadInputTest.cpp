// Bad input: each gives its message and exit code, and no output is left
// half-written or replaced by anything but a complete file.
#include <sys/stat.h>
#include <unistd.h>

#include "FormviewSupport.h"

using namespace formviewtest;

namespace {

constexpr const char* GoodForm =
    "object F: TForm\n"
    "  Width = 208\n"
    "  Height = 127\n"
    "end\n";

struct TBadForm {
  const char* Name;
  std::string Content;
  const char* Message;  // what standard error must hold
};

void PrintTo(const TBadForm& f, std::ostream* os) {
  *os << f.Name;
}

class BadFormTest : public ::testing::TestWithParam<TBadForm> {};

TEST_P(BadFormTest, IsRefusedWithItsPlaceAndLeavesTheOldOutput) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GetParam().Content);
  const std::string old = scratch.Write("out-50x40.png", "the old picture");
  for (const char* command : {"render", "replay", "minsize"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, form};
    if (std::string(command) == "render")
      args.insert(args.end(), {"--size", "50x40", "--out", scratch / "out.png"});
    if (std::string(command) == "replay")
      args.insert(args.end(), {"--random", "3", "--seed", "1"});
    const TRun run = RunTool(args, scratch);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_EQ(Slurp(old), "the old picture");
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
        TBadForm{"UnknownProperty",
                 "object F: TForm\n  object P: TPanel\n    Wibble = 1\n  end\nend\n", "Wibble"},
        TBadForm{"RootNotAForm", "object P: TPanel\nend\n", "the top-level object P is a TPanel"},
        TBadForm{"Missing", "", "form.dfm:"}),
    [](const auto& info) { return std::string(info.param.Name); });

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
               {"axb", "'a' is not a size in pixels"}};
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
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"folder.png", "form.dfm"}));
}

TEST(BadInputTest, AnExistingFileThatMayNotBeWrittenIsRefusedAndKept) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "a read-only file is writable for root";
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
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
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("class TMyForm of F is not known; it is shown as a plain TForm"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("event handler FormCreate (OnCreate of F) is not bound"),
            std::string::npos)
      << run.Err;
  const std::string click = "event handler ButtonClick (OnClick of F.A) is not bound";
  EXPECT_NE(run.Err.find(click), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("ButtonClick", run.Err.find(click) + click.size()), std::string::npos)
      << run.Err;
}

// Without a display (or, in a build without SDL2, without any way to open a
// window) show says why in one line and ends with 1.
TEST(BadInputTest, ShowWithoutAWindowToOpenSaysWhy) {
  TScratch scratch;
  const std::string form = scratch.Write("form.dfm", GoodForm);
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY ";
  command += Quote(Tool);
  command += " show ";
  command += Quote(form);
  command += " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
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

TEST(BadInputTest, ACommandLineThatDoesNotHoldTogetherShowsTheUsage) {
  TScratch scratch;
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"paint", "x"},
                                               {"render", "x", "--size", "1x1"},
                                               {"replay", "x"},
                                               {"minsize", "x", "--sheet"}}) {
    const TRun run = RunTool(args, scratch);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("usage: formview"), std::string::npos) << run.Err;
  }
}

}  // namespace
