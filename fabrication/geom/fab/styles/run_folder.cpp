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
// Where the run sets aside, while it moves its files out, the output
// folder's files that it replaces.
const char kAsideName[] = ".fabstyle-replaced";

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
        if (name != kLockName && name != kAsideName) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Why a file of the name cannot take the place of the output folder's entry
// of that name, or empty: a folder is never replaced, and in a folder with
// the sticky bit only what this user may replace is.
std::string destination_problem(const std::string& folder, const std::string& name)
{
    struct stat held, dir;
    const std::string target = (fs::path(folder) / name).string();
    if (::lstat(target.c_str(), &held) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISDIR(held.st_mode)) return "a folder of that name is in the way";
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && held.st_uid != me &&
        dir.st_uid != me)
        return "the file of that name is another user's, and the folder lets only its owner replace it";
    return std::string();
}

}  // namespace

void run_folder_t::commit()
{
    const std::vector<std::string> names = files();
    const std::set<std::string> now(names.begin(), names.end());
    std::set<std::string> series;
    // The series are taken after the stem, whose own digits are no page number.
    const auto series_after_stem = [&](const std::string& name) { return series_of(name.substr(m_stem.size())); };
    for (const std::string& name : names)
        if (name.compare(0, m_stem.size(), m_stem) == 0) series.insert(series_after_stem(name));
    // Every destination is checked before the first move.
    for (const std::string& name : names) {
        const std::string problem = destination_problem(m_output, name);
        if (!problem.empty())
            throw std::runtime_error("cannot move '" + name + "' into '" + m_output + "': " + problem);
    }
    // What the run replaces or removes: what bears the names of its files,
    // and the earlier run's other files of its series.
    std::vector<std::string> replaced;
    for (fs::directory_iterator it(m_output), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        std::error_code error;
        const fs::file_status status = it->symlink_status(error);
        if (error) continue;
        if ((now.count(name) && status.type() != fs::file_type::directory) ||
            (!now.count(name) && fs::is_regular_file(status) && name.compare(0, m_stem.size(), m_stem) == 0 &&
             series.count(series_after_stem(name))))
            replaced.push_back(name);
    }
    std::sort(replaced.begin(), replaced.end());

    // The files replaced are moved aside into the run's folder first, then
    // the run's files into the output folder; a move that fails undoes
    // every move before it, so that the output folder holds its earlier
    // files as they were. What was set aside goes with the run's folder.
    const fs::path aside = fs::path(m_path) / kAsideName;
    std::vector<std::string> set_aside, placed;
    const auto undo = [&](const std::string& failure) {
        std::string text = failure;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            std::error_code error;
            fs::rename(fs::path(m_output) / *it, fs::path(m_path) / *it, error);
            if (error && !fs::remove(fs::path(m_output) / *it, error))
                text += "; the new '" + *it + "' could not be taken back: " + error.message();
        }
        for (auto it = set_aside.rbegin(); it != set_aside.rend(); ++it) {
            std::error_code error;
            fs::rename(aside / *it, fs::path(m_output) / *it, error);
            if (error) text += "; the earlier '" + *it + "' could not be put back: " + error.message();
        }
        throw std::runtime_error(text);
    };
    std::error_code error;
    if (!replaced.empty() && !fs::create_directory(aside, error))
        throw std::runtime_error("cannot make room for the run's files in '" + m_output + "': " + error.message());
    for (const std::string& name : replaced) {
        fs::rename(fs::path(m_output) / name, aside / name, error);
        if (error) undo("cannot move '" + name + "' out of the way in '" + m_output + "': " + error.message());
        set_aside.push_back(name);
    }
    for (const std::string& name : names) {
        fs::rename(fs::path(m_path) / name, fs::path(m_output) / name, error);
        if (error) undo("cannot move '" + name + "' into '" + m_output + "': " + error.message());
        placed.push_back(name);
    }
}

}  // namespace quillfab
