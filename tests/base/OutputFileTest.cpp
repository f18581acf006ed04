// The output file: replaced whole or not at all, with the mode a user
// expects, refused before any work when it cannot be had, and nothing left
// behind by a failure or, on the named path, by a caught signal. Each case
// that depends on the kind of temporary file runs on both kinds; the named
// one is what a file system without unnamed files gets.
#include "base/OutputFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cl::EOutputFileError;
using cl::TOutputFile;
using TTemporary = TOutputFile::TTemporary;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of its own for each test, removed at its end.
class TScratch {
 public:
  TScratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    FPath = std::filesystem::path(BINARY_DIR) / "scratch" / name;
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(FPath / name, std::ios::binary) << content;
    return (FPath / name).string();
  }
  // Every name in the folder, hidden ones included, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FPath))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path FPath;
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the umask for the lifetime of the object.
class TUmask {
 public:
  explicit TUmask(mode_t mask) : FOld(::umask(mask)) {}
  ~TUmask() { ::umask(FOld); }

 private:
  mode_t FOld;
};

// The three ways a writer reaches the temporary file.
enum class TWriter { Stream, Descriptor, Path };

void WriteContent(TOutputFile& out, TWriter writer, const std::string& content) {
  switch (writer) {
    case TWriter::Stream:
      std::fputs(content.c_str(), out.Stream());
      break;
    case TWriter::Descriptor:
      ASSERT_EQ(::write(out.Descriptor(), content.data(), content.size()),
                static_cast<ssize_t>(content.size()));
      break;
    case TWriter::Path: {
      // As the PNG writer does: opened by path, written over as a whole.
      std::FILE* f = std::fopen(out.TempPath().c_str(), "wb");
      ASSERT_NE(f, nullptr) << out.TempPath();
      std::fputs(content.c_str(), f);
      ASSERT_EQ(std::fclose(f), 0);
      break;
    }
  }
}

class OutputFileTest : public ::testing::TestWithParam<TTemporary> {};

// While it is written, the output is its old self, and of the temporary
// file nothing is in the folder when it is unnamed (one hidden name when
// it is named); once committed the output is the new content and nothing
// else is there. An existing output keeps its mode, a new one gets 0666
// less the umask.
TEST_P(OutputFileTest, TheOutputIsReplacedOnlyWhenCommittedAndKeepsItsMode) {
  const TUmask mask(027);
  for (TWriter writer : {TWriter::Stream, TWriter::Descriptor, TWriter::Path}) {
    SCOPED_TRACE(static_cast<int>(writer));
    TScratch scratch;
    const std::string old = scratch.Write("out.txt", "old");
    ::chmod(old.c_str(), 0604);
    const std::string fresh = scratch / "fresh.txt";
    {
      TOutputFile out(old, GetParam());
      TOutputFile made(fresh, GetParam());
#ifdef __linux__
      EXPECT_EQ(out.Unnamed(), GetParam() == TTemporary::UnnamedWherePossible);
#endif
      WriteContent(out, writer, "new content");
      WriteContent(made, writer, "made");
      EXPECT_EQ(Slurp(old), "old");
      EXPECT_EQ(scratch.Files().size(), out.Unnamed() ? 1u : 3u);
      out.Commit();
      made.Commit();
    }
    EXPECT_EQ(Slurp(old), "new content");
    EXPECT_EQ(Slurp(fresh), "made");
    EXPECT_EQ(ModeOf(old), 0604u);
    EXPECT_EQ(ModeOf(fresh), 0640u);
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"fresh.txt", "out.txt"}));
  }
}

TEST_P(OutputFileTest, AnOutputGivenUpLeavesTheOldOneAndNothingElse) {
  TScratch scratch;
  const std::string old = scratch.Write("out.txt", "old");
  {
    TOutputFile out(old, GetParam());
    WriteContent(out, TWriter::Stream, "half");
    TOutputFile made(scratch / "new.txt", GetParam());
    WriteContent(made, TWriter::Path, "half");
  }
  EXPECT_EQ(Slurp(old), "old");
  EXPECT_EQ(scratch.Files(), std::vector<std::string>{"out.txt"});
}

// A symbolic link stays a link, and the file it points to is replaced.
TEST_P(OutputFileTest, ALinkStaysALinkToTheReplacedFile) {
  TScratch scratch;
  const std::string target = scratch.Write("target.txt", "old");
  std::filesystem::create_symlink("target.txt", scratch / "link.txt");
  {
    TOutputFile out(scratch / "link.txt", GetParam());
    WriteContent(out, TWriter::Stream, "new");
    out.Commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(scratch / "link.txt"));
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"link.txt", "target.txt"}));
}

// Past a file size limit the write fails halfway: Commit says why, the old
// output stays and the temporary file is gone. Run in a child, so that the
// limit holds for nothing else.
TEST_P(OutputFileTest, AWriteThatFailsHalfwayLeavesTheOldOutput) {
  TScratch scratch;
  const std::string old = scratch.Write("out.txt", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int status = 1;
    try {
      TOutputFile out(old, GetParam());
      WriteContent(out, TWriter::Stream, std::string(65536, 'x'));
      out.Commit();
    } catch (const EOutputFileError& e) {
      status = e.Reason() == "File too large" ? 0 : 2;
    }
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Slurp(old), "old");
  EXPECT_EQ(scratch.Files(), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTest,
                         ::testing::Values(TTemporary::UnnamedWherePossible, TTemporary::Named),
                         [](const auto& info) {
                           return info.param == TTemporary::Named ? "Named" : "Unnamed";
                         });

// Outputs that cannot be had are refused when opened, with the reason, and
// leave the folder as it was.
TEST(OutputFileRefusalTest, OutputsThatCannotBeWrittenAreRefusedAtOnce) {
  TScratch scratch;
  scratch.Write("plain", "plain");
  std::filesystem::create_directory(scratch / "folder");
  const std::string locked = scratch.Write("locked.txt", "keep");
  ::chmod(locked.c_str(), 0444);
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {scratch / "missing/out.txt", "the folder " + scratch / "missing/" + " does not exist"},
      {scratch / "folder", "it exists and is not a regular file"},
      {scratch / "none/", "the name ends in '/' and names no file"},
      {scratch / "plain/out.txt", "Not a directory"},
      // The superuser may write anything.
      {::geteuid() == 0 ? "" : locked, "Permission denied"},
  };
  for (const auto& c : cases) {
    if (c.Path.empty())
      continue;
    SCOPED_TRACE(c.Path);
    for (TTemporary kind : {TTemporary::UnnamedWherePossible, TTemporary::Named}) {
      try {
        TOutputFile out(c.Path, kind);
        ADD_FAILURE() << "not refused";
      } catch (const EOutputFileError& e) {
        EXPECT_EQ(e.Reason(), c.Reason);
        EXPECT_EQ(e.Message(), c.Path + ": cannot be written: " + c.Reason);
      }
    }
  }
  EXPECT_EQ(Slurp(locked), "keep");
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"folder", "locked.txt", "plain"}));
}

// The named path: a caught signal removes every named temporary file and
// ends the program by that same signal; the old output stays. A signal the
// program ignores (SIGHUP under nohup) stays ignored.
TEST(OutputFileSignalTest, ACaughtSignalRemovesTheNamedTemporaryFiles) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal));
    TScratch scratch;
    const std::string old = scratch.Write("out.txt", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As a program started from a shell in the foreground has them,
      // whatever this test was started with; no core for SIGQUIT.
      ::signal(signal, SIG_DFL);
      ::signal(SIGHUP, signal == SIGHUP ? SIG_DFL : SIG_IGN);
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      TOutputFile out(old, TTemporary::Named);
      TOutputFile made(scratch / "new.txt", TTemporary::Named);
      std::fputs("half", out.Stream());
      std::fflush(out.Stream());
      ::write(ready[1], "r", 1);
      for (;;)
        ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Both temporary files are there, by name, before the signal.
    EXPECT_EQ(scratch.Files().size(), 3u);
    if (signal != SIGHUP)
      ::kill(child, SIGHUP);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
    EXPECT_EQ(Slurp(old), "old");
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"out.txt"});
  }
}

}  // namespace
