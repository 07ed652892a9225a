/*
 * Picks a temporary name beside the target; the caller writes that file, and then commit() or the
 * destructor decides whether it replaces the target or disappears.
 */
#include "quill/output/PendingFile.h"

#include "quill/output/Utf8.h"

#include "fab/basics/unicode.h"
#include "quill/Error.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace quill {
namespace detail {

void check_utf8_name(const std::string& name, const char* what)
{
    // An empty result signals failed decoding; testing for non-ASCII first keeps an empty name
    // from being rejected here.
    if (BwxUtil::ContainsNonASCII(name) && utf8_to_wstring(name).empty()) {
        throw IOError(std::string(what) + ": '" + name + "' is not valid UTF-8");
    }
}

PendingFile::PendingFile(const std::string& target) : m_target(target)
{
    check_utf8_name(target, "failed to write");
    static std::atomic<unsigned> counter{0};
    // Process id and counter keep simultaneous writers of one target apart.
    m_path = target + ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

PendingFile::~PendingFile()
{
    if (!m_committed) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

void PendingFile::commit()
{
    std::error_code error;
    std::filesystem::rename(m_path, m_target, error);
    if (error) throw IOError("failed to write '" + m_target + "': " + error.message());
    // Set only after a successful rename, so a failed commit leaves the removal to the destructor.
    m_committed = true;
}

}  // namespace detail
}  // namespace quill
