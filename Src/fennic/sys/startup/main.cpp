// The Fennic program.

#include <cstdio>
#include <cstring>

#include "sys/startup/Startup.h"
#include "sys/UsageCaptureManager.h"

namespace {

const char* const kUsage =
    "Usage: fennic [--print] [LANTHORN_EDITION] [FILE]\n"
    "       fennic --help | --version\n"
    "\n"
    "Fennic edits triangle meshes for 3D printing.\n"
    "\n"
    "FILE, when it is the last argument and its name ends in .fnx, .stl, .obj,\n"
    ".ply, .off or .amf (in any case), is opened at start-up.\n"
    "\n"
    "  --print            start in the print workspace\n"
    "  LANTHORN_EDITION   run as the Lanthorn edition\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "See fennic(1).\n";

// --help and --version answer without a display, before the program starts.
// Answers -1 when neither was asked for.
int AnswerInformationOptions(int argc, char** argv)
{
    // Starts past argv[0], the program's name. The first option found decides: "--version --help"
    // prints the version, and arguments that match neither are passed over.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            // Flushing here brings a failed write, such as one to a full disk, into the exit
            // status: 0 when the text got out, otherwise 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Fennic %s\n", UsageCaptureManager::GetVersionText());
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nAnswered = AnswerInformationOptions(argc, argv);
    // The test is for 0 or more, since 0 is an answer too; -1 lets the program start, with the
    // arguments unchanged.
    if (nAnswered >= 0) {
        return nAnswered;
    }
    return fc::FennicMain(argc, argv);
}
