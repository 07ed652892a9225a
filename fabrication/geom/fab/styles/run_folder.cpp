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
// its run holds locked is in it under the lock's name. It is made and locked
// under a passing name, then renamed: a run killed in between leaves it
// under the passing name, unlocked.
const std::string kRunPrefix = ".fabstyle-run-";
const char kLockName[] = ".fabstyle-lock";
const char kNewLockName[] = ".fabstyle-lock-new";
// Where the run sets aside, while it moves its files out, the output
// folder's files that it replaces.
const char kAsideName[] = ".fabstyle-replaced";
// A folder holding an empty file named as each file a run moves out (empty
// files need no room on a disk that is nearly full): while it is in a run's
// folder the run's moves are not all made, and a run that finds it in a dead
// run's folder takes back what was moved out and puts back what was set
// aside. It is filled under a passing name, then renamed.
const char kCommitName[] = ".fabstyle-moving";
const char kNewCommitName[] = ".fabstyle-moving-new";

bool is_run_folder_name(const std::string& name)
{
    return name.size() == kRunPrefix.size() + 6 && name.compare(0, kRunPrefix.size(), kRunPrefix) == 0;
}

// Puts the record of a run's moves out of force, at once (a rename) since
// removing its files one by one would leave it in part, then removes it.
// False when it stays in force.
bool retire_moves_record(const fs::path& run)
{
    std::error_code error;
    fs::rename(run / kCommitName, run / kNewCommitName, error);
    if (error && error != std::errc::no_such_file_or_directory) return false;
    fs::remove_all(run / kNewCommitName, error);
    return true;
}

bool exists_unfollowed(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Undoes the moves of a run that was killed while it moved its files into
// the output folder: the files it had moved out are taken back into its
// folder, what it had set aside is put back. False when something set aside
// cannot be put back (its place was taken since): the folder then stays.
bool undo_dead_moves(const fs::path& output, const fs::path& run)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(run / kCommitName, error))) return true;
    for (fs::directory_iterator it(run / kCommitName, error), end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        if (exists_unfollowed(run / name) || !exists_unfollowed(output / name)) continue;
        std::error_code move_error;
        fs::rename(output / name, run / name, move_error);
    }
    if (error) return false;
    bool all_back = true;
    for (fs::directory_iterator it(run / kAsideName, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = output / it->path().filename();
        std::error_code move_error;
        if (exists_unfollowed(target)) all_back = false;
        else if (fs::rename(it->path(), target, move_error); move_error) all_back = false;
    }
    // The record goes before anything of the folder does: with the run's
    // files gone from its folder it would take the earlier files for them.
    return all_back && retire_moves_record(run);
}

// Removes a run's folder so that what is left of it at any moment is still
// taken for a dead run's folder: everything but the lock file first (the
// record of the moves before the rest, see undo_dead_moves), then the lock
// file, then the folder, empty by then. A run killed part way leaves its
// lock file, which no process holds any longer, or an empty folder. When
// something in it cannot be removed, the lock file stays, for a later run
// to try again.
void remove_run_folder(const fs::path& run)
{
    if (!retire_moves_record(run)) return;
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(run, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name != kLockName && name != kNewLockName) entries.push_back(it->path());
    }
    if (error) return;
    bool removed = true;
    for (const fs::path& entry : entries) {
        std::error_code removal;
        fs::remove_all(entry, removal);
        if (removal) removed = false;
    }
    if (!removed) return;
    for (const char* lock_name : {kNewLockName, kLockName}) {
        const fs::path lock = run / lock_name;
        if (::unlink(lock.c_str()) != 0 && errno != ENOENT) return;
    }
    ::rmdir(run.c_str());
}

// Whether a folder named as a run's, with no lock file, holds what only a run
// puts there beside its own files (the files it set aside, a record of
// moves put out of force) and no record in force: what an earlier fabstyle,
// which removed the lock file among the first, left when it was killed
// while it removed its folder.
bool is_cleared_in_part(const fs::path& run)
{
    if (exists_unfollowed(run / kCommitName)) return false;
    return exists_unfollowed(run / kAsideName) || exists_unfollowed(run / kNewCommitName);
}

// Removes the folders in the output folder whose runs were killed: a run's
// folder whose lock file (under its name or its passing name) no process
// holds locked, after undoing the moves that run had begun; empty run
// folders; and those that lost their lock file while a run of an earlier
// fabstyle removed them (is_cleared_in_part). Folders of runs still going,
// other folders with files but no lock file (made by no run) and everything
// else stay. What cannot be removed stays too: it is another run's leftover,
// not this run's failure.
void remove_dead_runs(const std::string& output_folder)
{
    std::error_code error;
    for (fs::directory_iterator it(output_folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        if (!is_run_folder_name(it->path().filename().string()) || !fs::is_directory(it->symlink_status(status_error)))
            continue;
        // A run that finds its folder gone before it could lock it makes another.
        if (::rmdir(it->path().c_str()) == 0) continue;
        if (!exists_unfollowed(it->path() / kLockName) && !exists_unfollowed(it->path() / kNewLockName)) {
            if (is_cleared_in_part(it->path())) remove_run_folder(it->path());
            continue;
        }
        for (const char* lock_name : {kLockName, kNewLockName}) {
            const std::string lock = (it->path() / lock_name).string();
            const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) continue;
            struct stat held, named;
            // The lock's file still bears its name once locked: it was not
            // removed, or renamed by its run, meanwhile.
            if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                ::lstat(lock.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                undo_dead_moves(output_folder, it->path()))
                remove_run_folder(it->path());
            ::close(fd);
            break;
        }
    }
}

}  // namespace

run_folder_t::run_folder_t(const std::string& output_folder, const std::string& stem)
    : m_output(output_folder), m_stem(stem)
{
    remove_dead_runs(output_folder);
    // A run cleaning up at the same moment may take a folder that is not
    // locked yet for a dead run's: this run then makes another.
    for (int attempt = 0;; ++attempt) {
        std::string pattern = (fs::path(output_folder) / (kRunPrefix + "XXXXXX")).string();
        if (!::mkdtemp(&pattern[0]))
            throw std::runtime_error("cannot make a folder for the run's files in '" + output_folder +
                                     "': " + std::strerror(errno));
        m_path = pattern;
        const std::string passing = (fs::path(m_path) / kNewLockName).string();
        m_lock = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) == 0 &&
            ::rename(passing.c_str(), (fs::path(m_path) / kLockName).c_str()) == 0)
            return;
        const int error = errno;
        if (m_lock >= 0) ::close(m_lock);
        m_lock = -1;
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
        const bool taken = error == ENOENT || error == EWOULDBLOCK;
        if (!taken || attempt == 8)
            throw std::runtime_error("cannot lock the folder for the run's files in '" + output_folder +
                                     "': " + std::strerror(error));
    }
}

run_folder_t::~run_folder_t()
{
    // The lock is held until its file is gone (or kept for a later run).
    remove_run_folder(m_path);
    ::close(m_lock);
}

std::vector<std::string> run_folder_t::files() const
{
    std::vector<std::string> names;
    for (fs::directory_iterator it(m_path), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (name != kLockName && name != kAsideName && name != kCommitName && name != kNewCommitName)
            names.push_back(name);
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
        retire_moves_record(m_path);
        throw std::runtime_error(text);
    };
    // What the run is about to move out is on record before its first move,
    // for the run that finds it killed part way.
    const fs::path moving = fs::path(m_path) / kCommitName;
    {
        const fs::path passing = fs::path(m_path) / kNewCommitName;
        std::error_code error;
        fs::create_directory(passing, error);
        for (size_t i = 0; !error && i < names.size(); ++i) {
            const int fd = ::open((passing / names[i]).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) error.assign(errno, std::generic_category());
            else ::close(fd);
        }
        if (!error) fs::rename(passing, moving, error);
        if (error)
            throw std::runtime_error("cannot make room for the run's files in '" + m_output +
                                     "': listing them failed: " + error.message());
    }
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
    // Every move is made: what was set aside is no longer wanted back.
    retire_moves_record(m_path);
}

}  // namespace quillfab
