#pragma once
// quill::detail::PendingFile: where a writer puts a file before it replaces
// the old one: a sibling of the target under a name of its own, renamed over
// the target by commit() and removed when the scope ends without a commit.

#include <string>

namespace quill {
namespace detail {

class PendingFile
{
public:
    /// quill::IOError for a target whose name is not valid UTF-8, before
    /// anything is written.
    explicit PendingFile(const std::string& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& path() const { return m_path; }
    /// Moves the pending file over the target; quill::IOError "failed to
    /// write '<target>': <reason>" when that fails (the pending file is then
    /// removed).
    void commit();

private:
    std::string m_target;
    std::string m_path;
    bool m_committed = false;
};

/// quill::IOError "<what>: '<name>' is not valid UTF-8" for a name holding a
/// byte from 0x80 on that does not decode.
void check_utf8_name(const std::string& name, const char* what);

}  // namespace detail
}  // namespace quill
