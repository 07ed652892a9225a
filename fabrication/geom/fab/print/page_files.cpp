/*
 * Writes the fixed text around a PostScript, EPS or DXF page and the paths inside it, and checks
 * whether a finished page file is complete. A header leaves a gsave open with the origin moved to
 * the margin corner; paths follow, then the footer restores the state and shows the page. An EPS
 * page also takes a trailer, which is the marker the completeness check searches for. That check
 * reads only the tail of the file, so its cost does not grow with the page.
 */
#include "fab/print/page_files.h"

#include "fab/print/text_layout.h"
#include "quill/ClassicLocale.h"

namespace quillfab {

namespace {

struct page_extent
{
    double width;
    double height;
};

page_extent scaled_page(const quill::Vector<double, 2>& size, const quill::Vector<double, 2>& margins, double s)
{
    // A 100 by 50 page with margins of 10 and a scale of 2 gives 240 by 140 points.
    return {s * size.x() + 2 * s * margins.x(), s * size.y() + 2 * s * margins.y()};
}

// The clip, line width, gsave and margin translation that both headers end with.
void write_page_setup(FILE* out, const page_extent& page, const quill::Vector<double, 2>& margins, double s,
                      double line_width, bool clip)
{
    // The clip is set before the margin translation, so its rectangle starts at the page corner
    // and includes the margins. It is also set before gsave, so the footer's grestore does not
    // undo it. Numbers are formatted here without a locale scope; the calling header must hold
    // one.
    if (clip) {
        std::fprintf(out, "0 0 %g %g setbbox\n", page.width, page.height);
        std::fprintf(out, "0 0 %g %g rectclip\n", page.width, page.height);
    }
    std::fprintf(out, "%f setlinewidth\n", line_width);
    std::fprintf(out, "gsave\n");
    std::fprintf(out, "%f %f translate\n", s * margins.x(), s * margins.y());
}

}  // namespace

void write_eps_header(FILE* out, const quill::Vector<double, 2>& size, const quill::Vector<double, 2>& margins,
                      double scale, double line_width, bool clip)
{
    const quill::classic_locale_scope c_numbers;
    const page_extent page = scaled_page(size, margins, scale);
    // fprintf turns each pair of percent signs into one, so four in the source give the two that
    // start a PostScript structure comment, and two give an ordinary comment.
    std::fprintf(out, "%%!PS-Adobe-2.0 EPSF-1.2\n");
    std::fprintf(out, "%%%%Pages: 1\n");
    std::fprintf(out, "%%%%BoundingBox: 0 0 %g %g\n", page.width, page.height);
    std::fprintf(out, "%%%%HiResBoundingBox: 0 0 %g %g\n", page.width, page.height);
    std::fprintf(out, "%%%%EndComments\n\n");
    std::fprintf(out, "%%%%BeginProlog\n");
    std::fprintf(out, "save countdictstack mark newpath /showpage {} def /setpagedevice /pop load def\n");
    std::fprintf(out, "%%%%EndProlog\n");
    std::fprintf(out, "%%%%Page 1 1\n");
    std::fprintf(out, "%%BoundingBox: 0 0 %g %g\n", page.width, page.height);
    std::fprintf(out, "%%PageSize: %g %g\n", page.width, page.height);
    std::fprintf(out, "%%Creator: slicer by tolmarsh\n");
    std::fprintf(out, "%%BeginProlog\n");
    std::fprintf(out, "%%EndProlog\n");
    write_page_setup(out, page, margins, scale, line_width, clip);
}

void write_ps_header(FILE* out, const quill::Vector<double, 2>& size, const quill::Vector<double, 2>& margins,
                     double scale, double line_width, bool clip)
{
    const quill::classic_locale_scope c_numbers;
    const page_extent page = scaled_page(size, margins, scale);
    std::fprintf(out, "%%!PS-Adobe-2.0\n");
    std::fprintf(out, "%%BoundingBox: 0 0 %g %g\n", page.width, page.height);
    std::fprintf(out, "%%PageSize: %g %g\n", page.width, page.height);
    std::fprintf(out, "%%Creator: quillfab\n");
    std::fprintf(out, "%%%%EndComments\n");
    std::fprintf(out, "%%BeginProlog\n");
    std::fprintf(out, "%%EndProlog\n");
    write_page_setup(out, page, margins, scale, line_width, clip);
}

void write_eps_footer(FILE* out)
{
    std::fputs("grestore\nshowpage\n", out);
}

void write_eps_trailer(FILE* out)
{
    // fputs does no formatting, so both percent signs reach the file as written. Switching to
    // fprintf would need four of them.
    std::fputs("%%EOF\n", out);
}

void write_dxf_header(FILE* out, const quill::Vector<double, 2>&, const quill::Vector<double, 2>&, double, double,
                      bool)
{
    std::fputs("0\nSECTION\n2\nENTITIES\n", out);
}

void write_dxf_footer(FILE* out)
{
    std::fputs("0\nENDSEC\n0\nEOF\n", out);
}

namespace {

bool is_blank(char c)
{
    // Zero bytes count as blank, so padding after an end marker does not hide it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

// The last bytes of the file, at most n; false when it cannot be read.
bool read_tail(const std::string& path, size_t n, std::string& tail, long& size)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    // Binary mode makes the reported position a byte count. An empty file still succeeds with size
    // 0, which lets the caller tell it from an unreadable one.
    bool ok = std::fseek(in, 0, SEEK_END) == 0 && (size = std::ftell(in)) >= 0;
    if (ok) {
        // A 1000-byte file with n of 256 is read from byte 744; a file of n bytes or fewer is read
        // from its start.
        const long start = size > static_cast<long>(n) ? size - static_cast<long>(n) : 0;
        ok = std::fseek(in, start, SEEK_SET) == 0;
        tail.assign(static_cast<size_t>(size - start), '\0');
        if (ok && !tail.empty()) ok = std::fread(&tail[0], 1, tail.size(), in) == tail.size();
    }
    std::fclose(in);
    return ok;
}

// The text without white space at its end.
std::string trimmed_end(std::string text)
{
    while (!text.empty() && is_blank(text.back())) text.pop_back();
    return text;
}

std::string trimmed(const std::string& line)
{
    size_t begin = 0;
    while (begin < line.size() && is_blank(line[begin])) ++begin;
    return trimmed_end(line.substr(begin));
}

}  // namespace

std::string page_file_end_problem(const std::string& path, const std::string& format)
{
    std::string tail;
    long size = 0;
    // The end marker has to lie within these last 256 bytes, counting any white space after it.
    if (!read_tail(path, 256, tail, size)) return "it cannot be read";
    if (size == 0) return "it is empty";
    const std::string text = trimmed_end(tail);
    if (format == "dxf") {
        // The last two lines: the group code 0 and the value EOF.
        const size_t last = text.rfind('\n');
        // Trimming each line also drops a carriage return, so files with CRLF line ends are
        // accepted.
        if (last != std::string::npos && trimmed(text.substr(last + 1)) == "EOF") {
            // For a file ending in "ENDSEC", "0", "EOF", last is the newline before EOF and before
            // is the one after ENDSEC, which leaves "0" between them. When that text is just "0"
            // and "EOF", no earlier newline exists and the line starts at 0. When the newline is
            // the first character, the search finds it again, and the empty line before it is
            // rejected.
            const size_t before = text.rfind('\n', last == 0 ? 0 : last - 1);
            const size_t start = before == std::string::npos || before == last ? 0 : before + 1;
            if (trimmed(text.substr(start, last - start)) == "0") return std::string();
        }
        return "it does not end in the DXF end-of-file group (0, EOF): it is cut short";
    }
    // Every format other than "dxf" is held to this marker. A plain PostScript page made of
    // write_ps_header and write_eps_footer does not carry it and would be reported as cut short.
    const std::string marker = "%%EOF";
    if (text.size() >= marker.size() && text.compare(text.size() - marker.size(), marker.size(), marker) == 0)
        return std::string();
    return "it does not end in %%EOF: it is cut short";
}

void ps_set_color(FILE* out, const quill::Vector<double, 3>& rgb)
{
    const quill::classic_locale_scope c_numbers;
    std::fprintf(out, "%f %f %f setrgbcolor\n", rgb.x(), rgb.y(), rgb.z());
}

void ps_write_polyline(FILE* out, const std::vector<quill::Vector<double, 2>>& polyline, double scale,
                       const quill::Vector<double, 2>& offset)
{
    const quill::classic_locale_scope c_numbers;
    // newpath drops any path left over, so each polyline is stroked alone. There is no closepath:
    // a closed outline has to repeat its first point. With offset (1, 1) and scale 2, point (3, 4)
    // is written as 4 6.
    std::fputs("newpath\n", out);
    for (size_t i = 0; i < polyline.size(); ++i)
        std::fprintf(out, "%f %f %s\n", (polyline[i].x() - offset.x()) * scale,
                     (polyline[i].y() - offset.y()) * scale, i == 0 ? "moveto" : "lineto");
    std::fputs("stroke\n", out);
}

void ps_write_text(FILE* out, const std::string& text, const quill::Vector<double, 2>& position, double height,
                   const quill::Vector<double, 2>& direction, double scale, int alignment)
{
    polyline_list_t polylines;
    // The position is already part of the transform, so the polylines are written below with a
    // zero offset. No colour is set here; the text takes the one current in the stream.
    text_polylines(placed_text_transform(text, position, height, direction, alignment), text, polylines);
    for (const auto& polyline : polylines)
        ps_write_polyline(out, polyline, scale, quill::Vector<double, 2>(0.0, 0.0));
}

}  // namespace quillfab
