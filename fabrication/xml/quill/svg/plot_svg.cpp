/*
 * Turns points, boxes, matrices, colours and pictures into XML elements with their SVG attributes
 * filled in. Paths go through make_path, which feeds a PathPlotter command by command and lets it
 * write the d attribute; coordinates from all the builders end in format_number. Most attributes
 * replace an earlier value, whereas transforms and stroke colours accumulate through
 * append_attribute, so the order of those calls shows in the output. The only state kept between
 * calls is g_warn_embed.
 */
#include "quill/svg/plot_svg.h"

#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

#include "quill/Image.h"
#include "quill/Base64.h"
#include "quill/Debug.h"

namespace quill {
namespace svg {

namespace {

// Shared by the whole process: the first file that cannot be opened clears it, and later failures
// only leave their comment.
bool g_warn_embed = true;

const char* const kPngDataPrefix = "data:image/png;base64,";

// Path data, command by command.
class PathPlotter
{
public:
    void move_to(const Point& p) { d.push_back(Command{'M', {p.x(), p.y()}}); }
    void line_to(const Point& p)
    {
        QUILL_ASSERT_MESSAGE("quill::svg::PathPlotter::line_to", !d.empty(), "Path must start with a move_to");
        d.push_back(Command{'L', {p.x(), p.y()}});
    }
    void close_path()
    {
        // This rejects a closed path whose first polygon is empty: make_path then arrives here
        // with no command stored.
        QUILL_ASSERT_MESSAGE("quill::svg::PathPlotter::close_path", !d.empty(), "Path must start with a move_to");
        d.push_back(Command{'Z', {}});
    }

    // Writes each command as its letter and numbers, dropping a letter that repeats the previous
    // one, as path data allows. M, L, L, Z over (0,0), (1,0), (1,1) gives "M0.0000,0.0000
    // L1.0000,0.0000 1.0000,1.0000 Z".
    xml::Element to_element() const
    {
        xml::Element path("path");
        if (d.empty()) {
            return path;
        }
        QUILL_ASSERT_MESSAGE("quill::svg::PathPlotter::to_element",
                             d.empty() || d.front().action == 'M' || d.front().action == 'm',
                             "Path must start with a move_to");
        std::string text;
        for (size_t i = 0; i < d.size(); ++i) {
            if (i > 0) {
                text += ' ';
            }
            // A move always writes its letter: two moves in a row must not
            // read as a line between them.
            const char action = d[i].action;
            if (i == 0 || action != d[i - 1].action || action == 'M' || action == 'm') {
                text += action;
            }
            if (!d[i].args.empty()) {
                text += format_number_list(d[i].args);
            }
        }
        path.set_attribute("d", text);
        return path;
    }

private:
    struct Command
    {
        char action;
        std::vector<double> args;
    };
    std::vector<Command> d;
};

// The first point of each line is a move, so subpaths never join. An empty open polyline adds
// nothing; an empty closed one still adds its Z, which is accepted only after an earlier command.
xml::Element make_path(const std::vector<Polyline>& lines, bool closed)
{
    PathPlotter plotter;
    for (const Polyline& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (i == 0) {
                plotter.move_to(line[i]);
            } else {
                plotter.line_to(line[i]);
            }
        }
        if (closed) {
            plotter.close_path();
        }
    }
    return plotter.to_element();
}

void set_box_attributes(xml::Element& element, const Box<Point>& box)
{
    element.set_attribute("x", format_number(box.min.x()));
    element.set_attribute("y", format_number(box.min.y()));
    element.set_attribute("width", format_number(box.max.x() - box.min.x()));
    element.set_attribute("height", format_number(box.max.y() - box.min.y()));
}

// Works on the attribute map directly because set_attribute would replace the value. This also
// bypasses the name check made there, so the name passed in must already be valid.
void append_attribute(xml::Element& element, const std::string& name, const std::string& value)
{
    auto found = element.tag.attributes.find(xml::Name(name));
    if (found != element.tag.attributes.end()) {
        found->second += ' ' + value;
    } else {
        element.tag.attributes.emplace(xml::Name(name), value);
    }
}

// SVG reads the six numbers a to f as x' = a*x + c*y + e and y' = b*x + d*y + f, so in this order
// m(0, 1) feeds y' and m(1, 0) feeds x'.
std::string matrix_string(const Matrix<double, 2, 2>& m, const Point& t)
{
    return "matrix(" + format_number_list({m(0, 0), m(0, 1), m(1, 0), m(1, 1), t.x(), t.y()}) + ")";
}

std::string encode_stream_base64(std::istream& in)
{
    // An earlier read may have left a fail state, in which the seeks below would do nothing.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when the stream cannot seek; that case and an empty stream both encode no
    // bytes.
    if (end <= 0) {
        return base64_encode(std::string());
    }
    const uint32_t count = static_cast<uint32_t>(end);
    std::string bytes(count, '\0');
    in.read(&bytes[0], count);
    // Keeps just the bytes that were read; if the stream delivers fewer than its end position
    // promised, zero padding would otherwise be encoded.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return base64_encode(bytes);
}

// One body for both pixel formats, with the channel count deduced from the array. n() is passed as
// the width and m() as the height, so a 2 by 3 array becomes a picture 3 wide and 2 high.
template <int channels>
xml::Element embed_pixels(const Array<Vector<unsigned char, channels>, 2>& pixels, const Box<Point>& box)
{
    xml::Element image("image");
    set_box_attributes(image, box);
    // Rows of the array are the picture's rows.
    const std::vector<uint8_t> png = Image::write_png_to_memory(
        RawArray<const Vector<unsigned char, channels>>(pixels.data(), pixels.size()), pixels.n(), pixels.m());
    image.set_attribute("xlink:href", kPngDataPrefix + base64_encode(std::string(png.begin(), png.end())));
    return image;
}

}  // namespace

std::string format_number(double x)
{
    std::ostringstream out;
    // The classic locale gives a decimal point and no digit grouping; a comma inside a number
    // would read as a list separator.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(4) << x;
    // A value that rounds to zero is written without a sign (-sin 0 is -0).
    const std::string text = out.str();
    return text == "-0.0000" ? std::string("0.0000") : text;
}

std::string format_number_list(const std::vector<double>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += format_number(numbers[i]);
    }
    return text;
}

xml::Element make_root()
{
    xml::Element root("svg");
    root.set_attribute("xmlns", "http://www.w3.org/2000/svg");
    root.set_attribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    root.set_attribute("version", "1.2");
    return root;
}

void set_view_box(xml::Element& root, const Box<Point>& box, const std::string& unit)
{
    const double w = box.max.x() - box.min.x();
    const double h = box.max.y() - box.min.y();
    root.set_attribute("width", format_number(w) + unit);
    root.set_attribute("height", format_number(h) + unit);
    root.set_attribute("viewBox", format_number_list({box.min.x(), box.min.y(), w, h}));
}

xml::Element make_rect(const Box<Point>& box)
{
    xml::Element rect("rect");
    set_box_attributes(rect, box);
    return rect;
}

xml::Element make_line(const Point& a, const Point& b)
{
    xml::Element line("line");
    line.set_attribute("x1", format_number(a.x()));
    line.set_attribute("y1", format_number(a.y()));
    line.set_attribute("x2", format_number(b.x()));
    line.set_attribute("y2", format_number(b.y()));
    return line;
}

xml::Element make_lines(Polyline line)
{
    return make_path({std::move(line)}, false);
}

xml::Element make_lines(std::vector<Polyline> lines)
{
    return make_path(lines, false);
}

xml::Element make_poly(Polyline polygon)
{
    return make_path({std::move(polygon)}, true);
}

xml::Element make_poly(std::vector<Polyline> polygons)
{
    return make_path(polygons, true);
}

void add_transform(xml::Element& element, const Matrix<double, 2, 2>& m, const Point& t)
{
    append_attribute(element, "transform", matrix_string(m, t));
}

void add_stroke_color(xml::Element& element, const Color& color)
{
    append_attribute(element, "stroke", make_color_string(color));
}

std::string make_color_string(const Color& color)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int i = 0; i < 3; ++i) {
        // Adding a half before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128,
        // written as 80.
        double v = color[i] * 255.0 + 0.5;
        // Clamping comes before the cast because converting NaN, or a value int cannot hold, is
        // undefined. The negated test is true for NaN, where v <= 0.0 would be false.
        if (!(v > 0.0)) {
            v = 0.0;  // NaN too
        } else if (v >= 255.0) {
            v = 255.0;
        }
        const int byte = static_cast<int>(v);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

xml::Element make_embedded_png(std::istream& in, const Box<Point>& box)
{
    xml::Element image("image");
    set_box_attributes(image, box);
    image.set_attribute("xlink:href", kPngDataPrefix + encode_stream_base64(in));
    return image;
}

xml::Element make_embedded_png(Array<Vector<unsigned char, 3>, 2> pixels, const Box<Point>& box)
{
    return embed_pixels(pixels, box);
}

xml::Element make_embedded_png(Array<Vector<unsigned char, 4>, 2> pixels, const Box<Point>& box)
{
    return embed_pixels(pixels, box);
}

xml::Element make_embedded_png(std::string file_name, const Box<Point>& box)
{
    std::ifstream in(file_name, std::ios::in | std::ios::binary);
    if (in) {
        return make_embedded_png(in, box);
    }
    const std::string message = "Couldn't embed:" + file_name;
    if (g_warn_embed) {
        // Cleared before the handler is called, so a handler that throws does not make the warning
        // come back.
        g_warn_embed = false;
        debug::warning(message, "quill::svg::make_embedded_png", __FILE__, __LINE__);
    }
    xml::Element image("image");
    set_box_attributes(image, box);
    // The comment body is escaped when written, so a file name with two hyphens in a row shows a
    // space between them.
    image.add_child(xml::Comment(message));
    return image;
}

}  // namespace svg
}  // namespace quill
