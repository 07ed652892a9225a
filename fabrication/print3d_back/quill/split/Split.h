#pragma once
// The records that the stages of part splitting share. A part too large for
// the printer is cut on a grid into regions (closed pieces of the part);
// the flat contact between two regions across one cut is an interface;
// regions are glued into aggregates, each printed as one piece; neighbouring
// single-region aggregates form composites; connectors go where join points
// say.
//
// All records live for one split of one object. The region meshes, the
// regions and the interfaces are lists that the stages never reorder; records
// name each other by position in them, except aggregates, which are shared
// objects that regions refer to weakly. The sets and maps below are ordered,
// so every stage walks them in increasing index order and gives the same
// result on every run.

#include "quill/Box.h"
#include "quill/Frame.h"
#include "quill/Random.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace quill {

class TriMesh;

namespace split {

using Vector3 = Vector<double, 3>;
using Vector2 = Vector<double, 2>;
using Box3 = Box<Vector3>;
using Frame3 = Frame<Vector3>;

/// One plane of the partition: an axis-aligned unit normal and a point on it.
struct CutPlane
{
    Vector3 normal;
    Vector3 origin;
};

/// The face shared by two neighbouring grid cells; `cell_b` is `cell_a` plus
/// one along the axis of the plane's normal.
struct GridCut
{
    CutPlane plane;
    Vector<int, 3> cell_a;
    Vector<int, 3> cell_b;
};

/// One connector: where it sits and which way its axis (the frame's
/// rotation applied to +z) points. The owner of a copy with `male` set gets
/// the male connector; the other side the female one, as a socket.
struct JoinPoint
{
    Frame3 frame;
    double weight = 1.0;
    bool male = false;

    /// The same connector for the other side.
    JoinPoint flipped() const
    {
        JoinPoint j = *this;
        j.male = !male;
        return j;
    }

    /// The connector this join puts in place: a copy of the male mesh when
    /// `male` is set, else a copy of the female mesh turned inside out (a
    /// socket once united with the piece); each point p moved to frame * p.
    Ref<TriMesh> place_join_mesh(const TriMesh& male_mesh, const TriMesh& female_mesh) const;
};

/// A join point proposed on the interface of index `interface`.
struct JoinCandidate
{
    JoinPoint point;
    int interface = -1;
};

class Aggregate;

/// One closed piece of the part, at the same position as its mesh.
struct Region
{
    int index = -1;
    /// The aggregate that owns the region now; never an owning reference.
    std::weak_ptr<Aggregate> aggregate;
    /// Indices of the interfaces that touch the region.
    std::set<int> interfaces;
    double volume = 0;
    Box3 bounds;
    /// Index into the composites, -1 while the region is in none.
    int composite = -1;
    /// Connectors placed on this region (composite joins, and the region's
    /// side of joins with an aggregate).
    std::vector<JoinPoint> joins;
    /// World boxes of the connectors reserved on this region.
    std::vector<Box3> join_boxes;
};

/// One region's share of an interface: the faces of its mesh in the cut
/// plane, and the halfedges of those faces that bound them.
struct InterfaceSide
{
    std::vector<int> faces;
    std::set<int> boundary;
};

/// One connected set of faces of a region mesh in one plane, with its
/// boundary loops in the two plane coordinates kept for that plane.
struct InterfacePatch
{
    std::vector<int> faces;
    std::set<int> boundary;
    std::vector<std::vector<Vector2>> polygon;
};

/// The flat contact between two regions across one cut.
struct Interface
{
    /// The region of the cut's first cell and of its second.
    int region_a = -1;
    int region_b = -1;
    /// Exactly the entries region_a and region_b.
    std::map<int, InterfaceSide> sides;
    CutPlane plane;
    /// Both regions belong to one aggregate.
    bool internal = false;
    /// A join stage has dealt with it, whether or not a connector was found.
    bool joined = false;

    /// region_b for region_a, otherwise region_a.
    int opposite_region(int region) const { return region_a == region ? region_b : region_a; }
};

/// A group of regions printed as one piece.
class Aggregate
{
public:
    /// The index of the region it was made for (kept when it absorbs others).
    int index = -1;
    std::set<int> regions;
    /// Connectors placed on the aggregate as a whole.
    std::vector<JoinPoint> joins;
    /// World boxes of the connectors reserved on the aggregate.
    std::vector<Box3> join_boxes;

    /// The union of the regions' bounds; the empty box without regions.
    Box3 bounding_box(const std::vector<Region>& all_regions) const;

    /// Whether the box around both aggregates is strictly smaller than
    /// `limit` in x, y and z.
    bool fits(const Aggregate& other, const Vector3& limit, const std::vector<Region>& all_regions) const;

    /// The first (region of this, region of other) pair joined by an
    /// interface that is not internal, regions in increasing order; (-1, -1)
    /// when there is none.
    std::pair<int, int> adjacent(const Aggregate& other, const std::vector<Region>& all_regions,
                                 const std::vector<Interface>& interfaces) const;

    /// `absorbing` takes this aggregate over: it gains the regions, which
    /// point at it from now on, and every interface inside it becomes
    /// internal. `absorbing` keeps its index, joins and boxes.
    void absorb(const std::shared_ptr<Aggregate>& absorbing, std::vector<Region>& all_regions,
                std::vector<Interface>& interfaces) const;
};

using AggregateList = std::vector<std::shared_ptr<Aggregate>>;

/// A group of neighbouring single-region aggregates joined to each other.
using Composite = std::set<int>;

/// What the join stages need to know about the connectors, made for each
/// object that is split and passed read-only.
struct JoineryContext
{
    std::shared_ptr<Random> random;
    Ref<const TriMesh> male_mesh;
    Ref<const TriMesh> female_mesh;
    /// The female connector grown by the minimum wall.
    Ref<const TriMesh> female_offset_mesh;
    int trials = 0;
    /// Half the diagonal of the male connector's box in x and y.
    double join_radius = 0;
    /// 3e-5 of the length of the bed size.
    double tolerance = 0;
    double edge_offset = 0;
    int n_joins = 0;
    /// The box of female_offset_mesh, in connector coordinates.
    Box3 female_box;
};

/// The context for splitting on a bed of `bed_size`: a generator seeded with
/// 1446, the three connector meshes shared, and the radius, tolerance and
/// box derived from them.
JoineryContext make_joinery_context(const Vector3& bed_size, const Ref<const TriMesh>& male_mesh,
                                    const Ref<const TriMesh>& female_mesh, const Ref<const TriMesh>& female_offset_mesh,
                                    int trials, double edge_offset, int n_joins);

/// The socket grown by `min_wall` (the level-set offset at resolution 100),
/// decimated as far as it keeps its normals within 1 degree and its shape
/// within 0.01: what a join's fit test places into the rest of the piece.
/// Shared: the same mesh and wall give the same socket again.
Ref<const TriMesh> grown_socket(const TriMesh& female_mesh, double min_wall);

/// One region per mesh, index for index (its volume and box taken from the
/// mesh), each owned by a new aggregate of that region alone; returns those
/// aggregates in region order.
AggregateList make_regions(const std::vector<Ref<TriMesh>>& region_meshes, std::vector<Region>& regions);

/// The box-fit test of splitting: whether the box around a and b is strictly
/// smaller than `size` in x, y and z (a tie on any axis does not fit).
bool split_box_fits(const Box3& a, const Box3& b, const Vector3& size);
/// The same for two pieces, each boxed in the frame (its points mapped by it).
bool split_box_fits(const TriMesh& a, const TriMesh& b, const Vector3& size, const Frame3& frame);

}  // namespace split

using split::Aggregate;
using split::split_box_fits;

}  // namespace quill
