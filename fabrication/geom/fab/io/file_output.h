#pragma once
// quillfab::file_output_t: where a writer of a whole file writes. A regular
// file (or a new one) is written beside the target under a temporary name
// and moved over it only once complete, so a failed write leaves the earlier
// file as it was; a target that exists and is not a regular file (a device,
// a pipe) is written directly. Dropping the object without commit discards
// the temporary file.
// quillfab::text_file_t: a text file written as a stream under its own name,
// every write checked, for writers whose caller keeps the files apart until
// all are complete (the style driver's run folder); a file that could not be
// written whole is removed.

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <streambuf>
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

/// A text file opened for writing under its name (created or truncated) and
/// written through the stream. Every write to the file is checked; close()
/// flushes and closes it. When a write, the flush or the close fails, the
/// file (a regular one) is removed and close() throws std::runtime_error
/// "failed to write '<path>': <the system's reason>"; a file dropped without
/// close() is removed too (a writer stopped by an error leaves no part of it).
class text_file_t : public std::ostream
{
public:
    /// Throws file_open_error "can't open '<path>' for writing".
    explicit text_file_t(const std::string& path);
    ~text_file_t() override;
    text_file_t(const text_file_t&) = delete;
    text_file_t& operator=(const text_file_t&) = delete;

    const std::string& path() const { return m_path; }
    void close();

private:
    // Passes what the stream writes on to the file, keeping the error
    // number of the first write that failed.
    class buffer_t : public std::streambuf
    {
    public:
        FILE* file = nullptr;
        int error = 0;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
    };

    void discard();

    std::string m_path;
    bool m_regular = false;
    buffer_t m_buffer;
};

}  // namespace quillfab
