#pragma once
// The exceptions that the fabrication libraries raise for failures their
// callers handle: each is a std::runtime_error built from a message, and
// callers rely on the message and on that base.

#include <stdexcept>
#include <string>

namespace quill {

/// A file or stream could not be read or written.
class IOError : public std::runtime_error
{
public:
    explicit IOError(const std::string& message);
};

/// A lookup found nothing.
class LookupError : public std::runtime_error
{
public:
    explicit LookupError(const std::string& message);
};

/// A key is not in a table.
class KeyError : public LookupError
{
public:
    explicit KeyError(const std::string& message);
};

/// A value is not acceptable (malformed text, a value outside its range).
class ValueError : public std::runtime_error
{
public:
    explicit ValueError(const std::string& message);
};

}  // namespace quill
