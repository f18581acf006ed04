// Loading a stored form for the tool: the file read whole, told apart as
// text or binary stream by its signature, checked, and made into a form of
// the class library on a backend of the caller's choice.
//
// Every class the library registers is known, the aligning panel and the
// program's own TForm1 among them. A top-level class that is not known is
// made as a plain TForm; a known class that is not a form is refused, as is
// a child of an unknown class. Event properties that name a method the form's
// class does not publish are dropped before the read and reported once per
// method name on standard error, so that a form designed for another program
// opens all the same with those events empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "backend/BackendScope.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"

namespace formview {

// An error of the tool's input or output, whose message is meant for the
// user as it stands; the command ends with exit code 1.
class EToolError : public cl::Exception {
 public:
  using cl::Exception::Exception;
};

// A stored form ready to be made: its binary stream (the top-level class
// renamed to TForm where that class is not known), which class the form is
// made as, and what a user should hear about the loading.
struct TPreparedForm {
  std::string Path;
  std::vector<std::uint8_t> Stream;
  bool IsProgramForm = false;  // made as the program's TForm1
  // One line each for standard error: events left unbound, a top-level
  // class made as a plain TForm.
  std::vector<std::string> Notes;
  // Where each object's head stands in Stream, and the line of the text
  // form it came from (0 for a binary input), in stream order; a reader's
  // error at an offset of Stream is told by the line of its object. Input
  // is where the head stands in the file itself, for a binary input.
  struct TObjectPlace {
    std::size_t Offset = 0;
    std::size_t Line = 0;
    std::string Name;
    std::size_t Input = 0;
  };
  std::vector<TObjectPlace> Places;
};

// Registers every class a form may name: the library's standard classes,
// the aligning panel and TForm1. Safe to call more than once.
void RegisterFormClasses();

// Reads the file at `path` (at most 64 MiB). Raises EToolError naming the
// path and the cause.
std::string ReadFormFile(const std::string& path);

// Checks and prepares the content of a stored form file. Raises EToolError
// with the reader's message (its offset, or its line for text) for a form
// that does not read, and with the class and its place for an unknown
// class.
TPreparedForm PrepareForm(const std::string& path, const std::string& content);

// As ReadFormFile and PrepareForm together.
TPreparedForm LoadFormFile(const std::string& path);

// A form made from a prepared definition on a backend of its own: the
// backend is installed for the session's life, an application object made
// on it, and the form created by it as its main form (its OnCreate run, its
// native window made, not shown). Exceptions that leave the form's handlers
// are written to standard error and counted, not shown in boxes; one that
// leaves the first messages of a window while the form's windows are made
// is told, as a reader's error is, by the control and its line or offset.
class TFormSession {
 public:
  // Raises EToolError for a definition the reader refuses (unknown
  // property, a value of the wrong kind), with its place.
  TFormSession(const TPreparedForm& form, std::unique_ptr<cl::TBackend> backend);
  ~TFormSession();
  TFormSession(const TFormSession&) = delete;
  TFormSession& operator=(const TFormSession&) = delete;

  cl::TForm& Form() const { return *FForm; }
  // The client size the definition gives the form.
  cl::TSize DesignSize() const { return FDesign; }
  // How many exceptions the form's handlers raised so far.
  int HandlerErrors() const { return FErrors; }

 private:
  cl::TBackendScope FBackend;
  std::unique_ptr<cl::TApplicationScope> FApplication;
  cl::TForm* FForm = nullptr;
  cl::TSize FDesign;
  int FErrors = 0;
};

}  // namespace formview
