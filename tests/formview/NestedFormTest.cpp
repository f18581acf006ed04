// A form nested in the program's form, whose OnDestroy names a handler of
// the outer form: every command that makes and destroys the form ends
// normally. The outer form is half destroyed when the inner one goes, so
// the inner one's OnDestroy must not reach it (the class library's
// DestroyingTargetTest shows why by counts; here the sanitizer build sees
// any call that still gets through).
#include "FormviewSupport.h"

using namespace formviewtest;

namespace {

constexpr const char* NestedForm =
    "object Form1: TForm1\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 240\n"
    "  Height = 160\n"
    "  object Inner: TForm1\n"
    "    OnDestroy = FormDestroy\n"
    "  end\n"
    "end\n";

TEST(NestedFormTest, EveryHeadlessCommandEndsNormally) {
  TScratch scratch;
  const std::string form = scratch.Write("nested.dfm", NestedForm);
  const std::vector<std::vector<std::string>> commands = {
      {"minsize", form},
      {"replay", form, "--random", "3", "--seed", "1", "--check"},
      {"render", form, "--size", "100x80", "--out", scratch / "nested.png"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const TRun run = RunTool(args, scratch);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_TRUE(std::filesystem::exists(scratch / "nested-100x80.png"));
}

}  // namespace
