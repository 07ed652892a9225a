/*
 * Writes a job description line by line to one stream. Each chunk writer states its line count up
 * front and then emits exactly that many lines, while a running id and a stack of parent ids turn
 * the sequence of calls into a tree. The header comes first, enter() and leave() bracket child
 * chunks, and close() raises stream errors at the end.
 */
#include "quill/output/Objzf.h"

#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

namespace quill {

namespace {

/// Control characters become blanks: every text stays on its own line.
std::string one_line(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative without the cast, pass
        // the < 0x20 test and be blanked.
        if (u < 0x20 || u == 0x7f) c = ' ';
    }
    return out;
}

std::string vector_text(const OBJZF::Vec3& v) { return format_helper("%g %g %g", v[0], v[1], v[2]); }

}  // namespace

OBJZF::OBJZF(const std::string& file) : m_file(file), m_os(file, std::ios::out | std::ios::binary | std::ios::trunc)
{
}

OBJZF::~OBJZF() = default;

void OBJZF::write_header()
{
    if (!m_os.is_open()) {
        debug::assertion_failed("quill::OBJZF::write_header", __FILE__, __LINE__, "os.is_open()", nullptr);
    }
    // 17 characters, 45 blanks and CR LF make up the 64 bytes.
    m_os << "Graffiti" << "V01.00" << "A" << "PC" << std::string(45, ' ') << "\r\n";
}

void OBJZF::chunk_header_raw(const std::string& tag, int16_t major, int16_t minor, int32_t id, int32_t parent,
                             int32_t size)
{
    if (!m_os.is_open()) {
        debug::assertion_failed("quill::OBJZF::chunk_header_raw", __FILE__, __LINE__, "os.is_open()", nullptr);
    }
    line(format_helper("%s V%02d.%02d Id %d Parent %d Size %d", tag.c_str(), major, minor, id, parent, size));
}

void OBJZF::chunk(const char* tag, int16_t major, int16_t minor, int32_t size)
{
    // Ids count up from 1 and the root parent is 0, so a scene written first gives "Scen V01.00 Id
    // 1 Parent 0 Size 1".
    ++m_last_id;
    chunk_header_raw(tag, major, minor, m_last_id, m_parents.back(), size);
}

void OBJZF::line(const std::string& text)
{
    m_os << text << "\r\n";
}

void OBJZF::write_scene(const std::string& name)
{
    chunk("Scen", 1, 0, 1);
    line("Name " + one_line(name));
}

// Emits 11 lines, the matrix taking five of them. Adding or dropping a line means changing the
// sizes given in write_group (11) and write_external_body (12, with its File line).
void OBJZF::group_lines(const std::string& name, const Vec3& center, const Vec3& x_axis, const Vec3& y_axis,
                        const Vec3& z_axis, const Matrix4& transform, bool visible)
{
    line("Name " + one_line(name));
    line("Center " + vector_text(center));
    line("X Axis " + vector_text(x_axis));
    line("Y Axis " + vector_text(y_axis));
    line("Z Axis " + vector_text(z_axis));
    line("Transform");
    for (int r = 0; r < 4; ++r) {
        line(format_helper("%g %g %g %g", transform(r, 0), transform(r, 1), transform(r, 2), transform(r, 3)));
    }
    line(std::string("Visible ") + (visible ? "TRUE    " : "FALSE   "));
}

void OBJZF::write_group(const std::string& name, const Vec3& center, const Vec3& x_axis, const Vec3& y_axis,
                        const Vec3& z_axis, const Matrix4& transform, bool visible)
{
    chunk("Grou", 1, 1, 11);
    group_lines(name, center, x_axis, y_axis, z_axis, transform, visible);
}

void OBJZF::write_external_body(const std::string& file, const std::string& name, const Vec3& center,
                                const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis,
                                const Matrix4& transform, bool visible)
{
    chunk("Extb", 1, 1, 12);
    line("File " + one_line(file));
    group_lines(name, center, x_axis, y_axis, z_axis, transform, visible);
}

void OBJZF::write_attribute(const std::string& name, const std::string& value, const std::string& category)
{
    if (category.empty()) {
        chunk("Attr", 1, 0, 2);
    } else {
        chunk("Att2", 1, 0, 3);
        line("Category " + one_line(category));
    }
    line("Name " + one_line(name));
    line("Value " + one_line(value));
}

// Without this overload a string literal would pick the bool one, as pointer to bool is a standard
// conversion and ranks above building a std::string. The value must not be null.
void OBJZF::write_attribute(const std::string& name, const char* value, const std::string& category)
{
    write_attribute(name, std::string(value), category);
}

void OBJZF::write_attribute(const std::string& name, int32_t value, const std::string& category)
{
    write_attribute(name, std::to_string(value), category);
}

void OBJZF::write_attribute(const std::string& name, double value, const std::string& category)
{
    write_attribute(name, format_helper("%g", value), category);
}

void OBJZF::write_attribute(const std::string& name, bool value, const std::string& category)
{
    write_attribute(name, std::string(value ? "1" : "0"), category);
}

void OBJZF::write_end()
{
    chunk("END ", 1, 0, 0);
}

void OBJZF::enter()
{
    // After a scene with id 1, this makes the next chunk "Id 2 Parent 1".
    m_parents.push_back(m_last_id);
}

void OBJZF::leave()
{
    // The bottom entry, 0, has to stay: chunk() reads back() without checking for an empty stack.
    QUILL_ASSERT("quill::OBJZF::leave", m_parents.size() > 1);
    m_parents.pop_back();
}

void OBJZF::close()
{
    // Flushing brings out errors still hidden by buffering. The state is tested before and after
    // close(), which can fail itself; destroying the writer without this call reports nothing.
    m_os.flush();
    const bool ok = m_os.is_open() && static_cast<bool>(m_os);
    m_os.close();
    if (!ok || !m_os) throw IOError("failed to write '" + m_file + "'");
}

// A quarter turn about z (w = z = 0.7071, x = y = 0) gives the rows (0 -1 0), (1 0 0), (0 0 1).
// The block is a pure rotation only for a unit quaternion; the bottom row stays 0 0 0 1.
OBJZF::Matrix4 objet_transform(const Vector<double, 3>& t, double w, double x, double y, double z)
{
    OBJZF::Matrix4 m = OBJZF::Matrix4::identity();
    m(0, 0) = 1 - 2 * y * y - 2 * z * z;
    m(0, 1) = 2 * x * y - 2 * w * z;
    m(0, 2) = 2 * x * z + 2 * w * y;
    m(1, 0) = 2 * x * y + 2 * w * z;
    m(1, 1) = 1 - 2 * x * x - 2 * z * z;
    m(1, 2) = 2 * y * z - 2 * w * x;
    m(2, 0) = 2 * x * z - 2 * w * y;
    m(2, 1) = 2 * y * z + 2 * w * x;
    m(2, 2) = 1 - 2 * x * x - 2 * y * y;
    for (int r = 0; r < 3; ++r) m(r, 3) = t[r];
    return m;
}

}  // namespace quill
