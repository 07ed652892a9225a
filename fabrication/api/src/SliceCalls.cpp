// ConvertMeshToSlices: a copy of the request's mesh cut into flat slices by
// the fabrication library's slicer, with a fresh property manager per call.
// Nothing of the process-wide state is read or changed.

#include "Guard.h"
#include "MeshRecords.h"
#include "SlicingProperties.h"
#include "bwx/BrackwaterTesting.h"

#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/slicer/mesh_slicer.h"
#include "fab/slicer/properties.h"
#include "fab/slicer/slice3d.h"
#include "quill/TriMesh.h"

#include <functional>
#include <memory>
#include <vector>

namespace Bwx {

namespace {

using frame_t = quillfab::slice_t::frame_t;
using tree_t = quillfab::abb_tree_t<3, 2>;

std::function<void(const quillfab::prop_manager&, const std::array<double, 9>&)>& observer()
{
    static std::function<void(const quillfab::prop_manager&, const std::array<double, 9>&)> hook;
    return hook;
}

std::array<double, 9> rows_of(const frame_t& frame)
{
    std::array<double, 9> rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rows[size_t(r * 3 + c)] = frame(r, c);
    return rows;
}

// The record of one slice of either kind; the mesh stays empty.
template <class Slice>
APISlice record_of(const Slice& slice)
{
    APISlice record;
    record.offset = slice.depth;
    for (const auto& part : slice.parts) {
        APIPart contours;
        for (const auto& ring : part->polygons) {
            APIPolygon polygon;
            polygon.reserve(ring.size());
            for (const auto& p : ring) polygon.push_back({{p[0], p[1]}});
            contours.push_back(std::move(polygon));
        }
        record.parts.push_back(std::move(contours));
    }
    record.frame = rows_of(slice.frame);
    record.normal = {{record.frame[2], record.frame[5], record.frame[8]}};
    return record;
}

API_RESULT slice_planar(const tree_t& tree, const quillfab::prop_manager& props, const frame_t& frame,
                        APISlices& out)
{
    quillfab::slicer::slice_list_t slices;
    try {
        slices = quillfab::slicer::slice(tree, props, frame);
    } catch (...) {
        return API_SLICING_FAILED;
    }
    for (const auto& slice : slices) out.slices.push_back(record_of(*slice));
    return API_OK;
}

API_RESULT slice_solid(const tree_t& tree, const quill::TriMesh& mesh, const quillfab::prop_manager& props,
                       const frame_t& frame, APISlices& out)
{
    std::vector<boost::shared_ptr<quillfab::sliceThreeD_t>> slices;
    try {
        slices = quillfab::slicer::slice3d(tree, mesh, props, frame);
    } catch (...) {
        return API_SLICING_FAILED;
    }
    for (const auto& slice : slices) {
        out.slices.push_back(record_of(*slice));
        if (slice->mesh) to_api_mesh(*slice->mesh, out.slices.back().mesh);
    }
    return API_OK;
}

}  // namespace

API_RESULT ConvertMeshToSlices(const APIMesh& mesh, const MakeParams& params, APISlices& slices)
{
    slices.slices.clear();
    // A record that is no mesh, or running out of memory outside the slicer,
    // fails the call as any export does; the list stays empty.
    const API_RESULT result = guarded([&]() -> API_RESULT {
        const quill::Ref<quill::TriMesh> copy = to_tri_mesh(mesh, true);
        const tree_t tree(quillfab::triangles(*copy));
        const auto props = std::make_shared<quillfab::prop_manager>();
        install_general_properties(*props);
        quillfab::slicer::install_properties(*props);
        apply_make_params(*props, params);

        // The frame's columns are up x normal, up and normal, as the manager
        // holds them (not normalised).
        const auto n = props->get_value_of<quill::Vector<double, 3>>("slice_normal");
        const auto u = props->get_value_of<quill::Vector<double, 3>>("slice_up");
        const quill::Vector<double, 3> x(u[1] * n[2] - u[2] * n[1], u[2] * n[0] - u[0] * n[2],
                                         u[0] * n[1] - u[1] * n[0]);
        frame_t frame;
        for (int r = 0; r < 3; ++r) {
            frame(r, 0) = x[r];
            frame(r, 1) = u[r];
            frame(r, 2) = n[r];
        }
        if (observer()) observer()(*props, rows_of(frame));

        if (params.method == 1) return slice_planar(tree, *props, frame, slices);
        if (params.method == 2) return slice_solid(tree, *copy, *props, frame, slices);
        return API_OK;
    });
    if (result != API_OK) slices.slices.clear();
    return result;
}

namespace testing {

void SetSliceObserver(std::function<void(const quillfab::prop_manager&, const std::array<double, 9>&)> hook)
{
    observer() = std::move(hook);
}

}  // namespace testing
}  // namespace Bwx
