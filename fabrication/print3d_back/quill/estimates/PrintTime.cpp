/*
 * Chooses a print-time model by the printer's name and supplies the name lookups and geometry
 * helpers such models need. The model comes back wrapped in a function of rotation and scale.
 * Slicing pairs up sorted ring crossings into inside intervals, and the shell volume adds only
 * components at depth 0. Unknown names and broken rings raise an error instead of giving a
 * default.
 */
#include "quill/estimates/PrintTime.h"

#include "quill/estimates/MakerbotTime.h"
#include "quill/estimates/ObjetTime.h"
#include "quill/printers/Printer.h"

#include "quill/TriMesh.h"
#include "quill/Format.h"

#include "fab/intersections/face_depth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quill {

PrintTimeFunction print_time_function(const Printer& printer, const Ref<TriMesh>& mesh, bool strict,
                                      const std::vector<double>* copies)
{
    // The match is a case-sensitive substring, tested in this order, so a name holding both texts
    // gets the first model.
    if (printer.name.find("Objet") != std::string::npos) {
        const objet::ObjetTime model(printer, mesh, strict, copies);
        return [model](const Rotation& q, double s) { return model(q, s); };
    }
    if (printer.name.find("MakerBot Replicator") != std::string::npos) {
        const MakerbotTime model(printer, mesh, strict, copies);
        return [model](const Rotation& q, double s) { return model(q, s); };
    }
    throw std::runtime_error(
        format_helper("Don't know how to estimate time for printer type '%s'", printer.name.c_str()));
}

int print_quality_index(const std::string& quality)
{
    // The position in this array is the returned index, so reordering the names changes what
    // callers get.
    const char* names[] = {"High Quality", "High Speed", "Digital Material"};
    for (int i = 0; i < 3; ++i) {
        if (quality == names[i]) return i;
    }
    throw std::runtime_error("Unrecognized print quality: \"" + quality + "\"");
}

double fill_mode_rate(const std::string& mode)
{
    const struct
    {
        const char* name;
        double rate;
    } modes[] = {{"Circular", 0.0516155}, {"Hexagonal", 0.0399378}, {"Rectangular", 0.0493216}, {"Line", 0.0404224}};
    for (const auto& m : modes) {
        if (mode == m.name) return m.rate;
    }
    throw std::runtime_error("Unrecognized fill mode: \"" + mode + "\"");
}

std::vector<std::vector<Vector<double, 2>>> slice_polygons(const Nested<Vector<double, 2>>& rings, int n, double z0,
                                                          double dz)
{
    std::vector<std::vector<double>> crossings(static_cast<size_t>(std::max(n, 0)));
    // Keeps ring points off the levels above z0, so that a level never
    // touches a corner exactly.
    const auto nudged = [](double v) {
        // Only positive values can move: at or below 0 the rounded number lies at least 0.5 under
        // v. So 2.99995 becomes 3.00025, while a point exactly at z0 stays at 0.
        const double rounded = v > 0 ? std::floor(v + 0.5) : std::floor(v - 0.5);
        return std::fabs(v - rounded) < 1e-4 ? v + 3e-4 : v;
    };
    for (int r = 0; r < rings.size(); ++r) {
        const RawArray<Vector<double, 2>> ring = rings[r];
        const int m = ring.size();
        for (int i = 0; i < m; ++i) {
            const Vector<double, 2>& prev = ring[(i + m - 1) % m];
            const Vector<double, 2>& cur = ring[i];
            double o = nudged((prev[1] - z0) / dz), t = nudged((cur[1] - z0) / dz);
            double g = prev[0], h = cur[0];
            // A point that is not finite breaks the ring: its edges add
            // nothing, and the levels they crossed come out odd.
            if (!std::isfinite(o) || !std::isfinite(t) || !std::isfinite(g) || !std::isfinite(h)) continue;
            if (o > t) {
                std::swap(o, t);
                std::swap(g, h);
            }
            // A level edge crosses nothing, and skipping it avoids dividing by zero below.
            if (o == t) continue;
            // Takes the levels with o <= j < t, so an end shared by two rising edges counts once.
            // An edge from 0 to 2.5 whose x runs from 0 to 5 meets levels 0, 1 and 2 at x = 0, 2
            // and 4.
            const double first = std::max(std::ceil(o), 0.0), end = std::min(std::ceil(t), static_cast<double>(n));
            for (double j = first; j < end; ++j) {
                crossings[static_cast<size_t>(j)].push_back(g + (h - g) * (j - o) / (t - o));
            }
        }
    }
    std::vector<std::vector<Vector<double, 2>>> levels(crossings.size());
    for (size_t j = 0; j < crossings.size(); ++j) {
        std::vector<double>& x = crossings[j];
        if (x.size() % 2 != 0) throw std::runtime_error("slice_polygons: Odd number of intersections detected");
        std::sort(x.begin(), x.end());
        // Inside and outside alternate along x whichever way the rings run: crossings 1, 2, 3, 4
        // become (1, 2) and (3, 4).
        for (size_t i = 0; i + 1 < x.size(); i += 2) levels[j].emplace_back(x[i], x[i + 1]);
    }
    return levels;
}

double outer_shell_volume(const TriMesh& mesh)
{
    TriMesh working;
    std::vector<double> volumes;
    std::vector<OpenMesh::FaceHandle> last_faces;
    for (const Ref<TriMesh>& component : mesh.component_meshes()) {
        const double volume = component->volume();
        // Written this way round so that a NaN volume is skipped as well as a negative one.
        if (!(volume > 0)) continue;
        working.add_mesh(*component);
        volumes.push_back(volume);
        // One face stands for its component; it must be read right after add_mesh, while that
        // component's faces are the last. The list stays in step with volumes, so depths[i]
        // belongs to volumes[i].
        last_faces.push_back(OpenMesh::FaceHandle(static_cast<int>(working.n_faces()) - 1));
    }
    if (volumes.empty()) return 0;
    const std::vector<int> depths = quillfab::face_depths(*working.copy(), last_faces);
    double sum = 0;
    for (size_t i = 0; i < volumes.size(); ++i) {
        if (depths[i] == 0) sum += volumes[i];
    }
    return sum;
}

}  // namespace quill
