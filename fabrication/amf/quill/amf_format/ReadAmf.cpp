// The AMF reader: one parse element per AMF element kind, on the SAX element
// framework.

#include "quill/amf_format/ReadAmf.h"

#include "quill/amf_format/Document.h"
#include "quill/amf_format/Parse.h"

#include "quill/Base64.h"
#include "quill/ClassicLocale.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

#include <boost/unordered_map.hpp>

#include <algorithm>
#include <climits>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace quill {
namespace {

using Vec3 = Vector<double, 3>;
// Marks a vertex index that no element has written yet. ParseEdge and ParseTriangle fill new
// entries with it and look for it at their end, so a missing index can be told from a written 0.
// It is the smallest int, so a std::min over the indices finds it if any one is unset.
constexpr int unset_index = INT_MIN;
// The same kind of mark for coordinates, normals, tangents and texture coordinates. Their owners
// store it before the child elements run and test with is_set() at the end.
const double unset_value = std::numeric_limits<double>::infinity();

// Tests for any finite number, not for the mark itself, so a text such as "inf", "nan" or "1e999",
// which strtod turns into a non-finite value, counts as missing too.
bool is_set(double v) { return std::isfinite(v); }

// Cuts blanks from both ends and keeps those inside: for "  a b\n" the first kept character is at
// 2 and the last at 4, so substr(2, 3) gives "a b".
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks only has no first character to keep; it must leave here, before npos enters
    // the length below.
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/// A parse element that takes no children.
class Leaf : public ParseElement
{
public:
    // A nested element is skipped with its text, but the text around it is still collected: "1", a
    // nested element holding "2", then "3" arrives at finish() as "13".
    ParseElement* start(const std::string&, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        return nullptr;
    }
};

// Writes an integer into a field of the document. The target is a borrowed pointer, so the
// container it points into must not grow or shrink until this element has ended; sibling elements
// are appended only after that.
class ParseInt : public Leaf
{
public:
    explicit ParseInt(int* target) : m_target(target) {}
    bool finish(const std::string& text, ParseMessages&, ParseMessages&) override
    {
        // Text after the number is ignored ("12abc" gives 12) and a number beyond 32 bits is
        // clamped. On failure the target keeps its old value, and the exception ends the whole
        // read.
        if (!integer_at_start(text, *m_target)) {
            throw ParseError(format_helper("Could not parse integer value '%s'", text.c_str()));
        }
        return true;
    }

private:
    int* m_target;
};

// Reads a real number into a borrowed target, under the same pointer rule as ParseInt.
class ParseDouble : public Leaf
{
public:
    explicit ParseDouble(double* target) : m_target(target) {}
    bool finish(const std::string& text, ParseMessages&, ParseMessages&) override
    {
        const char* begin = text.c_str();
        char* end = nullptr;
        // strtod takes its decimal point from the current locale, so this relies on the locale
        // scope that read() holds. Trailing text is ignored: "1.5mm" gives 1.5.
        const double v = std::strtod(begin, &end);
        if (end == begin) {
            throw ParseError(format_helper("Could not parse real value '%s'", text.c_str()));
        }
        *m_target = v;
        return true;
    }

private:
    double* m_target;
};

// Stores the element's text without its outer blanks. It accepts an empty text, so the owner has
// to decide what a missing value means.
class ParseString : public Leaf
{
public:
    explicit ParseString(std::string* target) : m_target(target) {}
    bool finish(const std::string& text, ParseMessages&, ParseMessages&) override
    {
        *m_target = trimmed(text);
        return true;
    }

private:
    std::string* m_target;
};

class ParseExpression : public Leaf
{
public:
    explicit ParseExpression(AMFExpression* target) : m_target(target) {}
    bool finish(const std::string& text, ParseMessages&, ParseMessages&) override
    {
        // An empty element is fatal here, whereas an absent one never gets this far and is left to
        // the owner's default: ParseColor fills in 0 or 1, and a composite keeps weight 0.
        if (text.empty()) {
            throw ParseError("empty expression");
        }
        *m_target = AMFExpression(text);
        return true;
    }

private:
    AMFExpression* m_target;
};

/// A metadata child of any owner.
ParseElement* metadata_child(const ParseAttributes& attributes, ParseMessages& errors, std::vector<AMFMetadata>& list)
{
    // Without a type no lookup could find the entry, so it is reported and skipped before anything
    // is added to the list.
    const std::string type = get_string_attribute(attributes, "type", "");
    if (type.empty()) {
        errors.push_back("metadata missing type, skipping");
        return nullptr;
    }
    // The entry is added when the element opens, which keeps file order, and its text is filled in
    // when the element ends. The pointer into the list's last entry holds because no sibling can
    // be added while this leaf is open.
    list.push_back({type, std::string()});
    return new ParseString(&list.back().data);
}

const char* const channel_names[4] = {"Red", "Green", "Blue", "Alpha"};
// A colour with channels left out is opaque black in those channels: 0 for red, green and blue, 1
// for alpha.
const double channel_defaults[4] = {0, 0, 0, 1};

// Maps a child's name to the channel index shared by channel_names, channel_defaults and
// channel(), or -1 for a name that is no channel. Names arrive lower-cased, so "R" in the file
// matches as well.
int channel_of(const std::string& name)
{
    return name == "r" ? 0 : name == "g" ? 1 : name == "b" ? 2 : name == "a" ? 3 : -1;
}

// Any k other than 0, 1 or 2 yields alpha, so callers must rule out the -1 of channel_of() first.
AMFExpression& channel(AMFColor& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : c.a; }

/// The colour of an object, volume or material: four expressions.
class ParseColor : public ParseElement
{
public:
    explicit ParseColor(AMFColor* color) : m_color(color) {}
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        const int k = channel_of(name);
        if (k < 0) {
            return nullptr;
        }
        // One bit per channel seen: red and blue alone give 1 | 4 = 5, and finish() then fills in
        // green and alpha. A channel given twice keeps the later expression.
        m_mask |= 1 << k;
        return new ParseExpression(&channel(*m_color, k));
    }
    // Missing channels get their defaults, so the colour is complete either way; the false result
    // marks the file as non-conforming without stopping the read.
    bool finish(const std::string&, ParseMessages& errors, ParseMessages&) override
    {
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
            if ((m_mask & (1 << k)) == 0) {
                errors.push_back(format_helper("%s channel not set, assuming %g", channel_names[k], channel_defaults[k]));
                channel(*m_color, k) = channel_defaults[k];
                ok = false;
            }
        }
        return ok;
    }

private:
    AMFColor* m_color;
    int m_mask = 0;
};

/// The colour of an object, volume or material: the first one only.
ParseElement* first_color(std::optional<AMFColor>& color)
{
    // A later colour is skipped without a message, and the first one stays as it was read.
    if (color) {
        return nullptr;
    }
    // The optional has to hold a value before its address is taken; the new parse element writes
    // straight into that value.
    color = AMFColor();
    return new ParseColor(&*color);
}

/// The colour of a vertex or triangle: constant when every given channel is
/// a number as a whole, an expression colour otherwise.
class ParseCompactColor : public ParseElement
{
public:
    ParseCompactColor(boost::unordered_map<int, Vector<double, 4>>* fixed, boost::unordered_map<int, AMFColor>* colors,
                      int index)
        : m_fixed(fixed), m_colors(colors), m_index(index)
    {
    }
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        const int k = channel_of(name);
        // The channels are kept as text, since whether the colour is constant is known only once
        // all four have been seen.
        return k < 0 ? nullptr : new ParseString(&m_text[k]);
    }
    bool finish(const std::string&, ParseMessages& errors, ParseMessages&) override
    {
        bool ok = true;
        // Starts from the defaults, so a channel skipped in the loop below already holds its
        // value. With no channel given at all the result is the constant (0, 0, 0, 1).
        Vector<double, 4> values(0.0, 0.0, 0.0, 1.0);
        bool numeric = true;
        for (int k = 0; k < 4; ++k) {
            const std::string text = trimmed(m_text[k]);
            if (text.empty()) {
                errors.push_back(format_helper("%s channel not set, assuming %g", channel_names[k], channel_defaults[k]));
                ok = false;
                // A missing channel does not make the colour an expression: its default is a
                // number, so `numeric` stays as it is.
                continue;
            }
            // A number only when the whole text is one: "0.5*x", as written
            // for an expression colour, is an expression, not 0.5.
            char* end = nullptr;
            values[k] = std::strtod(text.c_str(), &end);
            // One channel that is not a plain number is enough to turn the whole colour into
            // expressions. With "0.5*x" strtod stops after "0.5", short of the end of the text,
            // and `numeric` stays false from then on.
            numeric = numeric && end == text.c_str() + text.size();
        }
        // Each element writes to one map only: constants go to the map of plain vectors, and no
        // expression is built for them.
        if (numeric) {
            (*m_fixed)[m_index] = values;
            return ok;
        }
        AMFColor color;
        // Every channel is built again from its text, the numeric ones too, because an AMFColor
        // holds four expressions. Missing channels were reported in the first loop, so here they
        // take their default silently.
        for (int k = 0; k < 4; ++k) {
            const std::string text = trimmed(m_text[k]);
            channel(color, k) = text.empty() ? AMFExpression(channel_defaults[k]) : AMFExpression(text);
        }
        (*m_colors)[m_index] = color;
        return ok;
    }

private:
    boost::unordered_map<int, Vector<double, 4>>* m_fixed;
    boost::unordered_map<int, AMFColor>* m_colors;
    int m_index;
    std::string m_text[4];
};

// Fills one point component by component. The caller must set the point to unset_value first, as
// ParseVertex does, or finish() cannot notice a missing component.
class ParseCoordinates : public ParseElement
{
public:
    explicit ParseCoordinates(Vec3* p) : m_p(p) {}
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        const int k = name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1;
        return k < 0 ? nullptr : new ParseDouble(&(*m_p)[k]);
    }
    bool finish(const std::string&, ParseMessages& errors, ParseMessages&) override
    {
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            // A missing component becomes 0 and the vertex is kept, since triangles refer to
            // vertices by position and dropping one would shift the rest: x = 1 and z = 2 alone
            // give (1, 0, 2).
            if (!is_set((*m_p)[k])) {
                errors.push_back(format_helper("Coordinate %c component not set, assuming 0", "xyz"[k]));
                (*m_p)[k] = 0;
                ok = false;
            }
        }
        return ok;
    }

private:
    Vec3* m_p;
};

// Collects the normal in the parse element itself and copies it to the vertex at the end, so an
// incomplete normal leaves no entry behind.
class ParseNormal : public ParseElement
{
public:
    ParseNormal(AMFVertices* vertices, int index) : m_vertices(vertices), m_index(index) {}
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        const int k = name == "nx" ? 0 : name == "ny" ? 1 : name == "nz" ? 2 : -1;
        return k < 0 ? nullptr : new ParseDouble(&m_n[k]);
    }
    bool finish(const std::string&, ParseMessages& errors, ParseMessages& warnings) override
    {
        if (!is_set(m_n[0]) || !is_set(m_n[1]) || !is_set(m_n[2])) {
            errors.push_back("normal components not completely defined, skipping");
            return false;
        }
        m_vertices->normals[m_index] = m_n;
        // A normal that is not of unit length is stored as written, with a warning. The test is on
        // the squared length: (0.6, 0.8, 0) gives 1 and passes, (1, 0.1, 0) gives 1.01 and is
        // reported.
        if (std::fabs(m_n.squared_length() - 1) > 0.0001) {
            warnings.push_back("The AMF standard disallows the use of non-normalized normals");
            return false;
        }
        return true;
    }

private:
    AMFVertices* m_vertices;
    int m_index;
    Vec3 m_n = Vec3(unset_value, unset_value, unset_value);
};

// Fills an edge that ParseVertices has already appended, and takes it out again if it turns out
// incomplete. The edge is found by its index in the list, which must still be the last one when
// this element ends.
class ParseEdge : public ParseElement
{
public:
    ParseEdge(std::vector<AMFEdge>* edges, size_t index) : m_edges(edges), m_index(index)
    {
        AMFEdge& e = edge();
        e.v1 = e.v2 = unset_index;
        e.t1 = e.t2 = Vec3(unset_value, unset_value, unset_value);
    }
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        AMFEdge& e = edge();
        if (name == "v1") return new ParseInt(&e.v1);
        if (name == "v2") return new ParseInt(&e.v2);
        static const char* const names[6] = {"dx1", "dy1", "dz1", "dx2", "dy2", "dz2"};
        for (int k = 0; k < 6; ++k) {
            if (name == names[k]) {
                // The first three names are the tangent at v1 and the last three the one at v2:
                // "dy2" is k = 4 and goes to t2[1].
                return new ParseDouble(k < 3 ? &e.t1[k] : &e.t2[k - 3]);
            }
        }
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages& errors, ParseMessages& warnings) override
    {
        const AMFEdge e = edge();
        const auto finite = [](const Vec3& t) { return is_set(t[0]) && is_set(t[1]) && is_set(t[2]); };
        std::string error;
        // This test has to come first: two unset indices are equal and also negative, so either of
        // the next two tests would report them with the wrong message.
        if (std::min(e.v1, e.v2) == unset_index) {
            error = "Edge vertices not set";
        } else if (e.v1 == e.v2) {
            error = "Edge cannot have two identical vertices";
        } else if (e.v1 < 0 || e.v2 < 0) {
            error = "Negative vertex indices are invalid";
        } else if (!finite(e.t1)) {
            error = format_helper("First edge tangent not defined for edge %d-%d, ignoring edge.", e.v1, e.v2);
        } else if (!finite(e.t2)) {
            error = format_helper("Second edge tangent not defined for edge %d-%d, ignoring edge.", e.v1, e.v2);
        }
        if (!error.empty()) {
            errors.push_back(error);
            // The edge is the last in the list, so erasing it moves no other edge. It also keeps
            // unset indices away from the check in ParseVertices::finish.
            m_edges->erase(m_edges->begin() + static_cast<long>(m_index));
            return false;
        }
        // An edge with tangents that are not of unit length is kept as written; only the file is
        // marked as non-conforming.
        if (std::fabs(e.t1.squared_length() - 1) > 0.0001 || std::fabs(e.t2.squared_length() - 1) > 0.0001) {
            warnings.push_back("The AMF standard disallows the use of non-normalized edge tangents.");
            return false;
        }
        return true;
    }

private:
    AMFEdge& edge() { return (*m_edges)[m_index]; }
    std::vector<AMFEdge>* m_edges;
    size_t m_index;
};

class ParseVertex : public ParseElement
{
public:
    ParseVertex(AMFVertices* vertices, int index) : m_vertices(vertices), m_index(index) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        // A vertex colour lands in either the constant or the expression map, under the vertex's
        // index.
        if (name == "color") return new ParseCompactColor(&m_vertices->fixed_colors, &m_vertices->colors, m_index);
        if (name == "normal") return new ParseNormal(m_vertices, m_index);
        if (name == "coordinates") {
            Vec3& p = m_vertices->positions[m_index];
            // Replaces the (0, 0, 0) the vertex was appended with, so that ParseCoordinates can
            // tell a missing component from a written 0. A vertex without a coordinates element
            // stays at the origin, with no message.
            p = Vec3(unset_value, unset_value, unset_value);
            return new ParseCoordinates(&p);
        }
        if (name == "metadata") return metadata_child(attributes, errors, m_vertices->metadata[m_index]);
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override { return true; }

private:
    AMFVertices* m_vertices;
    int m_index;
};

class ParseVertices : public ParseElement
{
public:
    explicit ParseVertices(AMFVertices* vertices) : m_vertices(vertices) {}
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        if (name == "vertex") {
            // The vertex is appended when its element opens, so its index is its place in the
            // file. The index goes to ParseVertex as the key for colour, normal and metadata.
            return new ParseVertex(m_vertices, m_vertices->positions.append(Vec3(0.0, 0.0, 0.0)));
        }
        if (name == "edge") {
            m_vertices->edges.push_back(AMFEdge());
            return new ParseEdge(&m_vertices->edges, m_vertices->edges.size() - 1);
        }
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages& errors, ParseMessages&) override
    {
        bool ok = true;
        // Edges may stand before the vertices they name, so their indices can be checked only
        // after the last vertex. An edge that fails is reported but stays in the list.
        for (const AMFEdge& e : m_vertices->edges) {
            if (!m_vertices->positions.valid(e.v1) || !m_vertices->positions.valid(e.v2)) {
                errors.push_back(format_helper("Edge %d -- %d references invalid vertex.", e.v1, e.v2));
                ok = false;
            }
        }
        return ok;
    }

private:
    AMFVertices* m_vertices;
};

class ParseTexMap : public ParseElement
{
public:
    explicit ParseTexMap(AMFTexmap* map) : m_map(map) {}
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        // Accepts a letter, "tex" and a digit from 1 to 3. The length is tested first, so that
        // name[4] exists. A first letter other than u, v or w passes here and is turned away
        // below.
        if (name.size() != 5 || name.compare(1, 3, "tex") != 0 || name[4] < '1' || name[4] > '3') {
            return nullptr;
        }
        const int corner = name[4] - '1';
        Vec3* axis = name[0] == 'u' ? &m_map->utex : name[0] == 'v' ? &m_map->vtex : name[0] == 'w' ? &m_map->wtex
                                                                                                      : nullptr;
        // The digit selects the triangle's corner and the letter the axis: "vtex2" writes vtex[1].
        return axis == nullptr ? nullptr : new ParseDouble(&(*axis)[corner]);
    }
    bool finish(const std::string&, ParseMessages& errors, ParseMessages&) override
    {
        bool complete = true;
        // Only u and v are required. The w coordinates are left out of the check, and
        // ParseTriangle does not mark them as unset either.
        for (Vec3* axis : {&m_map->utex, &m_map->vtex}) {
            for (int k = 0; k < 3; ++k) {
                if (!is_set((*axis)[k])) {
                    (*axis)[k] = 0;
                    complete = false;
                }
            }
        }
        if (!complete) {
            errors.push_back("u or v texture coordinates not fully defined");
        }
        return complete;
    }

private:
    AMFTexmap* m_map;
};

class ParseTriangle : public ParseElement
{
public:
    ParseTriangle(AMFVolume* volume, int index) : m_volume(volume), m_index(index) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages&,
                        ParseMessages&) override
    {
        // The reference, and the pointers made from it, point into the volume's triangle list.
        // They hold because the next triangle is appended only after this element has ended.
        Vector<int, 3>& t = m_volume->triangles[m_index];
        if (name == "v1") return new ParseInt(&t[0]);
        if (name == "v2") return new ParseInt(&t[1]);
        if (name == "v3") return new ParseInt(&t[2]);
        if (name == "color") return new ParseCompactColor(&m_volume->fixed_colors, &m_volume->colors, m_index);
        if (name == "texmap") {
            AMFTexmap& map = m_volume->texmaps[m_index];
            // Each colour channel may name its own texture; an id that is not given stays empty
            // rather than becoming 0.
            map.rtexid = get_int_attribute(attributes, "rtexid");
            map.gtexid = get_int_attribute(attributes, "gtexid");
            map.btexid = get_int_attribute(attributes, "btexid");
            map.atexid = get_int_attribute(attributes, "atexid");
            // Marks u and v as unset for ParseTexMap::finish, which replaces whatever is still
            // missing with 0.
            map.utex = map.vtex = Vec3(unset_value, unset_value, unset_value);
            return new ParseTexMap(&map);
        }
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override
    {
        const Vector<int, 3>& t = m_volume->triangles[m_index];
        // Unlike a bad edge, a bad triangle ends the read instead of being dropped.
        if (std::min({t[0], t[1], t[2]}) == unset_index) {
            throw ParseError("Incompletely specified triangle");
        }
        // Two equal corners leave a triangle without area; 5-5-7 would also bring an edge from 5
        // to itself into the edge count of ParseVolume::finish.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            throw ParseError(format_helper("Triangle %d-%d-%d doesn't have three different vertices", t[0], t[1], t[2]));
        }
        return true;
    }

private:
    AMFVolume* m_volume;
    int m_index;
};

// Packs an index pair into one sortable number, a in the upper 32 bits and b in the lower: (1, 2)
// gives 0x0000000100000002, and (2, 1) a different key. The step through uint32_t keeps the sign
// bits of a negative b out of the upper half.
uint64_t pair_key(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

class ParseVolume : public ParseElement
{
public:
    explicit ParseVolume(AMFVolume* volume) : m_volume(volume) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name == "color") return first_color(m_volume->color);
        if (name == "triangle") {
            // All three corners start unset, which is how ParseTriangle::finish finds one that the
            // file leaves out.
            const int t = m_volume->triangles.append(Vector<int, 3>(unset_index, unset_index, unset_index));
            return new ParseTriangle(m_volume, t);
        }
        if (name == "metadata") return metadata_child(attributes, errors, m_volume->metadata);
        return nullptr;
    }
    // Every edge of a closed, consistently oriented surface has two faces and
    // each direction of it one. The halfedges are sorted once, so a volume of
    // millions of triangles needs no hash table.
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override
    {
        std::vector<uint64_t> halfedges;
        halfedges.reserve(static_cast<size_t>(m_volume->triangles.size()) * 3);
        for (const Vector<int, 3>& t : m_volume->triangles) {
            for (int k = 0; k < 3; ++k) {
                // The corners are taken in order and wrap around: triangle 0-1-2 gives 0-1, 1-2
                // and 2-0.
                halfedges.push_back(pair_key(t[k], t[(k + 1) % 3]));
            }
        }
        // A separate copy with the direction removed, so 2-0 and 0-2 become the same key. The
        // directed keys are still needed for the second check.
        std::vector<uint64_t> edges(halfedges.size());
        std::transform(halfedges.begin(), halfedges.end(), edges.begin(), [](uint64_t h) {
            const int a = int(h >> 32), b = int(uint32_t(h));
            return pair_key(std::min(a, b), std::max(a, b));
        });
        // Keys of negative indices sort after the others; the order of the
        // offending edge found first is not otherwise defined.
        std::sort(edges.begin(), edges.end());
        // Equal keys are neighbours after the sort, so each run from i to j is one edge and its
        // length the number of triangles on it. A tetrahedron has 12 halfedges in 6 runs of 2 and
        // passes; a lone triangle has runs of 1 and is refused. A volume without triangles passes.
        for (size_t i = 0; i < edges.size();) {
            size_t j = i;
            while (j < edges.size() && edges[j] == edges[i]) {
                ++j;
            }
            if (j - i != 2) {
                throw ParseError(format_helper("Edge %d-%d is referenced %d times.", int(edges[i] >> 32),
                                               int(uint32_t(edges[i])), int(j - i)));
            }
            i = j;
        }
        std::sort(halfedges.begin(), halfedges.end());
        // Every edge has exactly two uses by now, so a repeated halfedge means that both of its
        // triangles run along it the same way, and one of them is turned over: 0-1-2 and 0-1-3
        // both hold 0-1, while 0-1-2 and 1-0-3 agree. Writing the bound as i + 1 also covers an
        // empty list.
        for (size_t i = 0; i + 1 < halfedges.size(); ++i) {
            if (halfedges[i] == halfedges[i + 1]) {
                size_t j = i;
                while (j < halfedges.size() && halfedges[j] == halfedges[i]) {
                    ++j;
                }
                throw ParseError(format_helper("Halfedge %d-%d is referenced %d times.", int(halfedges[i] >> 32),
                                               int(uint32_t(halfedges[i])), int(j - i)));
            }
        }
        return true;
    }

private:
    AMFVolume* m_volume;
};

class ParseMesh : public ParseElement
{
public:
    explicit ParseMesh(AMFMesh* mesh) : m_mesh(mesh) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name == "vertices") {
            // The test looks for vertices already read, not for an earlier element, so a vertices
            // element that held none does not block the next one.
            if (!m_mesh->vertices.positions.empty()) {
                errors.push_back("vertices specified multiple times for mesh, ignoring all but the first");
                return nullptr;
            }
            return new ParseVertices(&m_mesh->vertices);
        }
        if (name == "volume") {
            // A volume without a materialid gets an empty one, not 0, which is the id of void.
            m_mesh->volumes.push_back(make_ref<AMFVolume>(get_int_attribute(attributes, "materialid")));
            return new ParseVolume(&*m_mesh->volumes.back());
        }
        return nullptr;
    }
    // Checks the indices against the vertices. It waits for the end of the mesh because a volume
    // may come before the vertices in the file, and ParseVolume compares indices only with each
    // other.
    bool finish(const std::string&, ParseMessages& errors, ParseMessages&) override
    {
        // A triangle corner beyond the vertices would send every later use of
        // the mesh outside its positions: a damaged file, refused.
        const int count = m_mesh->vertices.positions.size();
        boost::unordered_map<int, int> uses;
        for (const Ref<AMFVolume>& volume : m_mesh->volumes) {
            for (const Vector<int, 3>& t : volume->triangles) {
                for (int k = 0; k < 3; ++k) {
                    if (!m_mesh->vertices.positions.valid(t[k])) {
                        throw ParseError(format_helper("Triangle %d-%d-%d references a vertex beyond the mesh's %d",
                                                       t[0], t[1], t[2], count));
                    }
                    // Counts corners over all volumes of the mesh together, so a vertex shared by
                    // two volumes adds up the triangles of both.
                    ++uses[t[k]];
                }
            }
        }
        bool ok = true;
        for (const auto& u : uses) {
            // Around a corner of a closed surface at least three triangles meet. Fewer is
            // reported, not refused. A vertex that no triangle uses has no entry in the map and is
            // not reported.
            if (u.second < 3) {
                errors.push_back(format_helper("Vertex %d is referenced by only %d triangles", u.first, u.second));
                ok = false;
            }
        }
        return ok;
    }

private:
    AMFMesh* m_mesh;
};

class ParseObject : public ParseElement
{
public:
    explicit ParseObject(AMFObject* object) : m_object(object) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name == "color") return first_color(m_object->color);
        if (name == "mesh") {
            // A second mesh is skipped even when the first one was empty, since the test is on the
            // mesh object and not on its content.
            if (m_object->mesh) {
                errors.push_back("mesh specified multiple times for object, skipping");
                return nullptr;
            }
            m_object->mesh = make_ref<AMFMesh>();
            return new ParseMesh(&*m_object->mesh);
        }
        if (name == "metadata") return metadata_child(attributes, errors, m_object->metadata);
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override { return true; }

private:
    AMFObject* m_object;
};

class ParseMaterial : public ParseElement
{
public:
    explicit ParseMaterial(AMFMaterial* material) : m_material(material) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name == "color") return first_color(m_material->color);
        if (name == "composite") {
            const std::optional<int> id = get_int_attribute(attributes, "materialid");
            // Only a missing id is rejected. An id of 0 is valid here and means void, and an id
            // the table does not hold yet is accepted, so a composite may name a material that
            // comes later in the file.
            if (!id) {
                errors.push_back("composite missing materialid, skipping");
                return nullptr;
            }
            // The weight is 0 until the ParseExpression below replaces it at the end of the
            // element.
            m_material->composites.push_back({*id, AMFExpression(0.0)});
            return new ParseExpression(&m_material->composites.back().value);
        }
        if (name == "metadata") return metadata_child(attributes, errors, m_material->metadata);
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override { return true; }

private:
    AMFMaterial* m_material;
};

class ParseTexture : public Leaf
{
public:
    explicit ParseTexture(AMFTexture* texture) : m_texture(texture) {}
    bool finish(const std::string& text, ParseMessages& errors, ParseMessages&) override
    {
        try {
            m_texture->data = base64_decode(text);
        } catch (const ValueError& error) {
            // Turned into a ParseError because that is the type the parser's handler catches from
            // an element and reports as a fatal error; the message gains the texture's id.
            throw ParseError(format_helper("texture %d data is not Base64: %s", m_texture->id, error.what()));
        }
        // One byte per texel. The product is taken in 64 bits.
        const long long expected = static_cast<long long>(m_texture->width) * m_texture->height * m_texture->depth;
        if (static_cast<long long>(m_texture->data.size()) != expected) {
            errors.push_back(format_helper("texture data has incorrect size: shape [%d,%d,%d], expected %lld, got %zu",
                                           m_texture->width, m_texture->height, m_texture->depth, expected,
                                           m_texture->data.size()));
            // Makes the data fit the shape, so that each texel has a byte: for a 4 x 2 x 1 texture
            // 6 decoded bytes are padded with two zeros, and 10 are cut to 8.
            m_texture->data.resize(static_cast<size_t>(expected), '\0');
            return false;
        }
        return true;
    }

private:
    AMFTexture* m_texture;
};

class ParseInstance : public ParseElement
{
public:
    explicit ParseInstance(AMFInstance* instance) : m_instance(instance) {}
    ParseElement* start(const std::string& name, const ParseAttributes&, ParseMessages&, ParseMessages&) override
    {
        if (name == "deltax") return new ParseDouble(&m_instance->frame.t[0]);
        if (name == "deltay") return new ParseDouble(&m_instance->frame.t[1]);
        if (name == "deltaz") return new ParseDouble(&m_instance->frame.t[2]);
        // The offsets above go straight into the frame, but the angles are held back, as the
        // rotation needs all three at once.
        if (name == "rx") return new ParseDouble(&m_angles[0]);
        if (name == "ry") return new ParseDouble(&m_angles[1]);
        if (name == "rz") return new ParseDouble(&m_angles[2]);
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override
    {
        // Converts degrees to radians and halves the angle, because a quaternion is built from the
        // sines and cosines of half angles.
        const double h = M_PI / 180 / 2;
        const double cx = std::cos(m_angles[0] * h), sx = std::sin(m_angles[0] * h);
        const double cy = std::cos(m_angles[1] * h), sy = std::sin(m_angles[1] * h);
        const double cz = std::cos(m_angles[2] * h), sz = std::sin(m_angles[2] * h);
        // The product of three quaternions, scalar part first: a turn about x, then y, then z,
        // about fixed axes. Changing the order of the factors would change the result for any
        // instance turned about more than one axis. For rz = 90 alone it gives about (0.7071, 0,
        // 0, 0.7071).
        m_instance->frame.r = Rotation(cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz,
                                       cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz);
        return true;
    }

private:
    AMFInstance* m_instance;
    Vec3 m_angles;
};

class ParseConstellation : public ParseElement
{
public:
    explicit ParseConstellation(AMFConstellation* constellation) : m_constellation(constellation) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name != "instance") {
            return nullptr;
        }
        // Whether an object with this id exists is not checked here, so an instance may stand
        // before its object in the file.
        const std::optional<int> id = get_int_attribute(attributes, "objectid");
        if (!id) {
            errors.push_back("instance missing objectid, skipping");
            return nullptr;
        }
        m_constellation->instances.emplace_back(*id, Frame<Vec3>());
        return new ParseInstance(&m_constellation->instances.back());
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override { return true; }

private:
    AMFConstellation* m_constellation;
};

class ParseAMF : public ParseElement
{
public:
    explicit ParseAMF(AMF* amf) : m_amf(amf) {}
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name == "object") {
            // Objects are appended without a look at earlier ids, so two objects may carry the
            // same one; materials below are treated more strictly.
            m_amf->objects.push_back(make_ref<AMFObject>(id_or_anonymous(attributes)));
            return new ParseObject(&*m_amf->objects.back());
        }
        if (name == "material") return material(attributes, errors);
        if (name == "constellation") {
            m_amf->constellations.emplace_back(id_or_anonymous(attributes));
            return new ParseConstellation(&m_amf->constellations.back());
        }
        if (name == "texture") return texture(attributes, errors);
        if (name == "metadata") return metadata_child(attributes, errors, m_amf->metadata);
        return nullptr;
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override { return true; }

private:
    int id_or_anonymous(const ParseAttributes& attributes)
    {
        const std::optional<int> id = get_int_attribute(attributes, "id");
        // An element without an id takes the next anonymous number, and the counter moves down by
        // one: from -5 the element gets -5 and the counter is left at -6.
        return id ? *id : m_amf->next_anonymous_id--;
    }

    ParseElement* material(const ParseAttributes& attributes, ParseMessages& errors)
    {
        const std::optional<int> id = get_int_attribute(attributes, "id");
        if (!id) {
            errors.push_back("material missing id, skipping");
            return nullptr;
        }
        // Composites use 0 for empty space, so a material stored under it could not be told from
        // void.
        if (*id == 0) {
            errors.push_back("material id 0 is reserved for \"void\", skipping");
            return nullptr;
        }
        // The first material with an id wins. A later one is skipped with everything inside it, so
        // nothing is merged into the first.
        if (m_amf->materials->count(*id) != 0) {
            errors.push_back(format_helper("material id %d is taken, skipping", *id));
            return nullptr;
        }
        const Ref<AMFMaterial> material = make_ref<AMFMaterial>(*id);
        // The table's reference keeps the material alive after the local one goes away at the
        // return, which the raw pointer given to ParseMaterial depends on.
        m_amf->materials->emplace(*id, material);
        return new ParseMaterial(&*material);
    }

    ParseElement* texture(const ParseAttributes& attributes, ParseMessages& errors)
    {
        const std::optional<int> id = get_int_attribute(attributes, "id");
        if (!id) {
            errors.push_back("texture missing id, skipping");
            return nullptr;
        }
        int size[3];
        const char* const names[3] = {"width", "height", "depth"};
        // A missing id merely skips the texture, but a missing dimension ends the read.
        for (int k = 0; k < 3; ++k) {
            const std::optional<int> v = get_int_attribute(attributes, names[k]);
            if (!v) {
                throw ParseError(format_helper("texture missing %s", names[k]));
            }
            size[k] = *v;
        }
        // A shape read from a file must be one memory can hold: at least one
        // texel along each axis and at most 2^28 in all.
        const long long texels = static_cast<long long>(size[0]) * size[1] * size[2];
        if (size[0] < 1 || size[1] < 1 || size[2] < 1 || texels > (1ll << 28)) {
            throw ParseError(format_helper("texture %d has an impossible shape [%d,%d,%d]", *id, size[0], size[1], size[2]));
        }
        // Any integer other than 0 means tiled. A word such as "true" does not start with an
        // integer and ends the read with a ParseError.
        const bool tiled = get_int_attribute(attributes, "tiled", 0) != 0;
        const std::string type = get_string_attribute(attributes, "type", "");
        auto found = m_amf->textures->find(*id);
        // An id already in the table keeps its first shape, type and tiling. The data of the new
        // element then replaces the old data and is fitted to that first shape.
        if (found == m_amf->textures->end()) {
            found = m_amf->textures->emplace(*id, make_ref<AMFTexture>(*id, size[0], size[1], size[2], type, tiled))
                        .first;
        }
        return new ParseTexture(&*found->second);
    }

    AMF* m_amf;
};

// Stands for the document around the outermost element, not for the amf element itself. It lives
// on the stack of read(), and the parser's handler neither finishes nor deletes it.
class ParseRoot : public ParseElement
{
public:
    ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                        ParseMessages&) override
    {
        if (name != "amf") {
            return nullptr;
        }
        if (document) {
            errors.push_back("more than one <amf> element occurred");
            return nullptr;
        }
        const Ref<AMF> amf = make_ref<AMF>();
        amf->unit = get_string_attribute(attributes, "unit", "");
        amf->version = get_string_attribute(attributes, "version", "");
        // Keeps the document alive for the raw pointer in ParseAMF, and hands it to read() once
        // parsing is over.
        document = amf;
        return new ParseAMF(&*amf);
    }
    bool finish(const std::string&, ParseMessages&, ParseMessages&) override
    {
        // The handler calls finish() only on elements above the root, so reaching this line means
        // that its stack of elements has gone wrong.
        QUILL_FATAL_ERROR("quill::ParseRoot::finish", "the document root was ended");
    }

    std::optional<Ref<AMF>> document;
};

template <class Source>
Ref<AMF> read(Source& source)
{
    // Must be in place before parsing starts: under a locale with a decimal comma strtod would
    // stop at the point and read "1.5" as 1.
    const classic_locale_scope numbersInTheCLocale;
    ParseRoot root;
    // A false result comes from faults the elements could skip or fill in, and the document is
    // still returned. Fatal ones, ParseError included, leave parse() as an IOError, and the part
    // read so far is dropped with `root`.
    if (!parse(source, &root)) {
        std::cout << "Warning: this is not a standard-conforming AMF file." << std::endl;
    }
    // Well-formed XML with some other outermost element gets this far, because ParseRoot skips
    // that element without a message.
    if (!root.document) {
        throw IOError("the file holds no <amf> element");
    }
    return *root.document;
}

}  // namespace

// Both overloads run the same template; the type of the source selects the parse() for streams or
// the one for paths, which also unpacks zipped files.
Ref<AMF> read_amf(std::istream& in) { return read(in); }
Ref<AMF> read_amf(const std::string& path) { return read(path); }

}  // namespace quill
