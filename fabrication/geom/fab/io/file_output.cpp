/*
 * Provides two ways of writing a file that differ in when the target's name is touched. The first
 * normally fills a temporary file and renames it in commit, while the second writes under the
 * final name and removes the file on failure. In both, a null file pointer marks the stream as
 * closed, and the destructors rely on it to tell finished work from abandoned work.
 */
#include "fab/io/file_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "quill/Format.h"

namespace quillfab {

file_output_t::file_output_t(const std::string& path, bool binary) : target(path)
{
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    int error = 0;
    if (exists && !S_ISREG(st.st_mode)) {
        file = std::fopen(path.c_str(), binary ? "wb" : "w");
        if (!file) error = errno;
    } else {
        // Staying in the target's folder keeps the later rename within one file system. mkstemp
        // replaces the X's in place, so pattern then holds the actual name.
        std::string pattern = path + ".XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0) error = errno;
        if (fd >= 0) {
            ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
            file = ::fdopen(fd, binary ? "wb" : "w");
            if (file) temporary = pattern;
            else {
                // Saved at once, because close and unlink may overwrite errno. The cleanup is done
                // here since no destructor runs when a constructor throws.
                error = errno;
                ::close(fd);
                ::unlink(pattern.c_str());
            }
        }
    }
    if (!file)
        throw file_open_error(quill::format_helper("unable to open '%s' for writing", path.c_str()), error);
}

file_output_t::~file_output_t()
{
    if (file) std::fclose(file);
    // Still set when commit was not reached or failed; a successful commit has cleared it.
    if (!temporary.empty()) ::unlink(temporary.c_str());
}

void file_output_t::fail(int error) const
{
    throw std::runtime_error(quill::format_helper("failed to write '%s': %s", target.c_str(), std::strerror(error)));
}

void file_output_t::write(const void* data, size_t n)
{
    if (std::fwrite(data, 1, n, file) != n) fail(errno);
}

void file_output_t::commit()
{
    const bool flushed = std::fflush(file) == 0;
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    // A failed flush keeps its own error number; otherwise errno now belongs to fclose.
    if (flushed) error = errno;
    // fclose releases the stream even when it fails, so the destructor must not close it again.
    file = nullptr;
    if (!flushed || !closed) fail(error);
    if (!temporary.empty()) {
        if (std::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
        temporary.clear();
    }
}

text_file_t::text_file_t(const std::string& path) : std::ostream(nullptr), m_path(path)
{
    m_buffer.file = std::fopen(path.c_str(), "w");
    if (!m_buffer.file)
        throw file_open_error(quill::format_helper("can't open '%s' for writing", path.c_str()), errno);
    struct stat st;
    m_regular = ::fstat(::fileno(m_buffer.file), &st) == 0 && S_ISREG(st.st_mode);
    // The base is built before m_buffer exists and so starts with a null buffer in a bad state;
    // attaching the buffer here also clears that state.
    rdbuf(&m_buffer);
}

text_file_t::~text_file_t()
{
    if (!m_buffer.file) return;
    std::fclose(m_buffer.file);
    m_buffer.file = nullptr;
    discard();
}

void text_file_t::discard()
{
    // A device or pipe opened by name must not be unlinked.
    if (m_regular) ::unlink(m_path.c_str());
}

void text_file_t::close()
{
    FILE* file = m_buffer.file;
    if (!file) return;
    // Cleared before anything can throw, which makes a second close() and the destructor do
    // nothing.
    m_buffer.file = nullptr;
    int error = m_buffer.error;
    // A stream that failed without a failed write (a value it could not
    // form) wrote an incomplete text all the same.
    if (!error && fail()) error = EIO;
    // EIO stands in when errno is 0, since an error of 0 means success here.
    if (!error && std::fflush(file) != 0) error = errno ? errno : EIO;
    if (std::fclose(file) != 0 && !error) error = errno ? errno : EIO;
    if (!error) return;
    discard();
    setstate(std::ios::badbit);
    throw std::runtime_error(quill::format_helper("failed to write '%s': %s", m_path.c_str(), std::strerror(error)));
}

text_file_t::buffer_t::int_type text_file_t::buffer_t::overflow(int_type c)
{
    // End-of-file carries no character to write, and not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
}

std::streamsize text_file_t::buffer_t::xsputn(const char* text, std::streamsize count)
{
    // After the first failure nothing more is written, so the first error number is the one
    // close() reports.
    if (!file || error) return 0;
    errno = 0;
    if (std::fwrite(text, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count)) return count;
    error = errno ? errno : EIO;
    return 0;
}

}  // namespace quillfab
