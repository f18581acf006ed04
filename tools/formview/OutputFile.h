// An output file that is replaced whole or not at all.
//
// Opening makes a temporary file in the output's folder at once, so that a
// missing folder, a folder that cannot be written and an existing file that
// may not be written are refused before any work is done. The content goes
// to the temporary file; Commit renames it over the output, so that the
// output is either its old self or the complete new file. An output that is
// given up (destroyed without Commit, also by an exception) leaves nothing
// behind.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace formview {

class TOutputFile {
 public:
  // Raises EToolError naming the path and the reason.
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  const std::string& Path() const { return FPath; }
  // The temporary file, for writers that take a path (the PNG writer): it
  // may be written over as a whole until Commit.
  const std::string& TempPath() const { return FTemp; }
  // A stream on the temporary file, for text; opened on first use.
  std::FILE* Stream();
  // Flushes, closes and renames the temporary file over the output. Raises
  // EToolError when any of that fails; the output is then unchanged.
  void Commit();

 private:
  std::string FPath;
  std::string FTemp;
  std::FILE* FStream = nullptr;
  bool FCommitted = false;
};

}  // namespace formview
