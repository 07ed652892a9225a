#pragma once
// The hand-off to the sibling design application, Velto Design: where it is
// installed and how a file reaches it.
//
// Its installations are registered by version year ("2012" to "2016") in the
// settings of "Halvard" / "Velto Design" (user settings first, then the
// machine's), each with its install folder "InstallDir". A running instance
// listens on the local socket named after its executable's file name.

#include <string>

namespace fc {

// The executable of the first registered year (its folder + "/Velto Design"),
// empty when none is registered or the first registered year names no folder.
// Whether the file exists is not checked.
std::wstring FindVeltoDesignExecutable();

// The id of the first running process (in ascending id order) whose
// executable has this file name, compared without regard to case; 0 when
// there is none. Processes whose executable cannot be read are skipped.
long FindProcessByModuleName(const std::wstring& sModuleName);

// Gives the file to Velto Design: "File.append>" + the path to a running
// instance, else starts the executable with the path as its one argument
// (never through a shell). Failures are not reported.
void SendFileToVeltoDesign(const std::wstring& sExecutable, const std::wstring& sFile);

}  // namespace fc
