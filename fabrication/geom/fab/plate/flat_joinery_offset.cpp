// flat_joinery_t::offset: moves the plates' side faces for the fit. Every
// plate becomes a prism, touching faces of different prisms are paired, each
// pair is classified by ray probes as interlocking (a finger in a slot, with
// the plate on both sides) or not, and an integer factor per face is
// propagated so that interlocking pairs overlap by fit_overlap in total and
// other pairs move together. Pairs of prisms are visited in plate order, so
// the result does not depend on where the objects lie in memory.

#include "fab/plate/flat_joinery.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "fab/basics/abb_tree.h"
#include "fab/basics/bounding_box.h"
#include "fab/plate/polymesh.h"
#include "fab/polygon/boolean.h"

namespace quillfab {
namespace plate_joinery {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;
using tree_t = abb_tree_t<3, 2>;

/// Conditions that plate data can break are runtime errors, so that a host
/// recovers from them.
void require(bool condition, const char* text)
{
    if (!condition) throw std::runtime_error(std::string("flat_joinery_t::offset: failed ") + text);
}

/// Uniform draws in [a, b) from the next 32-bit outputs of the generator.
double uniform(std::mt19937& rng, double a, double b)
{
    for (;;) {
        const double r = a + (b - a) * (static_cast<double>(rng()) / 4294967296.0);
        if (r < b) return r;
    }
}

std::string region_text(const polygon_set_t& region)
{
    std::ostringstream os;
    os << '[';
    for (std::size_t i = 0; i < region.size(); ++i) {
        if (i) os << ',';
        os << '[';
        for (std::size_t j = 0; j < region[i].size(); ++j) os << (j ? "," : "") << region[i][j];
        os << ']';
    }
    os << ']';
    return os.str();
}

bool box_holds(const box_t<2>& box, const vec2& p)
{
    return box.min[0] <= p[0] && p[0] <= box.max[0] && box.min[1] <= p[1] && p[1] <= box.max[1];
}

using contact_t = std::pair<pm_face_t*, pm_face_t*>;

/// Every plate as a prism: its mesh, a ray tree over it, and for each face
/// its frame and prism; the side faces (those along their plate) apart.
struct prisms_t
{
    std::vector<boost::shared_ptr<polymesh_t>> meshes;
    std::vector<std::unique_ptr<tree_t>> trees;
    std::unordered_set<const pm_face_t*> side_faces;
    std::unordered_map<const pm_face_t*, pm_frame_t> frames;
    std::unordered_map<const pm_face_t*, int> face_mesh;
};

prisms_t plate_prisms(const std::vector<plate_ptr>& plates)
{
    prisms_t prisms;
    for (std::size_t k = 0; k < plates.size(); ++k) {
        const auto mesh = plates[k]->mesh();
        prisms.meshes.push_back(mesh);
        prisms.trees.emplace_back(new tree_t(mesh->triangulate(false)));
        const vec3& normal = plates[k]->plane.n;
        for (const pm_face_t* f : mesh->faces) {
            const double c = std::abs(f->plane.n.dot(normal));
            const bool side = c < 0.001;
            require(side || c > 0.999, "d < 1e-3 || d > 1-1e-3 (a face neither along nor across its plate)");
            if (side) prisms.side_faces.insert(f);
            const vec3 u = side ? normal : perpendicular(f->plane.n).unit_vector();
            prisms.frames[f] = pm_frame_t{u.cross(f->plane.n), u};
            prisms.face_mesh[f] = static_cast<int>(k);
        }
    }
    return prisms;
}

/// The rectangles in which the two faces of a contact touch, in the frame
/// of its side face (of the first face when both are side faces). A touch
/// that is not a rectangle is an error.
std::vector<box_t<2>> contact_boxes(const prisms_t& prisms, const contact_t& contact, const pm_frame_t& frame,
                                    bool a_frames)
{
    const pm_face_t* fa = contact.first;
    const pm_face_t* fb = contact.second;
    const polymesh_t& ma = *prisms.meshes[prisms.face_mesh.at(fa)];
    const polymesh_t& mb = *prisms.meshes[prisms.face_mesh.at(fb)];
    const polygon_set_t ra = ma.faces_to_polygons(fa, frame, !a_frames);
    const polygon_set_t rb = mb.faces_to_polygons(fb, frame, a_frames);
    const polygon_set_t region = polygon_intersection(ra, rb);
    std::vector<box_t<2>> boxes;
    for (const auto& ring : region) {
        const double area = signed_poly_area(ring);
        if (area < 0) continue;
        const box_t<2> box = bounding_box(ring);
        double box_area = 0;
        if (box.min[0] <= box.max[0] && box.min[1] <= box.max[1])
            box_area = (box.max[0] - box.min[0]) * (box.max[1] - box.min[1]);
        if (std::abs(box_area - area) > 0.01 * box_area)
            throw std::runtime_error("flat_joinery_t::offset: intersection region is not a box\n  region = " +
                                     region_text(region));
        require(box_area > 0, "box_area > 0");
        boxes.push_back(box);
    }
    return boxes;
}

/// Whether the contact interlocks: a probe at one of nine points of a touch
/// rectangle (jittered by up to eps), sent out along either face's normal
/// from eps off the contact, first meets its own face's plate exactly where
/// it meets the other plate, so that plate lies on both sides.
bool contact_interlocks(const prisms_t& prisms, const contact_t& contact, double eps, double reach,
                        std::mt19937& rng)
{
    const pm_face_t* fa = contact.first;
    const pm_face_t* fb = contact.second;
    const bool a_frames = prisms.side_faces.count(fa) > 0;
    const pm_frame_t& frame = prisms.frames.at(a_frames ? fa : fb);
    const std::vector<box_t<2>> boxes = contact_boxes(prisms, contact, frame, a_frames);

    const vec3 base = fa->plane.n * fa->plane.x0.dot(fa->plane.n);
    const int mesh_of[2] = {prisms.face_mesh.at(fa), prisms.face_mesh.at(fb)};
    const vec3 normal_of[2] = {fa->plane.n, fb->plane.n};
    bool goal = false;
    for (std::size_t bi = 0; bi < boxes.size() && !goal; ++bi) {
        const box_t<2>& box = boxes[bi];
        vec2 lo = box.min + vec2(2 * eps, 2 * eps);
        vec2 hi = box.max - vec2(2 * eps, 2 * eps);
        vec2 size;
        bool sliver[2];
        for (int c = 0; c < 2; ++c) {
            // A contact narrower than the probe margins is probed along
            // its middle line rather than off its edge.
            sliver[c] = lo[c] > hi[c];
            if (sliver[c]) lo[c] = hi[c] = (box.min[c] + box.max[c]) * 0.5;
            size[c] = hi[c] - lo[c];
        }
        for (int gx = 0; gx < 3 && !goal; ++gx)
            for (int gy = 0; gy < 3 && !goal; ++gy) {
                vec2 p(lo[0] + size[0] * 0.5 * gx, lo[1] + size[1] * 0.5 * gy);
                const double jx = uniform(rng, -eps, eps);
                const double jy = uniform(rng, -eps, eps);
                if (!sliver[0]) p[0] += jx;
                if (!sliver[1]) p[1] += jy;
                require(box_holds(box, p), "box.contains(v) (a probe outside its contact)");
                const vec3 P = frame.u * p[0] + frame.v * p[1] + base;
                for (int s = 0; s < 2 && !goal; ++s) {
                    const int o = 1 - s;
                    const vec3 origin = P + normal_of[s] * eps;
                    const vec3 end = P + normal_of[s] * reach;
                    tree_t::result_type hit_s, hit_o;
                    prisms.trees[mesh_of[s]]->first_ray_intersection(origin, end, hit_s);
                    if (!hit_s.leaf) continue;
                    prisms.trees[mesh_of[o]]->first_ray_intersection(origin, end, hit_o);
                    require(hit_o.leaf != nullptr, "ray_in.leaf (a probe not inside the touching plate)");
                    if ((hit_o.point - hit_s.point).squared_length() <= eps * eps) goal = true;
                }
            }
    }
    return goal;
}

/// The integer move of each face, in halves of the fit: faces across their
/// plates stay (0); from there each contact passes the sum its pair must
/// make (2 for an interlocking one, else 0) to a face without a move, a
/// non-interlocking contact of two unmoved faces keeps both, and an
/// interlocking contact left over moves both faces by 1. No consistent set
/// of moves is an error. Takes the contacts and their goals apart.
std::unordered_map<const pm_face_t*, int> face_factors(const prisms_t& prisms, std::vector<contact_t>& contacts,
                                                       std::vector<char>& goals)
{
    std::unordered_map<const pm_face_t*, int> factors;
    for (const auto& mesh : prisms.meshes)
        for (const pm_face_t* f : mesh->faces)
            if (!prisms.side_faces.count(f)) factors[f] = 0;

    for (bool changed = true; changed;) {
        changed = false;
        for (int i = static_cast<int>(contacts.size()) - 1; i >= 0; --i) {
            const pm_face_t* faces[2] = {contacts[i].first, contacts[i].second};
            const int target = 2 * goals[i];
            bool drop = false;
            for (int j = 0; j < 2 && !drop; ++j) {
                const int k = 1 - j;
                const auto fj = factors.find(faces[j]);
                if (fj == factors.end()) continue;
                const auto fk = factors.find(faces[k]);
                if (fk == factors.end()) {
                    factors[faces[k]] = target - fj->second;
                    drop = true;
                } else if (fj->second + fk->second != target) {
                    throw std::runtime_error(
                        "flat_joinery_t::offset: unable to find globally consistent set of offsets to get desired "
                        "overlap");
                }
            }
            if (!drop && !goals[i]) {
                factors[faces[0]] = 0;
                factors[faces[1]] = 0;
                drop = true;
            }
            // An interlocking contact whose faces both got their moves from
            // other contacts, consistently, is settled as well.
            if (!drop && factors.count(faces[0]) && factors.count(faces[1])) drop = true;
            if (!drop) continue;
            changed = true;
            contacts[i] = contacts.back();
            contacts.pop_back();
            goals[i] = goals.back();
            goals.pop_back();
        }
    }
    for (int i = static_cast<int>(contacts.size()) - 1; i >= 0; --i) {
        require(goals[i], "goals[i]");
        require(!factors.count(contacts[i].first) && !factors.count(contacts[i].second),
                "!factors.count(contacts[i][j])");
        factors[contacts[i].first] = 1;
        factors[contacts[i].second] = 1;
    }
    return factors;
}

/// Each plate's contour read back from the top face of its moved prism.
std::vector<polygon_set_t> moved_contours(const std::vector<plate_ptr>& plates, prisms_t& prisms)
{
    std::vector<polygon_set_t> contours;
    for (std::size_t k = 0; k < plates.size(); ++k) {
        polymesh_t& mesh = *prisms.meshes[k];
        mesh.points.clear();
        const pm_face_t* top = nullptr;
        for (const pm_face_t* f : mesh.faces)
            if (f->plane.n.dot(plates[k]->plane.n) > 0.9) {
                top = f;
                break;
            }
        require(top != nullptr, "face (a plate without a top face)");
        contours.push_back(mesh.faces_to_polygons(top, pm_frame_t{plates[k]->axes.u(), plates[k]->axes.v()}, false));
    }
    return contours;
}

}  // namespace

void flat_joinery_t::offset(double fit_overlap, double free_face_offset)
{
    const auto& plates = set->plates;
    double eps = 1e10;
    box_t<3> all;
    for (const auto& plate : plates) {
        eps = std::min(eps, 0.01 * plate->height);
        all = all.merge(plate->box());
    }
    double reach = 0;
    for (int k = 0; k < 3; ++k) reach = std::max(reach, all.max[k] > all.min[k] ? all.max[k] - all.min[k] : 0.0);
    reach *= 2;

    prisms_t prisms = plate_prisms(plates);
    std::vector<contact_t> contacts;
    for (std::size_t a = 0; a < prisms.meshes.size(); ++a)
        for (std::size_t b = a + 1; b < prisms.meshes.size(); ++b)
            for (const auto& pair : prisms.meshes[a]->contacts(*prisms.meshes[b], 0.001)) contacts.push_back(pair);
    std::unordered_set<const pm_face_t*> free_faces = prisms.side_faces;
    for (const auto& c : contacts) {
        free_faces.erase(c.first);
        free_faces.erase(c.second);
    }

    std::mt19937 rng(4719);
    std::vector<char> goals;
    for (const auto& contact : contacts) goals.push_back(contact_interlocks(prisms, contact, eps, reach, rng));
    const std::unordered_map<const pm_face_t*, int> factors = face_factors(prisms, contacts, goals);

    for (const auto& entry : factors) {
        pm_face_t* face = const_cast<pm_face_t*>(entry.first);
        face->plane.x0 += face->plane.n * (entry.second * 0.5 * fit_overlap);
    }
    for (const pm_face_t* f : free_faces) {
        pm_face_t* face = const_cast<pm_face_t*>(f);
        face->plane.x0 += face->plane.n * free_face_offset;
    }

    // Every contour is read back before any plate takes its new one, so a
    // failure leaves all plates as they were.
    std::vector<polygon_set_t> contours = moved_contours(plates, prisms);
    for (std::size_t k = 0; k < plates.size(); ++k) plates[k]->polygons = std::move(contours[k]);
}

}  // namespace plate_joinery
}  // namespace quillfab
