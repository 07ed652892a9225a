#pragma once
// Page-file writers on an open C stream: the EPS and plain PostScript page
// headers, the EPS and DXF headers and footers, a PostScript colour, one
// polyline as a PostScript path and a text in the stroke font as PostScript
// paths. Coordinates are model units; each writer multiplies them by the
// scale (model units to PostScript points) as it writes. Numbers are written
// in the C locale whatever the process locale is. None of them closes the
// stream or checks it for errors: the owner of the stream does.

#include <cstdio>
#include <string>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {

/// The single-page EPS header: bounding box s * (size + 2 margins), the page
/// clipped to it when clip is set, the line width, a gsave and the
/// translation to the margin corner. Closed by write_eps_footer.
void write_eps_header(FILE* out, const quill::Vector<double, 2>& size, const quill::Vector<double, 2>& margins,
                      double scale, double line_width, bool clip);
/// The plain PostScript header with the same page, clip, width and origin.
void write_ps_header(FILE* out, const quill::Vector<double, 2>& size, const quill::Vector<double, 2>& margins,
                     double scale, double line_width, bool clip);
/// "grestore", then "showpage".
void write_eps_footer(FILE* out);
/// "%%EOF", the last line of an EPS page file, after its footer: a reader
/// (or a converter) can tell a complete page from one cut short.
void write_eps_trailer(FILE* out);
/// The start of a DXF entities section; the page values are not used.
void write_dxf_header(FILE* out, const quill::Vector<double, 2>& size, const quill::Vector<double, 2>& margins,
                      double scale, double line_width, bool clip);
/// The end of the entities section and of the DXF file.
void write_dxf_footer(FILE* out);

/// Why the page file at path is not complete, or an empty text when it is:
/// an "eps" or "pdf" file ends in "%%EOF", a "dxf" file in the end-of-file
/// group (0, "EOF"); white space after the marker is allowed. A file that
/// cannot be read, or is empty, is not complete either.
std::string page_file_end_problem(const std::string& path, const std::string& format);

void ps_set_color(FILE* out, const quill::Vector<double, 3>& rgb);
/// newpath, moveto the first point and lineto the others, each
/// (p - offset) * scale, then stroke. An empty polyline gives an empty path.
void ps_write_polyline(FILE* out, const std::vector<quill::Vector<double, 2>>& polyline, double scale,
                       const quill::Vector<double, 2>& offset);
/// The text in the stroke font, capitals 0.8 * height tall, along direction
/// from position: alignment 0 starts there, 1 centres on it, 2 ends there.
void ps_write_text(FILE* out, const std::string& text, const quill::Vector<double, 2>& position, double height,
                   const quill::Vector<double, 2>& direction, double scale, int alignment);

}  // namespace quillfab
