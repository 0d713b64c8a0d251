#pragma once
// The exception types of the core. Every one derives from std::exception so that the
// thread boundary can catch them all in one place.

#include <stdexcept>
#include <string>

namespace vork {

// A run-time failure of a command or a channel, with a complete sentence for the user.
// The runner shows Message and ends the run.
class EExperimentError : public std::runtime_error {
public:
  explicit EExperimentError(const std::string& message)
      : std::runtime_error(message), Message(message) {}
  std::string Message;
};

// File errors: EFilerError and its kinds, the way a loader tells what went wrong.
class EFilerError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A short read, or a record that makes no sense.
class EReadError : public EFilerError {
public:
  using EFilerError::EFilerError;
};
// A failed write (disk full, permission lost).
class EWriteError : public EFilerError {
public:
  using EFilerError::EFilerError;
};
// The file could not be opened or created.
class EStreamError : public EFilerError {
public:
  using EFilerError::EFilerError;
};

} // namespace vork
