/*
 * Builds fresh plates on every call from axis-aligned slabs, each given by id, low corner, high
 * corner and normal axis. Slabs that meet run into one another instead of stopping face to face,
 * because plates that merely touch form no join.
 */
#include "PlateJoineryTestUtil.h"

#include "PlateTestUtil.h"

namespace platetest {

std::vector<boost::shared_ptr<quillfab::plate_t>> l_pair()
{
    return {slab_plate(0, Vec3(0, 0, 0), Vec3(0.5, 5, 5), 0), slab_plate(1, Vec3(0, 0, 0), Vec3(5, 0.5, 5), 1)};
}

std::vector<boost::shared_ptr<quillfab::plate_t>> wall_floor_sides()
{
    return {slab_plate(0, Vec3(0, 0, 0), Vec3(10, 5, 0.5), 2), slab_plate(1, Vec3(0, 0, 0), Vec3(10, 0.5, 5), 1),
            slab_plate(2, Vec3(0, 0, 0), Vec3(0.5, 5, 5), 0), slab_plate(3, Vec3(9.5, 0, 0), Vec3(10, 5, 5), 0)};
}

std::vector<boost::shared_ptr<quillfab::plate_t>> egg_crate()
{
    return {slab_plate(0, Vec3(2, 0, 0), Vec3(2.5, 5, 5), 0), slab_plate(1, Vec3(0, 2, 0), Vec3(5, 2.5, 5), 1)};
}

std::vector<boost::shared_ptr<quillfab::plate_t>> egg_crate_on_floor()
{
    auto plates = egg_crate();
    // Overlaps the lowest 0.5 of both uprights, so all three plates share the block x, y in [2,
    // 2.5], z in [0, 0.5].
    plates.push_back(slab_plate(2, Vec3(0, 0, 0), Vec3(5, 5, 0.5), 2));
    return plates;
}

std::vector<boost::shared_ptr<quillfab::plate_t>> three_way_cross()
{
    return {slab_plate(0, Vec3(2, 0, 0), Vec3(2.5, 5, 5), 0), slab_plate(1, Vec3(0, 2, 0), Vec3(5, 2.5, 5), 1),
            slab_plate(2, Vec3(0, 0, 2), Vec3(5, 5, 2.5), 2)};
}

std::vector<boost::shared_ptr<quillfab::plate_t>> open_box()
{
    // The golden page and its hand-worked positions depend on these sizes.
    return {slab_plate(0, Vec3(0, 0, 0), Vec3(6, 4, 0.5), 2), slab_plate(1, Vec3(0, 0, 0), Vec3(6, 0.5, 3), 1),
            slab_plate(2, Vec3(0, 3.5, 0), Vec3(6, 4, 3), 1), slab_plate(3, Vec3(0, 0, 0), Vec3(0.5, 4, 3), 0),
            slab_plate(4, Vec3(5.5, 0, 0), Vec3(6, 4, 3), 0)};
}

}  // namespace platetest
