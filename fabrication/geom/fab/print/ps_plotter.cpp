/*
 * Turns plotter calls into PostScript text on the stream given to the constructor. The only state
 * carried between calls is m_first_point, which start_stroke sets and stroke_point clears, so a
 * stroke has to be opened before its points. Methods that print fractions hold a
 * classic_locale_scope, because PostScript accepts only a point as decimal mark. Raster data is
 * compressed by zlib and then encoded by write_ascii85.
 */
#include "fab/print/ps_plotter.h"

#include <cstdint>
#include <string>

#include <zlib.h>

#include "quill/ClassicLocale.h"

// add_raster_data hands the pixel vector to zlib as one flat byte array, so padding inside a pixel
// would end up in the image.
static_assert(sizeof(quill::Vector<unsigned char, 3>) == 3, "raster pixels are read as packed RGB bytes");

namespace quillfab {

namespace {

// Writes characters and breaks the line after every 81 of them.
class ascii85_line_writer
{
public:
    explicit ascii85_line_writer(FILE* out) : m_out(out) {}

    void put(char c)
    {
        std::fputc(c, m_out);
        if (++m_column > 80) {
            std::fputc('\n', m_out);
            m_column = 0;
        }
    }

private:
    FILE* m_out;
    int m_column = 0;
};

// Base-85 digits of four bytes read big-endian, most significant first; a
// short final group (1 to 3 bytes, zero padded) gives one digit more than its
// byte count, and only a full group of zeros becomes "z".
void write_ascii85(FILE* out, const unsigned char* data, size_t size)
{
    ascii85_line_writer writer(out);
    for (size_t at = 0; at < size; at += 4) {
        const size_t count = size - at < 4 ? size - at : 4;
        uint32_t group = 0;
        for (size_t i = 0; i < 4; ++i)
            group = (group << 8) | (i < count ? data[at + i] : 0u);
        // The shortcut stands for four whole bytes, so a last group of one zero byte is written as
        // the two digits !! instead.
        if (count == 4 && group == 0) {
            writer.put('z');
            continue;
        }
        char digits[5];
        // The remainder gives the last digit first, hence the backward fill: bytes 0 0 1 0 make
        // 256, which is 3 * 85 + 1 and comes out as !!!$".
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        for (size_t i = 0; i < count + 1; ++i)
            writer.put(digits[i]);
    }
    writer.put('~');
    writer.put('>');
    writer.put('\n');
}

}  // namespace

ps_plotter_t::ps_plotter_t(FILE* out) : m_out(out) {}

void ps_plotter_t::start_page(int, int, const quill::Vector<double, 2>&, const quill::Vector<double, 2>&, double,
                              double)
{
}

void ps_plotter_t::end_page(const quill::Vector<double, 2>&, double) {}

void ps_plotter_t::push_attrs()
{
    std::fputs("gsave\n", m_out);
}

void ps_plotter_t::pop_attrs()
{
    std::fputs("grestore\n", m_out);
}

void ps_plotter_t::line_width(int width)
{
    std::fprintf(m_out, "%d setlinewidth\n", width);
}

void ps_plotter_t::color(const quill::Vector<double, 3>& rgb)
{
    const quill::classic_locale_scope c_numbers;
    std::fprintf(m_out, "%f %f %f setrgbcolor\n", rgb.x(), rgb.y(), rgb.z());
}

void ps_plotter_t::rotate(double degrees)
{
    const quill::classic_locale_scope c_numbers;
    std::fprintf(m_out, "%f rotate\n", degrees);
}

void ps_plotter_t::translate(const quill::Vector<double, 2>& offset)
{
    const quill::classic_locale_scope c_numbers;
    std::fprintf(m_out, "%f %f translate\n", offset.x(), offset.y());
}

void ps_plotter_t::scale(const quill::Vector<double, 2>& factors)
{
    const quill::classic_locale_scope c_numbers;
    std::fprintf(m_out, "%f %f scale\n", factors.x(), factors.y());
}

void ps_plotter_t::start_stroke(const std::vector<quill::Vector<double, 2>>&, int)
{
    std::fputs("newpath\n", m_out);
    // PostScript needs a current point before lineto, so the first point after newpath has to be a
    // moveto.
    m_first_point = true;
}

void ps_plotter_t::stroke_point(const quill::Vector<double, 2>& p)
{
    const quill::classic_locale_scope c_numbers;
    std::fprintf(m_out, "%f %f %s\n", p.x(), p.y(), m_first_point ? "moveto" : "lineto");
    m_first_point = false;
}

void ps_plotter_t::end_stroke()
{
    std::fputs("stroke\n", m_out);
}

void ps_plotter_t::add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>& pixels, int width,
                                   int height)
{
    std::fputs("{\n", m_out);
    push_attrs();
    std::fputs("/DeviceRGB setcolorspace\n/fa currentfile /ASCII85Decode filter def\n"
               "/fb fa /FlateDecode filter def\n  <<\n/ImageType 1\n/BitsPerComponent 8\n"
               "/MultipleDataSources false\n/DataSource fb\n/Decode [0 1 0 1 0 1]\n/Interpolate true\n",
               m_out);
    std::fprintf(m_out, "/Width %d\n/Height %d\n", width, height);
    // The negative height flips the image: the top of the unit square, y = 1, maps to -height +
    // height = 0, the first row.
    std::fprintf(m_out, "/ImageMatrix [%d 0 0 %d 0 %d]\n", width, -height, height);
    // The braces make the interpreter read the whole procedure before exec runs it, so currentfile
    // then stands at the encoded data that follows this text.
    std::fputs(">>\nimage\nfb closefile\nfa flushfile fa closefile\ngrestore\nshowpage\n} exec\n", m_out);

    // Never read past the pixels given, whatever the dimensions claim.
    const uint64_t wanted = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * 3u : 0u;
    const uint64_t held = uint64_t(pixels.size()) * 3u;
    // The smaller count wins: a 2 x 2 image wants 12 bytes, but with three pixels held only 9 are
    // compressed.
    const uLong size = static_cast<uLong>(wanted < held ? wanted : held);
    const auto* bytes = pixels.empty() ? nullptr : reinterpret_cast<const Bytef*>(pixels.data());

    std::basic_string<Bytef> packed(compressBound(size), Bytef(0));
    // On entry this is the room in packed; compress replaces it with the length of the stream.
    uLongf packed_size = static_cast<uLongf>(packed.size());
    // An empty image passes packed's own buffer as a non-null source of length 0.
    const int result = compress(&packed[0], &packed_size, bytes ? bytes : packed.data(), size);
    if (result == Z_MEM_ERROR)
        std::fprintf(stderr, "Z_MEM_ERROR\n");
    else if (result == Z_BUF_ERROR)
        std::fprintf(stderr, "Z_BUF_ERROR\n");
    else if (result != Z_OK)
        std::fprintf(stderr, "Unkown compression error: %d\n", result);
    if (packed_size > packed.size()) packed_size = static_cast<uLongf>(packed.size());
    write_ascii85(m_out, packed.data(), packed_size);
}

}  // namespace quillfab
