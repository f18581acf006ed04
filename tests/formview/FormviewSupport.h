// What the formview suites share: running the tool as a user does, and a
// scratch folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace formviewtest {

inline const std::string Tool = FORMVIEW_PATH;
inline const std::string Converter = FORMCONV_PATH;
inline const std::string SourceDir = SOURCE_DIR;

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  out += '\'';
  return out;
}

// A folder of its own for each test, removed at its end.
class TScratch {
 public:
  TScratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FPath = std::filesystem::path(BINARY_DIR) / "scratch" /
            (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(FPath / name, std::ios::binary) << content;
    return (FPath / name).string();
  }
  // The names in the folder, sorted.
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

// Runs `program` with `args`, its standard output and error kept.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const TScratch& scratch) {
  std::string command = Quote(program);
  // Appended piece by piece: GCC 12 at -O3 inlines `" " + string` into a
  // false -Wrestrict warning about its own memcpy.
  for (const std::string& a : args) {
    command += ' ';
    command += Quote(a);
  }
  const std::string out =
      (scratch.Path().parent_path() / (scratch.Path().filename().string() + ".out")).string();
  const std::string err =
      (scratch.Path().parent_path() / (scratch.Path().filename().string() + ".err")).string();
  command += " >";
  command += Quote(out);
  command += " 2>";
  command += Quote(err);
  TRun run;
  const int status = std::system(command.c_str());
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = Slurp(out);
  run.Err = Slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// Runs formview with `args`, its standard output and error kept.
inline TRun RunTool(const std::vector<std::string>& args, const TScratch& scratch) {
  return RunProgram(Tool, args, scratch);
}

}  // namespace formviewtest
