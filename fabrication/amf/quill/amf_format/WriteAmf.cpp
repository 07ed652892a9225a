/*
 * Writes documents or bare triangle meshes as AMF XML, to a stream or to a plain or zip-compressed
 * file. The path overloads go through write_file(), which sends the text to a temporary sibling
 * and renames it over the target once the output has closed without error. An AmfWriter serves one
 * document; its scoped Block and Inline objects pair opening and closing tags, so the C++ scopes
 * are the XML nesting, and the blocks share the writer's depth for indentation. Metadata, formulas
 * and attribute values are escaped on the way out.
 */
#include "quill/amf_format/WriteAmf.h"

#include "quill/amf_format/Document.h"

#include "quill/TriMesh.h"
#include "quill/Base64.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <streambuf>

namespace quill {
namespace amf {

// Text without markup characters is returned unchanged; other text goes into a CDATA section,
// where only the terminator ]]> is special. A terminator in the text is split over two sections:
// a]]>b is stored as a] in one and ]>b in the next, which a parser joins again.
std::string escaped_text(const std::string& text)
{
    if (text.find_first_of("<>&") == std::string::npos && text.find("]]>") == std::string::npos) {
        return text;
    }
    std::string copy;
    copy.reserve(text.size() + 16);
    for (size_t at = 0;;) {
        const size_t end = text.find("]]>", at);
        if (end == std::string::npos) {
            copy.append(text, at, std::string::npos);
            break;
        }
        copy.append(text, at, end - at);
        // One literal bracket, the end of this section, the start of the next, then the other two
        // characters of the terminator.
        copy += "]]]><![CDATA[]>";
        at = end + 3;
    }
    return "<![CDATA[" + copy + "]]>";
}

// Quotes are replaced too, since attribute() puts the value between double quotes. Working
// character by character keeps the inserted ampersands from being escaped again.
std::string escaped_attribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

using Vec3 = Vector<double, 3>;

/// Real numbers: 18 significant digits, general format, C locale.
std::string real(double v) { return format_helper("%.18g", v); }
std::string integer(long long v) { return std::to_string(v); }
std::string attribute(const char* name, const std::string& value)
{
    // The leading space lets results be concatenated and follow the element name directly.
    return std::string(" ") + name + "=\"" + escaped_attribute(value) + "\"";
}

// The text of one document, with the nesting depth of this write.
class AmfWriter
{
public:
    // The stream is held by reference and must outlive the writer.
    explicit AmfWriter(std::ostream& out) : m_out(out) {}

    /// A block element: its opening line now, its closing line when the
    /// scope ends (also while an exception passes).
    class Block
    {
    public:
        // Keeps the name pointer, not a copy, so the name must outlive the block; callers pass
        // literals. The depth rises after the opening line, so the contents sit one step deeper.
        Block(AmfWriter& w, const char* name, const std::string& attributes = std::string()) : m_w(w), m_name(name)
        {
            m_w.indent();
            m_w.m_out << '<' << name << attributes << ">\n";
            ++m_w.m_depth;
        }
        ~Block()
        {
            // Lowered first, so that the closing line aligns with the opening one.
            --m_w.m_depth;
            m_w.indent();
            m_w.m_out << "</" << m_name << ">\n";
        }
        // A copy would write the closing tag and lower the depth a second time.
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

    private:
        AmfWriter& m_w;
        const char* m_name;
    };

    /// An inline element: written in place, no indentation, no line end.
    class Inline
    {
    public:
        // The closing tag comes at the end of the C++ scope, so an element with later siblings
        // needs a scope of its own, as the coordinates have in vertices().
        Inline(AmfWriter& w, const char* name, const std::string& attributes = std::string()) : m_w(w), m_name(name)
        {
            m_w.m_out << '<' << name << attributes << '>';
        }
        ~Inline() { m_w.m_out << "</" << m_name << '>'; }
        Inline(const Inline&) = delete;
        Inline& operator=(const Inline&) = delete;

    private:
        AmfWriter& m_w;
        const char* m_name;
    };

    void document(const AMF& amf);
    void mesh_list(const std::vector<Ref<const TriMesh>>& meshes);

private:
    void indent()
    {
        for (int i = 0; i < m_depth; ++i) {
            m_out << "  ";
        }
    }
    // The content goes out as given; callers escape it first where it can hold markup characters.
    void line(const char* name, const std::string& content, const std::string& attributes = std::string())
    {
        indent();
        m_out << '<' << name << attributes << '>' << content << "</" << name << ">\n";
    }
    void inline_value(const char* name, const std::string& content)
    {
        m_out << '<' << name << '>' << content << "</" << name << '>';
    }

    void metadata(const AMFMetadata& md);
    void color(const AMFColor& c);
    void inline_color(const Vector<double, 4>* fixed, const AMFColor* formula);
    void material(const AMFMaterial& m);
    void texture(const AMFTexture& t);
    void constellation(const AMFConstellation& c);
    void object(const AMFObject& o);
    void mesh(const AMFMesh& m);
    void vertices(const AMFVertices& v);
    void volume(const AMFVolume& v);

    std::ostream& m_out;
    int m_depth = 0;
};

void AmfWriter::metadata(const AMFMetadata& md)
{
    const Block block(*this, "metadata", attribute("type", md.type));
    indent();
    m_out << escaped_text(md.data);
    // Non-empty text that lacks a final line end gets one. The test looks at the raw data, not at
    // its escaped form.
    if (!md.data.empty() && md.data.back() != '\n') {
        m_out << '\n';
    }
}

void AmfWriter::color(const AMFColor& c)
{
    const Block block(*this, "color");
    line("r", escaped_text(str(c.r)));
    line("g", escaped_text(str(c.g)));
    line("b", escaped_text(str(c.b)));
    line("a", escaped_text(str(c.a)));
}

// The fixed colour wins when both are given. The formula is dereferenced untested when fixed is
// null, so callers must pass at least one of them.
void AmfWriter::inline_color(const Vector<double, 4>* fixed, const AMFColor* formula)
{
    const Inline element(*this, "color");
    if (fixed != nullptr) {
        inline_value("r", real((*fixed)[0]));
        inline_value("g", real((*fixed)[1]));
        inline_value("b", real((*fixed)[2]));
        inline_value("a", real((*fixed)[3]));
    } else {
        inline_value("r", escaped_text(str(formula->r)));
        inline_value("g", escaped_text(str(formula->g)));
        inline_value("b", escaped_text(str(formula->b)));
        inline_value("a", escaped_text(str(formula->a)));
    }
}

void AmfWriter::material(const AMFMaterial& m)
{
    const Block block(*this, "material", attribute("id", integer(m.id)));
    if (m.color) {
        color(*m.color);
    }
    for (const AMFComposite& c : m.composites) {
        // A materialid of -1 stands for none and leaves the attribute out; 0 is written like other
        // ids.
        line("composite", escaped_text(str(c.value)),
             c.materialid == -1 ? std::string() : attribute("materialid", integer(c.materialid)));
    }
    for (const AMFMetadata& md : m.metadata) {
        metadata(md);
    }
}

void AmfWriter::texture(const AMFTexture& t)
{
    const std::string attributes = attribute("id", integer(t.id)) + attribute("width", integer(t.width)) +
                                   attribute("height", integer(t.height)) + attribute("depth", integer(t.depth)) +
                                   attribute("type", t.type) + attribute("tiled", t.tiled ? "1" : "0");
    const Block block(*this, "texture", attributes);
    // Needs no escaping, as the Base64 alphabet has no markup characters.
    m_out << base64_encode(t.data);
}

// The rotation as angles about x, then y, then z, in degrees.
Vec3 instance_angles(const Rotation& q)
{
    // Matrix entries of a unit quaternion with scalar part s, limited to those the angles need.
    // With R = Rz * Ry * Rx, R20 is -sin(ry), R21 and R22 are cos(ry) times the sine and cosine of
    // rx, and R10 and R00 are cos(ry) times those of rz.
    const double w = q.s, x = q.x, y = q.y, z = q.z;
    const double R00 = 1 - 2 * (y * y + z * z), R01 = 2 * (x * y - w * z);
    const double R10 = 2 * (x * y + w * z), R11 = 1 - 2 * (x * x + z * z);
    const double R20 = 2 * (x * z - w * y), R21 = 2 * (y * z + w * x), R22 = 1 - 2 * (x * x + y * y);
    // The square of cos(ry).
    const double s = R00 * R00 + R10 * R10;
    double rx, ry, rz;
    // At ry = 90 or -90 degrees both pairs used below vanish, and rx and rz turn about the same
    // axis. Setting rx to 0 leaves R01 = -sin(rz) and R11 = cos(rz), which give rz.
    if (s < 1e-30) {
        rx = 0;
        ry = R20 < 0 ? M_PI / 2 : -M_PI / 2;
        rz = -std::atan2(R01, R11);
    } else {
        // A quarter turn about z has w = z = sqrt(1/2): R00 = 0, R10 = 1 and s = 1, so rx = ry = 0
        // and rz = 90 degrees. The non-negative root keeps ry within -90..90.
        rx = std::atan2(R21, R22);
        ry = std::atan2(-R20, std::sqrt(s));
        rz = std::atan2(R10, R00);
    }
    const double degrees = 57.29577951308232;
    return Vec3(rx * degrees, ry * degrees, rz * degrees);
}

void AmfWriter::constellation(const AMFConstellation& c)
{
    const Block block(*this, "constellation", attribute("id", integer(c.id)));
    for (const AMFInstance& instance : c.instances) {
        const Block inner(*this, "instance", attribute("objectid", integer(instance.objectid)));
        line("deltax", real(instance.frame.t[0]));
        line("deltay", real(instance.frame.t[1]));
        line("deltaz", real(instance.frame.t[2]));
        const Vec3 angles = instance_angles(instance.frame.r);
        line("rx", real(angles[0]));
        line("ry", real(angles[1]));
        line("rz", real(angles[2]));
    }
}

void AmfWriter::object(const AMFObject& o)
{
    const Block block(*this, "object", attribute("id", integer(o.id)));
    if (o.color) {
        color(*o.color);
    }
    if (o.mesh) {
        mesh(*o.mesh);
    }
    for (const AMFMetadata& md : o.metadata) {
        metadata(md);
    }
}

void AmfWriter::mesh(const AMFMesh& m)
{
    const Block block(*this, "mesh");
    // Vertices come before the volumes whose triangles refer to them by index.
    vertices(m.vertices);
    for (const Ref<AMFVolume>& v : m.volumes) {
        volume(*v);
    }
}

template <class Map>
const typename Map::mapped_type* lookup(const Map& map, int key)
{
    // The pointer refers into the map and is good only while the map is unchanged; null means the
    // key has no entry.
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

void AmfWriter::vertices(const AMFVertices& v)
{
    const Block block(*this, "vertices");
    indent();
    // Written in index order without gaps, because edges and triangles name a vertex by its
    // position in this list. The same index is the key into the normal, colour and metadata
    // tables.
    for (int i = 0; i < v.positions.size(); ++i) {
        const Inline vertex(*this, "vertex");
        {
            const Inline coordinates(*this, "coordinates");
            inline_value("x", real(v.positions[i][0]));
            inline_value("y", real(v.positions[i][1]));
            inline_value("z", real(v.positions[i][2]));
        }
        if (const Vec3* n = lookup(v.normals, i)) {
            const Inline normal(*this, "normal");
            inline_value("nx", real((*n)[0]));
            inline_value("ny", real((*n)[1]));
            inline_value("nz", real((*n)[2]));
        }
        const Vector<double, 4>* fixed = lookup(v.fixed_colors, i);
        // Formulas are looked up only where no fixed colour exists, so a vertex gets at most one
        // colour element.
        const AMFColor* formula = fixed == nullptr ? lookup(v.colors, i) : nullptr;
        if (fixed != nullptr || formula != nullptr) {
            inline_color(fixed, formula);
        }
        if (const std::vector<AMFMetadata>* entries = lookup(v.metadata, i)) {
            for (const AMFMetadata& md : *entries) {
                // Written inline instead of through metadata(), whose indentation and line ends
                // would break up the vertex line.
                const Inline element(*this, "metadata", attribute("type", md.type));
                m_out << escaped_text(md.data);
            }
        }
    }
    m_out << '\n';
    indent();
    for (const AMFEdge& e : v.edges) {
        const Inline edge(*this, "edge");
        inline_value("v1", integer(e.v1));
        inline_value("v2", integer(e.v2));
        inline_value("dx1", real(e.t1[0]));
        inline_value("dy1", real(e.t1[1]));
        inline_value("dz1", real(e.t1[2]));
        inline_value("dx2", real(e.t2[0]));
        inline_value("dy2", real(e.t2[1]));
        inline_value("dz2", real(e.t2[2]));
    }
    m_out << '\n';
}

void AmfWriter::volume(const AMFVolume& v)
{
    // A volume without a material gets no attribute, which keeps it distinct from one that names
    // an id.
    const Block block(*this, "volume", v.materialid ? attribute("materialid", integer(*v.materialid)) : std::string());
    if (v.color) {
        color(*v.color);
    }
    indent();
    // The triangle's index t is the key into the colour and texture tables, so these must be
    // renumbered if triangles are reordered.
    for (int t = 0; t < v.triangles.size(); ++t) {
        const Inline triangle(*this, "triangle");
        inline_value("v1", integer(v.triangles[t][0]));
        inline_value("v2", integer(v.triangles[t][1]));
        inline_value("v3", integer(v.triangles[t][2]));
        const Vector<double, 4>* fixed = lookup(v.fixed_colors, t);
        const AMFColor* formula = fixed == nullptr ? lookup(v.colors, t) : nullptr;
        if (fixed != nullptr || formula != nullptr) {
            inline_color(fixed, formula);
        }
        if (const AMFTexmap* map = lookup(v.texmaps, t)) {
            // The four texture ids are independent: an unset one leaves out its attribute, while
            // the nine coordinates below are written regardless.
            std::string ids;
            if (map->rtexid) ids += attribute("rtexid", integer(*map->rtexid));
            if (map->gtexid) ids += attribute("gtexid", integer(*map->gtexid));
            if (map->btexid) ids += attribute("btexid", integer(*map->btexid));
            if (map->atexid) ids += attribute("atexid", integer(*map->atexid));
            const Inline texmap(*this, "texmap", ids);
            static const char* const names[3][3] = {
                {"utex1", "utex2", "utex3"}, {"vtex1", "vtex2", "vtex3"}, {"wtex1", "wtex2", "wtex3"}};
            // These pointers and the rows of names share the order u, v, w: axis 1 and corner 2
            // write map->vtex[2] as vtex3.
            const Vec3* coordinates[3] = {&map->utex, &map->vtex, &map->wtex};
            for (int axis = 0; axis < 3; ++axis) {
                for (int corner = 0; corner < 3; ++corner) {
                    inline_value(names[axis][corner], real((*coordinates[axis])[corner]));
                }
            }
        }
    }
    m_out << '\n';
    for (const AMFMetadata& md : v.metadata) {
        metadata(md);
    }
}

void AmfWriter::document(const AMF& amf)
{
    m_out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The depth must be zero here and again after the inner scope, whose end runs the root block's
    // destructor before the second check.
    QUILL_ASSERT("quill::write_amf", !m_depth);
    {
        const Block root(*this, "amf",
                         attribute("version", "1.1") + attribute("unit", amf.unit) + attribute("xml:lang", "en"));
        for (const AMFMetadata& md : amf.metadata) {
            metadata(md);
        }
        // Both tables are dereferenced without a test, so they must exist even when empty.
        for (const auto& entry : *amf.materials) {
            material(*entry.second);
        }
        // The table is an unordered map, so the order of the texture elements is not fixed.
        for (const auto& entry : *amf.textures) {
            texture(*entry.second);
        }
        for (const AMFConstellation& c : amf.constellations) {
            constellation(c);
        }
        for (const Ref<AMFObject>& o : amf.objects) {
            object(*o);
        }
    }
    QUILL_ASSERT("quill::write_amf", !m_depth);
}

void AmfWriter::mesh_list(const std::vector<Ref<const TriMesh>>& meshes)
{
    m_out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The unit attribute as the reader reads it (the name "units" would lose
    // the unit on every round trip).
    const Block root(*this, "amf", attribute("version", "1.1") + attribute("unit", "inches"));
    for (size_t i = 0; i < meshes.size(); ++i) {
        const TriMesh& m = *meshes[i];
        // Objects are numbered from 0 by their place in the list.
        const Block object(*this, "object", attribute("id", integer(static_cast<long long>(i))));
        const Block mesh(*this, "mesh");
        {
            const Block vertices(*this, "vertices");
            indent();
            // Vertices go out in handle order from 0, so idx() in the faces below is the vertex's
            // position in the file.
            for (size_t v = 0; v < m.n_vertices(); ++v) {
                const TriMesh::Point& p = m.point(TriMesh::VertexHandle(static_cast<int>(v)));
                m_out << "<vertex><coordinates><x>" << real(p[0]) << "</x><y>" << real(p[1]) << "</y><z>"
                      << real(p[2]) << "</z></coordinates></vertex>";
            }
            m_out << '\n';
        }
        const Block volume(*this, "volume");
        indent();
        for (size_t f = 0; f < m.n_faces(); ++f) {
            const Vector<TriMesh::VertexHandle, 3> c = m.vertex_handles(TriMesh::FaceHandle(static_cast<int>(f)));
            m_out << "<triangle><v1>" << integer(c[0].idx()) << "</v1><v2>" << integer(c[1].idx()) << "</v2><v3>"
                  << integer(c[2].idx()) << "</v3></triangle>";
        }
        m_out << '\n';
    }
}

// A stream buffer that deflates into the open entry of a zip archive.
class ZipEntryBuffer : public std::streambuf
{
public:
    // Destruction does not flush: the owner must flush the stream before closing the zip entry, or
    // the text still in the buffer is lost.
    explicit ZipEntryBuffer(zipFile zip) : m_zip(zip) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    bool failed() const { return m_failed; }

protected:
    // Runs when the buffer is full. The flush empties it, which makes room for c; an eof argument
    // asks for the flush alone, and not_eof() then turns it into a success value.
    int_type overflow(int_type c) override
    {
        if (!flush_buffer()) {
            return traits_type::eof();
        }
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flush_buffer() ? 0 : -1; }

private:
    bool flush_buffer()
    {
        const auto n = static_cast<unsigned>(pptr() - pbase());
        if (n > 0 && zipWriteInFileInZip(m_zip, pbase(), n) != ZIP_OK) {
            m_failed = true;
        }
        // Reset after a failure too, so that later writes have room. m_failed stays set, so later
        // flushes keep reporting the error.
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return !m_failed;
    }

    zipFile m_zip;
    char m_buffer[1 << 16];
    bool m_failed = false;
};

std::string file_name_of(const std::string& path)
{
    // dir/part.amf gives part.amf; a bare name comes back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A sibling of the target that the write goes to; renamed over the target
// only once complete, removed otherwise.
class PendingFile
{
public:
    explicit PendingFile(const std::string& target) : m_target(target)
    {
        // The process id separates processes and the atomic counter separates writes within one,
        // threads included: part.amf.writing-4242-0, then part.amf.writing-4242-1. Sharing the
        // target's directory lets a plain rename suffice.
        static std::atomic<unsigned> counter{0};
        m_path = target + ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }
    ~PendingFile()
    {
        if (!m_committed) {
            std::remove(m_path.c_str());
        }
    }
    const std::string& path() const { return m_path; }
    void commit()
    {
        // POSIX rename replaces an existing target in one step. If it fails, m_committed stays
        // false and the destructor removes the temporary.
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0) {
            throw IOError(format_helper("failed to write '%s'", m_target.c_str()));
        }
        m_committed = true;
    }

private:
    std::string m_target;
    std::string m_path;
    bool m_committed = false;
};

void write_file(const std::string& path, bool compress, const std::function<void(std::ostream&)>& write)
{
    // Declared before the output stream and so destroyed after it: when an exception passes, the
    // file is closed before it is removed.
    PendingFile pending(path);
    if (!compress) {
        std::ofstream out(pending.path(), std::ios::binary | std::ios::trunc);
        if (!out) {
            throw IOError(format_helper("failed to open '%s' for writing", path.c_str()));
        }
        write(out);
        out.flush();
        // Closing can itself fail, so the stream is tested after it and before the rename.
        out.close();
        if (!out) {
            throw IOError(format_helper("failed to write '%s'", path.c_str()));
        }
        pending.commit();
        return;
    }
    zipFile zip = zipOpen64(pending.path().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        throw IOError(format_helper("failed to open '%s' for writing", path.c_str()));
    }
    bool ok = false;
    try {
        zip_fileinfo info{};
        // The entry is named after the target, not the temporary file.
        const std::string entry = file_name_of(path);
        // The final 1 turns on zip64, which entries of 4 GiB and more need.
        if (zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1) == ZIP_OK) {
            ZipEntryBuffer buffer(zip);
            std::ostream out(&buffer);
            write(out);
            // Moves the last, partly filled buffer into the entry while it is still open.
            out.flush();
            ok = !buffer.failed() && static_cast<bool>(out);
            // The close call stands left of && so that it runs even after a failed write; the same
            // holds for zipClose() below.
            ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        }
    } catch (...) {
        // The zip handle has no destructor, so it is closed by hand here before the exception goes
        // on and pending removes the file.
        zipClose(zip, nullptr);
        throw;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        throw IOError(format_helper("error zipping compressed AMF file %s", path.c_str()));
    }
    pending.commit();
}

}  // namespace
}  // namespace amf

void write_amf(std::ostream& out, const AMF& amf)
{
    // Before :: only namespaces and types are looked up, so amf:: is the namespace although the
    // parameter has the same name. A new writer for each call starts at depth zero.
    amf::AmfWriter(out).document(amf);
}

void write_amf(const std::string& path, Ref<const AMF> amf, bool compress)
{
    // Capturing by reference is enough, since write_file() calls the function before it returns
    // and the Ref parameter lives until then.
    amf::write_file(path, compress, [&](std::ostream& out) { write_amf(out, *amf); });
}

void write_amf(const std::string& path, const std::vector<Ref<const TriMesh>>& meshes, bool compress)
{
    amf::write_file(path, compress, [&](std::ostream& out) { amf::AmfWriter(out).mesh_list(meshes); });
}

}  // namespace quill
