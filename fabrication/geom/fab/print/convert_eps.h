#pragma once
// Converting an EPS page to PDF (Ghostscript, "gs") or DXF (pstoedit). The
// converters are found on PATH and started with an argument vector, never
// through a shell, so any file name reaches them unchanged. The converter
// writes beside the output under a temporary name that replaces the output
// only when it exited successfully and wrote a complete file; a converter running
// longer than two minutes is stopped.

#include <string>

#include "quill/Vector.h"

namespace quillfab {

/// Converts filename (which must end in ".eps") into the same name with
/// "pdf" or "dxf" in place of "eps"; "eps" itself does nothing. The PDF page
/// is trunc(scale * page_size) points. With remove set the EPS is deleted
/// after a successful conversion. Throws std::runtime_error
/// `convert_eps: unknown format "<format>"` for any other format, and
/// quill::IOError when the EPS does not end in "%%EOF" (a page cut short),
/// or the converter cannot be started, fails, writes nothing or writes a file
/// without its end marker ("%%EOF" for a PDF, the end-of-file group for a
/// DXF); the EPS and any earlier output are then left as they were (the
/// message does not say so: whether they stay is the caller's to tell, as
/// the style driver removes a failed run's files).
void convert_eps(const std::string& filename, const std::string& format, const quill::Vector<double, 2>& page_size,
                 double scale, bool remove);

}  // namespace quillfab
