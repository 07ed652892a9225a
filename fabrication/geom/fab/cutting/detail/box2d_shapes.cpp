#include "fab/cutting/detail/box2d_shapes.h"

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>

namespace quillfab {

std::vector<b2Vec2> to_b2_vertices(const polygon_t& ring)
{
    std::vector<b2Vec2> vertices;
    vertices.reserve(ring.size());
    for (const auto& p : ring) vertices.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]));
    return vertices;
}

bool box2d_accepts_polygon(const polygon_t& ring)
{
    if (ring.size() < 3 || ring.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    // Box2D's own welding, on its single-precision points.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> kept;
    for (const b2Vec2& v : to_b2_vertices(ring)) {
        bool unique = true;
        for (const b2Vec2& k : kept)
            if (b2DistanceSquared(v, k) < weld * weld) unique = false;
        if (unique) kept.push_back(v);
    }
    if (kept.size() < 3) return false;
    // Twice the area of the fan from the first kept point; a hull without
    // area fails Box2D's centroid computation.
    double doubled_area = 0;
    for (size_t i = 1; i + 1 < kept.size(); ++i) {
        const b2Vec2 e1 = kept[i] - kept[0], e2 = kept[i + 1] - kept[0];
        doubled_area += static_cast<double>(e1.x) * e2.y - static_cast<double>(e1.y) * e2.x;
    }
    return 0.5 * doubled_area > 4 * static_cast<double>(b2_epsilon);
}

}  // namespace quillfab
