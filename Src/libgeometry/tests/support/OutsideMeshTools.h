#pragma once
// The outside programs users hand our mesh files to: admesh (the STL checker
// and repair tool) and PrusaSlicer's command line. Each runs without a shell,
// from an argument list, with a time limit, its output captured; a program
// that is not installed says so, so that a test can skip with that reason.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace outsidetools {

struct ProgramRun
{
    /// The program was found and started.
    bool bStarted = false;
    /// It was still running at the time limit and was killed.
    bool bTimedOut = false;
    /// Its exit code; -1 when it did not exit by itself.
    int nExitCode = -1;
    /// Standard output and standard error, interleaved.
    std::string sOutput;
};

/// The program's path found on PATH; empty when it is not installed.
inline std::string FindProgram(const std::string& sName)
{
    const char* pPath = std::getenv("PATH");
    std::stringstream folders(pPath != nullptr ? pPath : "/usr/bin:/bin");
    std::string sFolder;
    while (std::getline(folders, sFolder, ':')) {
        const std::string sCandidate = (sFolder.empty() ? std::string(".") : sFolder) + "/" + sName;
        struct stat info;
        if (::stat(sCandidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(sCandidate.c_str(), X_OK) == 0) {
            return sCandidate;
        }
    }
    return std::string();
}

/// Runs vArgs[0] (a path) with the arguments; killed after fSeconds.
inline ProgramRun RunProgram(const std::vector<std::string>& vArgs, double fSeconds)
{
    ProgramRun run;
    if (vArgs.empty()) {
        return run;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> vArgv;
    for (const std::string& s : vArgs) {
        vArgv.push_back(const_cast<char*>(s.c_str()));
    }
    vArgv.push_back(nullptr);
    pid_t pid = 0;
    const int nSpawn = ::posix_spawn(&pid, vArgs[0].c_str(), &actions, nullptr, vArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (nSpawn != 0) {
        ::close(fds[0]);
        return run;
    }
    run.bStarted = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.bTimedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int nReady = ::poll(&p, 1, static_cast<int>(left.count()));
        if (nReady < 0 && errno == EINTR) {
            continue;
        }
        if (nReady <= 0) {
            continue;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        run.sOutput.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (run.bTimedOut) {
        ::kill(pid, SIGKILL);
    }
    int nStatus = 0;
    while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    if (!run.bTimedOut && WIFEXITED(nStatus)) {
        run.nExitCode = WEXITSTATUS(nStatus);
    }
    return run;
}

/// What admesh made of an STL file.
struct AdmeshReport
{
    ProgramRun run;
    /// Read, with the counts found in its report.
    bool bRead = false;
    long nFacets = -1;
    long nParts = -1;
};

/// Reads the file with admesh when it is installed (run.bStarted false
/// otherwise): it must exit 0 and report its facet count.
inline AdmeshReport RunAdmesh(const std::string& sPath, double fSeconds = 60.0)
{
    AdmeshReport report;
    const std::string sProgram = FindProgram("admesh");
    if (sProgram.empty()) {
        return report;
    }
    report.run = RunProgram({sProgram, sPath}, fSeconds);
    std::smatch match;
    if (std::regex_search(report.run.sOutput, match, std::regex("Number of facets\\s*:\\s*(\\d+)"))) {
        report.nFacets = std::stol(match[1]);
    }
    if (std::regex_search(report.run.sOutput, match, std::regex("Number of parts\\s*:\\s*(\\d+)"))) {
        report.nParts = std::stol(match[1]);
    }
    report.bRead = report.run.nExitCode == 0 && report.nFacets >= 0;
    return report;
}

/// What PrusaSlicer's command line made of a model file.
struct SliceReport
{
    ProgramRun run;
    /// G-code written, with at least one printing move.
    bool bSliced = false;
};

/// Slices the file to sGcodePath with PrusaSlicer's defaults when
/// prusa-slicer is installed (run.bStarted false otherwise). Its settings
/// folder is sDataFolder, so that no user's settings are read or written.
inline SliceReport RunPrusaSlicer(const std::string& sPath, const std::string& sGcodePath,
                                  const std::string& sDataFolder, double fSeconds = 240.0)
{
    SliceReport report;
    const std::string sProgram = FindProgram("prusa-slicer");
    if (sProgram.empty()) {
        return report;
    }
    ::unlink(sGcodePath.c_str());
    report.run =
        RunProgram({sProgram, "--datadir", sDataFolder, "--export-gcode", "--output", sGcodePath, sPath}, fSeconds);
    std::ifstream gcode(sGcodePath);
    std::string sLine;
    bool bMove = false;
    while (!bMove && std::getline(gcode, sLine)) {
        bMove = sLine.rfind("G1 ", 0) == 0 && sLine.find(" E") != std::string::npos;
    }
    report.bSliced = report.run.nExitCode == 0 && bMove;
    return report;
}

}  // namespace outsidetools
