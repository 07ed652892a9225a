#pragma once
// quill::OBJZF: the writer of an Objet job description file: a 64-byte header
// and then numbered chunks (scene, groups, external bodies that name mesh
// files, attributes, the end marker), each a header line
// "<tag> Vmm.nn Id <id> Parent <parent> Size <lines>" and its content lines.
// Every line ends in CR LF. Texts are written as given, except that control
// characters (a CR or LF in a name would break the line counts) become blanks.

#include "quill/Matrix.h"
#include "quill/Vector.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quill {

class OBJZF
{
public:
    using Vec3 = Vector<double, 3>;
    using Matrix4 = Matrix<double, 4>;

    /// Opens the file for writing in binary mode; the checks of the writing
    /// calls report a file that did not open.
    explicit OBJZF(const std::string& file);
    ~OBJZF();
    OBJZF(const OBJZF&) = delete;
    OBJZF& operator=(const OBJZF&) = delete;

    /// "GraffitiV01.00APC", 45 blanks, CR LF. A file that did not open fails
    /// the condition "os.is_open()".
    void write_header();
    /// One chunk header line; the same condition.
    void chunk_header_raw(const std::string& tag, int16_t major, int16_t minor, int32_t id, int32_t parent,
                          int32_t size);

    void write_scene(const std::string& name);
    void write_group(const std::string& name, const Vec3& center, const Vec3& x_axis, const Vec3& y_axis,
                     const Vec3& z_axis, const Matrix4& transform, bool visible);
    void write_external_body(const std::string& file, const std::string& name, const Vec3& center,
                             const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis, const Matrix4& transform,
                             bool visible);
    /// "Attr" without a category, "Att2" with one.
    void write_attribute(const std::string& name, const std::string& value, const std::string& category);
    void write_attribute(const std::string& name, const char* value, const std::string& category);
    void write_attribute(const std::string& name, int32_t value, const std::string& category);
    void write_attribute(const std::string& name, double value, const std::string& category);
    void write_attribute(const std::string& name, bool value, const std::string& category);
    void write_end();

    /// The chunks written next become children of the chunk written last.
    void enter();
    /// Back to the enclosing chunk's parent.
    void leave();

    /// Closes the file; quill::IOError "failed to write '<file>'" when any
    /// write failed.
    void close();

private:
    void chunk(const char* tag, int16_t major, int16_t minor, int32_t size);
    void line(const std::string& text);
    void group_lines(const std::string& name, const Vec3& center, const Vec3& x_axis, const Vec3& y_axis,
                     const Vec3& z_axis, const Matrix4& transform, bool visible);

    std::string m_file;
    std::ofstream m_os;
    int32_t m_last_id = 0;
    std::vector<int32_t> m_parents{0};
};

/// The placement matrix of a job file: the frame's quaternion (as stored, not
/// normalised) as the rotation block, the translation as the last column.
OBJZF::Matrix4 objet_transform(const Vector<double, 3>& t, double w, double x, double y, double z);

}  // namespace quill
