#include "fab/styles/run_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include <filesystem>

namespace quillfab {

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The series a file of a run belongs to: its name with every run of digits
// (a page number) as '#' and a page file's extension (eps, pdf, dxf, ps) as
// one; the pages of one kind from two runs share their series.
std::string series_of(const std::string& name)
{
    std::string series;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] >= '0' && name[i] <= '9') {
            if (series.empty() || series.back() != '#') series += '#';
        } else {
            series += name[i];
        }
    }
    for (const char* ext : {".eps", ".pdf", ".dxf", ".ps"})
        if (ends_with(series, ext)) return series.substr(0, series.size() - std::string(ext).size()) + ".page";
    return series;
}

// A run's folder is this prefix and six characters (mkdtemp's); the file
// its run holds locked is in it under the lock's name, and has the lock's
// name only while it is locked (it is locked under a passing name first).
const std::string kRunPrefix = ".fabstyle-run-";
const char kLockName[] = ".fabstyle-lock";
const char kNewLockName[] = ".fabstyle-lock-new";

bool is_run_folder_name(const std::string& name)
{
    return name.size() == kRunPrefix.size() + 6 && name.compare(0, kRunPrefix.size(), kRunPrefix) == 0;
}

// Removes the folders in the output folder whose runs were killed: a run's
// folder whose lock file no process holds locked. Folders of runs still
// going, folders without a lock file (made by no run, or by a run that died
// while it took its lock) and everything else stay. What cannot be removed
// stays too: it is another run's leftover, not this run's failure.
void remove_dead_runs(const std::string& output_folder)
{
    std::error_code error;
    for (fs::directory_iterator it(output_folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        if (!is_run_folder_name(it->path().filename().string()) || !fs::is_directory(it->symlink_status(status_error)))
            continue;
        const std::string lock = (it->path() / kLockName).string();
        const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held, named;
        // The lock's file still bears its name once locked: it was not
        // removed by another run that found it dead at the same time.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(lock.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
        ::close(fd);
    }
}

}  // namespace

run_folder_t::run_folder_t(const std::string& output_folder, const std::string& stem)
    : m_output(output_folder), m_stem(stem)
{
    remove_dead_runs(output_folder);
    std::string pattern = (fs::path(output_folder) / (kRunPrefix + "XXXXXX")).string();
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot make a folder for the run's files in '" + output_folder +
                                 "': " + std::strerror(errno));
    m_path = pattern;
    const std::string passing = (fs::path(m_path) / kNewLockName).string();
    m_lock = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(passing.c_str(), (fs::path(m_path) / kLockName).c_str()) != 0) {
        const int error = errno;
        if (m_lock >= 0) ::close(m_lock);
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
        throw std::runtime_error("cannot lock the folder for the run's files in '" + output_folder +
                                 "': " + std::strerror(error));
    }
}

run_folder_t::~run_folder_t()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
    ::close(m_lock);
}

std::vector<std::string> run_folder_t::files() const
{
    std::vector<std::string> names;
    for (fs::directory_iterator it(m_path), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (name != kLockName) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void run_folder_t::commit()
{
    const std::vector<std::string> names = files();
    for (const std::string& name : names) {
        std::error_code error;
        fs::rename(fs::path(m_path) / name, fs::path(m_output) / name, error);
        if (error)
            throw std::runtime_error("cannot move '" + name + "' into '" + m_output + "': " + error.message());
    }
    const std::set<std::string> now(names.begin(), names.end());
    std::set<std::string> series;
    // The series are taken after the stem, whose own digits are no page number.
    const auto series_after_stem = [&](const std::string& name) { return series_of(name.substr(m_stem.size())); };
    for (const std::string& name : names)
        if (name.compare(0, m_stem.size(), m_stem) == 0) series.insert(series_after_stem(name));
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(m_output), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        std::error_code error;
        if (!now.count(name) && name.compare(0, m_stem.size(), m_stem) == 0 && series.count(series_after_stem(name)) &&
            fs::is_regular_file(it->symlink_status(error)))
            stale.push_back(it->path());
    }
    for (const fs::path& file : stale) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

}  // namespace quillfab
