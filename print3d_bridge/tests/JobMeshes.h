#pragma once
// Meshes as the application hands them to Print3D (vertex values and
// corners that are vertex indices times 3), and the spooled job read back.

#include "FakePrintService.h"
#include "SpoolPackage.h"

#include "triform/Exports.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace triform_test {

struct JobArrays
{
    std::vector<double> vertices;
    std::vector<uint64_t> corners;
    std::vector<double> placements;

    uint64_t VertexCount() const { return vertices.size() / 3; }
    uint64_t TriangleCount() const { return corners.size() / 3; }
    uint64_t PlacementCount() const { return placements.size() / 2; }

    void Triangle(uint64_t a, uint64_t b, uint64_t c)
    {
        corners.insert(corners.end(), {3 * a, 3 * b, 3 * c});
    }
};

// A CAD export's box: 8 corners, 12 triangles, outward.
inline JobArrays CadBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    JobArrays box;
    for (int i = 0; i < 8; ++i) {
        box.vertices.insert(box.vertices.end(), {i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0});
    }
    const uint64_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) {
        box.Triangle(f[0], f[1], f[2]);
    }
    return box;
}

inline bool PrintArrays(const char* printer, const JobArrays& job, double offsetX = 0, double offsetY = 0,
                        bool printerMakesSupports = true)
{
    return Print3D(printer, 1, job.PlacementCount(), job.placements.empty() ? nullptr : job.placements.data(),
                   job.VertexCount(), job.vertices.data(), job.TriangleCount(), job.corners.data(), offsetX, offsetY,
                   printerMakesSupports, printerMakesSupports, false);
}

// The spooled package's model document, parsed; an empty document when the
// job left no package.
inline bool LoadModel(const SpooledJob& job, pugi::xml_document& model)
{
    const std::map<std::string, std::string> entries = ReadPackage(job.packagePath);
    const auto found = entries.find("3D/3dModel.model");
    return found != entries.end() && model.load_string(found->second.c_str());
}

}  // namespace triform_test
