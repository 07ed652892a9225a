/*
 * Turns a list of loose facets into the text or bytes of one file per format, so that a test can
 * feed the same shape to several readers. Each writer first calls Index() to merge equal corners,
 * then prints the points followed by the faces that refer to them by position in the list. Faces
 * keep the order and winding of the facets, and facet attributes are dropped.
 */
#pragma once
// The same facets written in the indexed mesh formats (OBJ, OFF, PLY, AMF):
// corners at the same position become one shared vertex, as exporters of
// these formats write them.

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "MeshIOTestUtil.h"

namespace meshiotest {

using PointKey = std::array<float, 3>;

// The facets as shared points and faces (a point per distinct position).
struct Indexed
{
    std::vector<Wm4::Vector3f> vPoints;
    std::vector<std::array<unsigned, 3>> vFaces;
};

// Ids are handed out in order of first appearance. The 36 corners of the 12 cube facets give 8
// points and 12 faces.
inline Indexed Index(const std::vector<Facet>& vFacets)
{
    Indexed out;
    std::map<PointKey, unsigned> ids;
    for (const Facet& f : vFacets) {
        std::array<unsigned, 3> face{};
        for (int k = 0; k < 3; ++k) {
            // Corners merge only when all three floats compare equal, with no tolerance; 0 and -0
            // do merge, and the first one seen is kept. NaN must not occur, as it breaks the
            // ordering the map relies on.
            const PointKey key = {f.v[k][0], f.v[k][1], f.v[k][2]};
            auto it = ids.find(key);
            if (it == ids.end()) {
                // The id is the point count before the push below, so the two lines must stay in
                // this order.
                it = ids.emplace(key, static_cast<unsigned>(out.vPoints.size())).first;
                out.vPoints.push_back(f.v[k]);
            }
            face[k] = it->second;
        }
        out.vFaces.push_back(face);
    }
    return out;
}

inline std::string Number(float f)
{
    char buf[64];
    // Nine significant digits are enough to read back the same float.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

inline std::string ObjText(const std::vector<Facet>& vFacets)
{
    const Indexed m = Index(vFacets);
    std::string s = "# loose triangles\n";
    for (const Wm4::Vector3f& p : m.vPoints) {
        s += "v " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
    }
    for (const auto& f : m.vFaces) {
        // OBJ counts vertices from 1, so face 0, 1, 2 is written as "f 1 2 3".
        s += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " + std::to_string(f[2] + 1) + "\n";
    }
    return s;
}

inline std::string OffText(const std::vector<Facet>& vFacets)
{
    const Indexed m = Index(vFacets);
    // The third count is the number of edges, written as 0.
    std::string s = "OFF\n" + std::to_string(m.vPoints.size()) + " " + std::to_string(m.vFaces.size()) + " 0\n";
    for (const Wm4::Vector3f& p : m.vPoints) {
        s += Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
    }
    for (const auto& f : m.vFaces) {
        s += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    }
    return s;
}

inline std::string PlyBytes(const std::vector<Facet>& vFacets, bool bBinary)
{
    const Indexed m = Index(vFacets);
    std::string s = std::string("ply\nformat ") + (bBinary ? "binary_little_endian" : "ascii") +
                    " 1.0\nelement vertex " + std::to_string(m.vPoints.size()) +
                    "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                    std::to_string(m.vFaces.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const Wm4::Vector3f& p : m.vPoints) {
        for (int k = 0; k < 3; ++k) {
            if (bBinary) {
                AppendFloat(s, p[k]);
            } else {
                s += Number(p[k]) + (k < 2 ? " " : "\n");
            }
        }
    }
    for (const auto& f : m.vFaces) {
        if (bBinary) {
            // The header declares the list length as uchar and the indices as int, so a binary
            // face takes 1 + 3 * 4 = 13 bytes. Change the header and this block together.
            s.push_back(3);
            for (unsigned i : f) {
                AppendUInt32(s, i);
            }
        } else {
            s += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
        }
    }
    return s;
}

inline std::string AmfText(const std::vector<Facet>& vFacets)
{
    const Indexed m = Index(vFacets);
    std::string s = "<?xml version=\"1.0\"?>\n<amf unit=\"millimeter\"><object id=\"0\"><mesh><vertices>\n";
    for (const Wm4::Vector3f& p : m.vPoints) {
        s += "<vertex><coordinates><x>" + Number(p[0]) + "</x><y>" + Number(p[1]) + "</y><z>" + Number(p[2]) +
             "</z></coordinates></vertex>\n";
    }
    s += "</vertices><volume>\n";
    for (const auto& f : m.vFaces) {
        // Vertex numbers start at 0 here, unlike in OBJ.
        s += "<triangle><v1>" + std::to_string(f[0]) + "</v1><v2>" + std::to_string(f[1]) + "</v2><v3>" +
             std::to_string(f[2]) + "</v3></triangle>\n";
    }
    s += "</volume></mesh></object></amf>\n";
    return s;
}

}  // namespace meshiotest
