#pragma once
// quillfab::file_output_t: where a writer of a whole file writes. A regular
// file (or a new one) is written beside the target under a temporary name
// and moved over it only once complete, so a failed write leaves the earlier
// file as it was; a target that exists and is not a regular file (a device,
// a pipe) is written directly. Dropping the object without commit discards
// the temporary file.

#include <cstdio>
#include <stdexcept>
#include <string>

namespace quillfab {

/// What file_output_t throws when the file cannot be opened: the message
/// "unable to open '<path>' for writing", with the system's error number.
struct file_open_error : std::runtime_error
{
    file_open_error(const std::string& message, int error) : std::runtime_error(message), error_number(error) {}
    int error_number;
};

struct file_output_t
{
    std::string target;
    std::string temporary;  ///< empty when writing the target directly
    FILE* file = nullptr;

    /// Throws file_open_error "unable to open '<path>' for writing".
    file_output_t(const std::string& path, bool binary);
    ~file_output_t();
    file_output_t(const file_output_t&) = delete;
    file_output_t& operator=(const file_output_t&) = delete;

    /// Throws std::runtime_error "failed to write '<target>': <reason>".
    [[noreturn]] void fail(int error) const;

    /// Writes n bytes or fails.
    void write(const void* data, size_t n);

    /// Flushes and closes the file and, when written beside the target, moves
    /// it over; fails when any of it goes wrong.
    void commit();
};

}  // namespace quillfab
