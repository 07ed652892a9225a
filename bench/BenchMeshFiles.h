#pragma once
// Large binary STL inputs the file and view benchmarks write for themselves:
// a closed torus and an open wavy grid of about a given number of triangles.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace benchmesh {

// Appends one facet (zero normal, three corners, no attributes) to a binary
// STL held in memory.
inline void AppendFacet(std::vector<unsigned char>& out, const float (&vCorners)[9])
{
    const float vRecord[12] = {0, 0, 0, vCorners[0], vCorners[1], vCorners[2], vCorners[3], vCorners[4],
                               vCorners[5], vCorners[6], vCorners[7], vCorners[8]};
    const size_t nAt = out.size();
    out.resize(nAt + 50, 0);
    std::memcpy(out.data() + nAt, vRecord, sizeof(vRecord));
}

// Writes the facets a grid-walking function adds, behind an 80-byte header and
// the count; answers whether the whole file was written.
template <class AddFacets>
bool WriteBinarySTL(const std::string& sPath, uint32_t nFacets, AddFacets addFacets)
{
    std::vector<unsigned char> out(80, ' ');
    out.reserve(84 + 50ull * nFacets);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>((nFacets >> (8 * i)) & 0xFF));
    }
    addFacets(out);
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    const bool bWritten = std::fwrite(out.data(), 1, out.size(), pFile) == out.size();
    return std::fclose(pFile) == 0 && bWritten;
}

// A closed torus (radii 10 and 3) of about nTriangles triangles: nu x nv quads
// with nu = 4 nv, two facets each.
inline bool WriteTorusSTL(const std::string& sPath, size_t nTriangles)
{
    const unsigned nv = static_cast<unsigned>(std::sqrt(nTriangles / 2.0 / 4.0)) + 1;
    const unsigned nu = 4 * nv;
    auto point = [nu, nv](unsigned i, unsigned j, float* p) {
        const double u = 2.0 * M_PI * (i % nu) / nu;
        const double v = 2.0 * M_PI * (j % nv) / nv;
        const double r = 10.0 + 3.0 * std::cos(v);
        p[0] = static_cast<float>(r * std::cos(u));
        p[1] = static_cast<float>(r * std::sin(u));
        p[2] = static_cast<float>(3.0 * std::sin(v));
    };
    return WriteBinarySTL(sPath, 2 * nu * nv, [&](std::vector<unsigned char>& out) {
        for (unsigned i = 0; i < nu; ++i) {
            for (unsigned j = 0; j < nv; ++j) {
                float a[3], b[3], c[3], d[3];
                point(i, j, a);
                point(i + 1, j, b);
                point(i + 1, j + 1, c);
                point(i, j + 1, d);
                AppendFacet(out, {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
                AppendFacet(out, {a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
            }
        }
    });
}

// An open wavy grid of about nTriangles triangles: a square of unit quads,
// two facets each, over a gentle sine height field.
inline bool WriteWavyGridSTL(const std::string& sPath, size_t nTriangles)
{
    const int nSide = std::max(1, static_cast<int>(std::sqrt(nTriangles / 2.0)));
    auto height = [](int x, int y) { return 0.5f * std::sin(0.05f * x) * std::cos(0.05f * y); };
    return WriteBinarySTL(sPath, static_cast<uint32_t>(2 * nSide * nSide), [&](std::vector<unsigned char>& out) {
        for (int y = 0; y < nSide; ++y) {
            for (int x = 0; x < nSide; ++x) {
                const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
                AppendFacet(out, {x0, y0, height(x, y), x1, y0, height(x + 1, y), x1, y1, height(x + 1, y + 1)});
                AppendFacet(out, {x0, y0, height(x, y), x1, y1, height(x + 1, y + 1), x0, y1, height(x, y + 1)});
            }
        }
    });
}

}  // namespace benchmesh
