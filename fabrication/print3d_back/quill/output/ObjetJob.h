#pragma once
// Objet print jobs: a tray of assemblies as a job archive (".objzf": a zip of
// the job description file, one STL file per object, the printer's tray mesh
// and the pack list "gpack.lst") or as a job template (".objtf": the same
// files loose beside the output). The job is built in a staging folder and
// only then put in place, so a failure raises and leaves the old output; the
// process's current directory is never changed.

#include "quill/Frame.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

#include <string>
#include <vector>

namespace quill {

class Assembly;
class PrinterInstance;

using AssemblyFrames = std::vector<std::vector<Frame<Vector<double, 3>>>>;

/// The job archive at `path` (UTF-8). `frames[i]` places copies of
/// assemblies[i]. A null printer fails the condition "self"; a file name
/// with a control character raises quill::ValueError; any other failure is
/// reported on standard output ("an error occurred during write: ...") and
/// raised again, the old output kept.
void write_objzf(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames, const Ptr<PrinterInstance>& printer);

/// The job template: the job file "<stem>.objtf", the STL files, "Models"
/// and "gpack.lst" in the folder of `path`.
void write_objtf(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames, const Ptr<PrinterInstance>& printer);

/// The writer of both: archive when `zipped`, template otherwise.
void write_objet_job(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                     const AssemblyFrames& frames, const Ptr<PrinterInstance>& printer, bool zipped);

}  // namespace quill
