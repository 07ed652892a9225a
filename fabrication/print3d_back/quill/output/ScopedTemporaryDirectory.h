#pragma once
// quill::ScopedTemporaryDirectory: a new empty folder that exists exactly as
// long as the object, removed with everything in it when the scope ends.

#include <string>

namespace quill {

class ScopedTemporaryDirectory
{
public:
    /// A folder in the system's folder for temporary files, named by four
    /// groups of four random hexadecimal digits joined by '-'
    /// ("3fa0-91c2-0b7e-d415"). std::filesystem::filesystem_error when it
    /// cannot be made.
    ScopedTemporaryDirectory();
    /// The same inside `parent` (a writer's staging folder beside its output),
    /// with a leading '.' so that it stays out of folder listings.
    explicit ScopedTemporaryDirectory(const std::string& parent);
    /// Failures to remove are reported on standard error
    /// ("~ScopedTemporaryDirectory: failed to remove path, <reason>").
    ~ScopedTemporaryDirectory();
    ScopedTemporaryDirectory(const ScopedTemporaryDirectory&) = delete;
    ScopedTemporaryDirectory& operator=(const ScopedTemporaryDirectory&) = delete;

    /// The absolute path of the folder.
    const std::string& path() const { return m_path; }

private:
    void make(const std::string& parent, const std::string& prefix);

    std::string m_path;
};

}  // namespace quill
