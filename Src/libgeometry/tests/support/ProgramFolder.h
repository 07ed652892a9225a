#pragma once
// Programs and scripts that a test writes and then starts (stand-ins for the
// outside programs, copies of system programs) live in a folder of their own
// below the build tree, never in the temporary folder: hardened systems mount
// that noexec, and nothing written there can be started. The build tree can
// start programs: the test programs run from it. Each object makes a fresh
// folder, FENNIC_TEST_PROGRAMS_DIR/NAME-XXXXXX, so that programs running side
// by side and runs one after another never share one, and removes it with
// everything in it when it goes. A test program links
// fennic_test_program_folder (Src/libgeometry/tests/CMakeLists.txt).
//
// A test whose stand-in cannot be started must not let the real program of
// that name run in its place (a program found on PATH after the stand-in's
// folder, say): WriteProgram and CopyProgram check that what they made can be
// started (WhyNotStartable) and else give no path, and the test fails with
// the reason.

#include <string>

namespace testsupport {

// Empty when the file can be started from where it is; else why not.
std::string WhyNotStartable(const std::string& sPath);

// TEXT (a path, say) as one word of a POSIX shell's command, in single
// quotes, an inner quote as '\''; for the scripts tests write, whose paths may
// hold any character a folder's name can.
std::string ShellQuoted(const std::string& sText);

// Empty when a search path (PATH, LD_LIBRARY_PATH, LD_PRELOAD), which the
// system splits at every colon and which knows no quoting, can name FOLDER;
// else why not, naming the character. A test that must put a folder of the
// clone there skips with the reason in a clone whose path holds one.
std::string WhyNotOnSearchPath(const std::string& sFolder);

class ProgramFolder
{
public:
    // NAME (letters, digits, '_', '-', '.') begins the folder's name, so that
    // a folder left by a program that crashed tells whose it was.
    explicit ProgramFolder(const std::string& sName = "programs");
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    bool IsValid() const { return !m_sPath.empty(); }
    // Why the folder, or the last program asked for, could not be made.
    const std::string& Error() const { return m_sError; }
    const std::string& Path() const { return m_sPath; }
    // The path of a file or folder inside the folder.
    std::string File(const std::string& sName) const { return m_sPath + "/" + sName; }

    // Writes a program (a script starting with "#!") at NAME inside the
    // folder, making the folders on the way, with the owner's read, write and
    // execute permissions. Its path; empty (and Error() says why) when it was
    // not written or cannot be started.
    std::string WriteProgram(const std::string& sName, const std::string& sText);
    // Copies the program at FROM (a system program, say) to NAME inside the
    // folder, as WriteProgram does.
    std::string CopyProgram(const std::string& sFrom, const std::string& sName);

private:
    std::string Prepare(const std::string& sName);
    std::string Finish(const std::string& sPath);

    std::string m_sPath;
    std::string m_sError;
};

}  // namespace testsupport
