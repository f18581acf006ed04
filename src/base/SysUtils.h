// Run-time support shared by every layer: the exception hierarchy, zero-filled
// memory, and integer-to-text conversion.
//
// Errors are exceptions derived from Exception, thrown by value and caught by
// reference. Each class is created with a fixed message; Message() gives it
// back unchanged (the application appends the full stop when it shows one).
// A layer that knows more than the raiser of where the exception arose (the
// reader of stored forms: which property of which object, at which offset)
// adds that place on the way out without changing the exception's class or
// its message; Text() is what a report shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace cl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  ~Exception() override = default;

  // The text the exception was created with.
  const std::string& Message() const noexcept { return FMessage; }
  // The message with its place, "Setting P.GlueLabels: Cannot assign when
  // AligningActive at offset 57", once Locate gave one; else the message.
  const std::string& Text() const noexcept { return FText.empty() ? FMessage : FText; }
  const char* what() const noexcept override { return Text().c_str(); }

  // Gives the exception its place: `context` and ": " before the message
  // (nothing for an empty context), `after` behind it. The first place
  // given stays, as the innermost layer that knows one is nearest to the
  // fault; a later call changes nothing.
  void Locate(const std::string& context, const std::string& after) {
    if (FText.empty())
      FText = (context.empty() ? std::string() : context + ": ") + FMessage + after;
  }

 private:
  std::string FMessage;
  std::string FText;  // empty until located
};

// The silent exception: the application's handler ignores it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
};

class EMathError : public Exception {
 public:
  using Exception::Exception;
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
  using Exception::Exception;
};

// An index outside a list's bounds.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// A component operation that breaks the owner rules (duplicate names, ...).
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

// A call that the object's state does not allow (for example a control
// without a parent asked for a window).
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// A property read or written by a name that the class does not publish, or
// with a value of the wrong kind.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
};

// Bad input met while reading a stored form. The message says what was wrong
// and where: "offset N" for the binary stream, "line N" for the text form.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

// A resource that the program does not carry.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// Returns a block of `size` bytes, every byte zero. Raises EOutOfMemory when
// the memory manager has none; a size of 0 gives a valid, unique block.
// Release it with FreeMem.
void* AllocMemZeroed(std::size_t size);

// Releases a block from AllocMemZeroed; null is ignored.
void FreeMem(void* block) noexcept;

// Decimal text of an integer: a leading "-" for negative values, no leading
// zeros, no separators.
std::string IntToStr(std::int64_t value);

}  // namespace cl
