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
        std::string pattern = path + ".XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0) error = errno;
        if (fd >= 0) {
            ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
            file = ::fdopen(fd, binary ? "wb" : "w");
            if (file) temporary = pattern;
            else {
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
    if (flushed) error = errno;
    file = nullptr;
    if (!flushed || !closed) fail(error);
    if (!temporary.empty()) {
        if (std::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
        temporary.clear();
    }
}

}  // namespace quillfab
