/*
 * Finds removal steps by asking, for each candidate direction, which solids of a group can leave
 * without being stopped by the rest. Contacts are turned once into a table of blocked directions,
 * and a stack of groups is then worked off from the top. Each pass picks the best removable set,
 * records it as a step and takes it out of its group; a set of several solids goes on the stack to
 * be split next. The stack ends up empty because a pass either drops a group or shrinks it, and a
 * pushed set is smaller than the group it came from.
 */
#include "fab/plate/disassembly.h"

#include <algorithm>
#include <set>

#include "fab/basics/graph.h"
#include "fab/plate/plate.h"
#include "fab/plate/polymesh.h"

namespace quillfab {
namespace plate_joinery {

namespace {

using vec3 = quill::Vector<double, 3>;

struct candidate_t
{
    std::vector<int> solids;  ///< indices into the meshes, ascending by id
    int direction = 0;
    bool clear = true;
    double score = 0;
};

/// Whether b is a better removal than a (the one found first).
bool better(const candidate_t& b, const candidate_t& a, const std::vector<int>& ids)
{
    // Fewer solids win, then a clear path, then the score. Scores within 0.001 count as equal,
    // such as 0.7071 and 0.7075, so rounding noise leaves the choice to the lowest id and then the
    // direction index.
    if (b.solids.size() != a.solids.size()) return b.solids.size() < a.solids.size();
    if (b.clear != a.clear) return b.clear;
    if (b.score > a.score + 0.001) return true;
    if (b.score < a.score - 0.001) return false;
    if (ids[b.solids[0]] != ids[a.solids[0]]) return ids[b.solids[0]] < ids[a.solids[0]];
    return b.direction < a.direction;
}

}  // namespace

disassembly_order_t disassemble(const std::vector<boost::shared_ptr<polymesh_t>>& meshes)
{
    const int count = static_cast<int>(meshes.size());
    std::vector<double> volume(count);
    std::vector<vec3> centroid(count);
    std::vector<int> ids(count);
    box_t<3> box;
    for (int i = 0; i < count; ++i) {
        volume[i] = meshes[i]->volume();
        centroid[i] = meshes[i]->centroid();
        ids[i] = meshes[i]->id;
        box = box.merge(meshes[i]->box());
    }
    double size = 0;
    for (int k = 0; k < 3; ++k) size = std::max(size, box.max[k] - box.min[k]);
    const auto weighted_centroid = [&](const std::vector<int>& solids) {
        vec3 sum(0, 0, 0);
        double total = 0;
        for (int i : solids) {
            sum += centroid[i] * volume[i];
            total += volume[i];
        }
        // Solids without volume give the origin instead of a division by zero.
        return total == 0 ? vec3(0, 0, 0) : sum / total;
    };
    std::vector<int> all(count);
    for (int i = 0; i < count; ++i) all[i] = i;
    // Taken over all solids and kept fixed, so scores in later groups still refer to the centre of
    // the whole construction.
    const vec3 cg = weighted_centroid(all);

    std::vector<vec3> directions;
    for (const auto& mesh : meshes)
        for (const pm_face_t* face : mesh->faces) {
            // Only directions opposite to some face normal are tried; nearly equal ones are merged
            // so that each gets a single index.
            const vec3 d = -face->plane.n;
            bool known = false;
            for (const vec3& e : directions) known = known || (e - d).squared_length() < 1e-8;
            if (!known) directions.push_back(d);
        }
    // Sorting makes the indices follow the coordinates rather than the order of the meshes. It
    // must come before blocked is filled, which stores these indices.
    std::sort(directions.begin(), directions.end(), [](const vec3& a, const vec3& b) {
        return std::lexicographical_compare(a.data(), a.data() + 3, b.data(), b.data() + 3);
    });
    const int n_dir = static_cast<int>(directions.size());

    // blocked[a][b]: the directions in which b stops a from moving.
    std::vector<std::vector<std::set<int>>> blocked(count, std::vector<std::set<int>>(count));
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            for (const auto& pair : meshes[a]->contacts(*meshes[b], 0.001))
                for (int k = 0; k < n_dir; ++k) {
                    // A solid is stopped when its touching face looks along the motion. With a
                    // face normal of (0,0,1), moving along (0,0,1) gives 1 and is blocked, while
                    // sliding along (1,0,0) gives 0 and stays free.
                    if (pair.first->plane.n.dot(directions[k]) > 0.001) blocked[a][b].insert(k);
                    if (pair.second->plane.n.dot(directions[k]) > 0.001) blocked[b][a].insert(k);
                }

    disassembly_order_t steps;
    std::vector<std::vector<int>> stack{all};
    while (!stack.empty()) {
        std::vector<int>& group = stack.back();
        if (group.empty()) {
            stack.pop_back();
            continue;
        }
        const int g = static_cast<int>(group.size());
        std::vector<candidate_t> candidates;
        for (int k = 0; k < n_dir; ++k) {
            // An edge from i to j means j is in the way of i, so a sink component has no blocker
            // outside itself within the group. Graph nodes are positions in group, not mesh
            // indices.
            graph_t graph(g);
            for (int i = 0; i < g; ++i)
                for (int j = 0; j < g; ++j)
                    if (i != j && blocked[group[i]][group[j]].count(k)) graph[i].push_back(j);
            for (const auto& component : sink_components(graph)) {
                // Taking off a whole group of two or more would push the same group again without
                // end. A lone solid passes, which gives the last one its own step.
                if (static_cast<int>(component.size()) == g && g >= 2) continue;
                candidate_t c;
                for (int i : component) c.solids.push_back(group[i]);
                std::sort(c.solids.begin(), c.solids.end(), [&](int a, int b) { return ids[a] < ids[b]; });
                c.direction = k;
                const vec3& dir = directions[k];
                // Favours moving away from the centre: a set lying straight out from cg along a
                // unit direction scores 1, one on the opposite side -1.
                c.score = (weighted_centroid(c.solids) - cg).unit_vector().dot(dir);
                // The path is not clear if a solid that stays behind has its centroid further
                // along dir than the rearmost one removed, with a margin of 0.1 for a construction
                // of size 100.
                double lowest = 1e20;
                for (int i : c.solids) lowest = std::min(lowest, centroid[i].dot(dir));
                for (int i : group)
                    if (std::find(c.solids.begin(), c.solids.end(), i) == c.solids.end() &&
                        centroid[i].dot(dir) > lowest + 0.001 * size)
                        c.clear = false;
                candidates.push_back(std::move(c));
            }
        }
        // The group is locked in each direction, so its solids get no further steps.
        if (candidates.empty()) {
            stack.pop_back();
            continue;
        }
        std::size_t best = 0;
        for (std::size_t i = 1; i < candidates.size(); ++i)
            if (better(candidates[i], candidates[best], ids)) best = i;
        const candidate_t chosen = candidates[best];
        std::vector<int> step_ids;
        for (int i : chosen.solids) step_ids.push_back(ids[i]);
        steps.emplace_back(step_ids, directions[chosen.direction]);
        // This must precede the push below, which may move the stack's storage and leave group
        // dangling.
        group.erase(std::remove_if(group.begin(), group.end(),
                                   [&](int i) {
                                       return std::find(chosen.solids.begin(), chosen.solids.end(), i) !=
                                              chosen.solids.end();
                                   }),
                    group.end());
        // The set goes on top and is split before the remainder: {0,1,2,3} losing {2,3} leaves
        // {0,1} underneath, waiting.
        if (chosen.solids.size() > 1) stack.push_back(chosen.solids);
    }
    return steps;
}

disassembly_order_t disassemble(const std::vector<boost::shared_ptr<plate_t>>& plates)
{
    std::vector<boost::shared_ptr<polymesh_t>> meshes;
    for (const auto& plate : plates) meshes.push_back(plate->mesh());
    return disassemble(meshes);
}

// A plate that leaves in a group counts when a later step takes it alone: {2,3}, {2}, {3} gives 2.
int freed(const disassembly_order_t& steps)
{
    int n = 0;
    for (const auto& step : steps) n += step.first.size() == 1;
    return n;
}

}  // namespace plate_joinery
}  // namespace quillfab
