/*
 * Checks a mesh and writes it as the XML text of a 3MF model. The check comes first because the
 * later steps index the arrays and multiply the counts without testing them again. A sizing pass
 * over the same numbers then reserves the whole string, and the writing pass builds each numbered
 * line in a small stack buffer before appending it. The sizing and writing passes must agree: text
 * added to a line has to be added to the bound too.
 */
#include "triform/ModelDocument.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace triform {

namespace {

constexpr char kCoreNamespace[] = "http://schemas.microsoft.com/3dmanufacturing/2013/01";
constexpr char kComponentTransform[] = "1 0 0 0 1 0 0 0 1 ";

// The most characters "%f" takes for `value`: sign, integer digits (one more
// when rounding carries), point and six decimals.
size_t FixedWidthBound(double value)
{
    const double magnitude = std::fabs(value);
    // Negated so that NaN also takes this branch. The largest double has 309 integer digits, which
    // with sign, point and six decimals makes 317 characters, within 320.
    if (!(magnitude < 1e17)) {
        return 320;
    }
    size_t digits = 1;
    // The added 1 allows for the carry: 9.9999999 prints as "10.000000", and whole = 10 gives two
    // digits, so 2 + 1 + 6 = 9 characters.
    for (uint64_t whole = uint64_t(magnitude) + 1; whole >= 10; whole /= 10) {
        ++digits;
    }
    return (std::signbit(value) ? 1 : 0) + digits + 1 + 6;
}

size_t IntegerWidth(uint64_t value)
{
    size_t digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}

// Appends to one line buffer; the caller sizes it for what it appends.
class Line
{
public:
    explicit Line(char* buffer) : m_begin(buffer), m_end(buffer) {}

    Line& Text(const char* text, size_t length)
    {
        std::memcpy(m_end, text, length);
        m_end += length;
        return *this;
    }
    template <size_t N>
    Line& Text(const char (&text)[N])
    {
        // N counts the literal's terminating NUL, which must not reach the document.
        return Text(text, N - 1);
    }
    // "%f": fixed, six decimals.
    Line& Fixed(double value)
    {
        // The limit of 330 is room for the longest finite double, not the real end of the buffer,
        // which this class does not know. Unlike printf, to_chars ignores the locale, so the
        // decimal point stays a point.
        m_end = std::to_chars(m_end, m_end + 330, value, std::chars_format::fixed, 6).ptr;
        return *this;
    }
    Line& Integer(uint64_t value)
    {
        m_end = std::to_chars(m_end, m_end + 24, value).ptr;
        return *this;
    }
    void AppendTo(std::string& out) const { out.append(m_begin, size_t(m_end - m_begin)); }

private:
    char* m_begin;
    char* m_end;
};

bool Finite(double value)
{
    return std::isfinite(value);
}

bool Checked(const JobMesh& mesh)
{
    if (mesh.triangleCount == 0 || mesh.vertexCount == 0 || mesh.vertices == nullptr ||
        mesh.triangleCorners == nullptr || (mesh.placementCount > 1 && mesh.placements == nullptr)) {
        return false;
    }
    // Must precede the loops below: they compute 3 * count and 2 * i + 1, which could wrap around
    // for larger counts and let a bad index through.
    if (mesh.vertexCount > UINT64_MAX / 3 || mesh.triangleCount > UINT64_MAX / 3 ||
        mesh.placementCount > UINT64_MAX / 2) {
        return false;
    }
    if (!Finite(mesh.offsetX) || !Finite(mesh.offsetY)) {
        return false;
    }
    for (uint64_t i = 0; i < mesh.vertexCount; ++i) {
        const double* v = mesh.vertices + 3 * i;
        // The sum is tested, not its parts, since two finite values can add up to infinity, which
        // would be written as text that is no number.
        if (!Finite(v[0] + mesh.offsetX) || !Finite(v[1] + mesh.offsetY) || !Finite(v[2])) {
            return false;
        }
    }
    const uint64_t vertexValues = mesh.vertexCount * 3;
    for (uint64_t i = 0; i < mesh.triangleCount * 3; ++i) {
        const uint64_t corner = mesh.triangleCorners[i];
        // Corners are offsets into the flat coordinate array. With 4 vertices vertexValues is 12,
        // so 0, 3, 6 and 9 pass, while 4 and 12 are refused.
        if (corner % 3 != 0 || corner >= vertexValues) {
            return false;
        }
    }
    // Starts at 1 because the first placement is never read; the mesh itself stands for it.
    for (uint64_t i = 1; i < mesh.placementCount; ++i) {
        if (!Finite(mesh.placements[2 * i]) || !Finite(mesh.placements[2 * i + 1])) {
            return false;
        }
    }
    return true;
}

// The characters of a vertex and a triangle line around their numbers.
constexpr size_t kVertexLineText = sizeof("          <vertex x=\"\" y=\"\" z=\"\" />\n") - 1;
constexpr size_t kTriangleLineText = sizeof("          <triangle v1=\"\" v2=\"\" v3=\"\" />\n") - 1;

// An upper bound of the document's size, so that it is written without
// growing (and for a moment holding twice) its buffer.
size_t SizeBound(const JobMesh& mesh)
{
    size_t bound = 1024;
    for (uint64_t i = 0; i < mesh.vertexCount; ++i) {
        const double* v = mesh.vertices + 3 * i;
        bound += kVertexLineText + FixedWidthBound(v[0] + mesh.offsetX) + FixedWidthBound(v[1] + mesh.offsetY) +
                 FixedWidthBound(v[2]);
    }
    // The widest index is the last one: 1000 vertices give 999, so three characters per corner.
    // The subtraction cannot wrap, as Checked has refused a mesh without vertices.
    bound += size_t(mesh.triangleCount) * (kTriangleLineText + 3 * IntegerWidth(mesh.vertexCount - 1));
    for (uint64_t i = 1; i < mesh.placementCount; ++i) {
        bound += 96 + FixedWidthBound(mesh.placements[2 * i]) + FixedWidthBound(mesh.placements[2 * i + 1]);
    }
    return bound;
}

}  // namespace

// Empties `document` before anything else, so a refused mesh returns false with an empty string
// and never an earlier model.
bool WriteModelDocument(const JobMesh& mesh, std::string& document)
{
    document.clear();
    if (!Checked(mesh)) {
        return false;
    }
    document.reserve(SizeBound(mesh));
    document += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    document += "<model xmlns=\"";
    document += kCoreNamespace;
    document += "\" unit=\"millimeter\">\n";
    document += "  <resources>\n";
    uint64_t nextId = 0;
    const uint64_t meshId = nextId++;
    // Shared by all the lines, each of which starts again at its front, so a line must be appended
    // before the next is begun. The longest, a vertex with three numbers of up to 317 characters,
    // stays below 1000.
    char buffer[2048];
    {
        Line line(buffer);
        line.Text("    <object id=\"").Integer(meshId).Text("\" type=\"model\">\n").AppendTo(document);
    }
    document += "      <mesh>\n        <vertices>\n";
    for (uint64_t i = 0; i < mesh.vertexCount; ++i) {
        const double* v = mesh.vertices + 3 * i;
        Line line(buffer);
        line.Text("          <vertex x=\"")
            .Fixed(v[0] + mesh.offsetX)
            .Text("\" y=\"")
            .Fixed(v[1] + mesh.offsetY)
            .Text("\" z=\"")
            .Fixed(v[2])
            .Text("\" />\n")
            .AppendTo(document);
    }
    document += "        </vertices>\n        <triangles>\n";
    for (uint64_t i = 0; i < mesh.triangleCount; ++i) {
        const uint64_t* t = mesh.triangleCorners + 3 * i;
        Line line(buffer);
        // Dividing by 3 turns the array offset back into a vertex index: corner 9 becomes vertex
        // 3.
        line.Text("          <triangle v1=\"")
            .Integer(t[0] / 3)
            .Text("\" v2=\"")
            .Integer(t[1] / 3)
            .Text("\" v3=\"")
            .Integer(t[2] / 3)
            .Text("\" />\n")
            .AppendTo(document);
    }
    document += "        </triangles>\n      </mesh>\n    </object>\n";
    // The build names a single object: the mesh itself, or the components object when there are
    // copies.
    uint64_t itemId = meshId;
    if (mesh.placementCount > 1) {
        // The copies: an object of components only (an object holds a mesh
        // or components, never both), the mesh where it is and once more at
        // each further placement.
        itemId = nextId++;
        Line head(buffer);
        head.Text("    <object id=\"").Integer(itemId).Text("\" type=\"model\">\n").AppendTo(document);
        document += "      <components>\n";
        Line first(buffer);
        first.Text("        <component objectid=\"").Integer(meshId).Text("\" />\n").AppendTo(document);
        // The transform is nine identity values, then the shift in x, y and z: a placement of 50,
        // 20 gives "1 0 0 0 1 0 0 0 1 50.000000 20.000000 0". It acts on vertices that already
        // include the offset, so placements are relative to the first copy.
        for (uint64_t i = 1; i < mesh.placementCount; ++i) {
            Line line(buffer);
            line.Text("        <component objectid=\"")
                .Integer(meshId)
                .Text("\" transform=\"")
                .Text(kComponentTransform)
                .Fixed(mesh.placements[2 * i])
                .Text(" ")
                .Fixed(mesh.placements[2 * i + 1])
                .Text(" 0\" />\n")
                .AppendTo(document);
        }
        document += "      </components>\n    </object>\n";
    }
    document += "  </resources>\n  <build>\n";
    Line item(buffer);
    item.Text("    <item objectid=\"").Integer(itemId).Text("\" />\n").AppendTo(document);
    document += "  </build>\n</model>\n";
    return true;
}

}  // namespace triform
