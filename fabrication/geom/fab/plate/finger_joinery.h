#pragma once
// quillfab::plate_joinery::finger_joinery_t: box joints. Along every join the
// length is divided into fingers owned alternately by the two plates, and
// each finger is cut out of the plate that does not own it. A cross join is
// halved: two fingers, each plate slotted from the side on which it stops.
// Every corner where three plates meet is given to one plate, so the fingers
// next to it agree on every join that ends there.

#include <boost/shared_ptr.hpp>

#include <random>
#include <unordered_map>

#include "fab/plate/flat_joinery.h"

namespace quillfab {

struct plate_corner_t;

namespace plate_joinery {

class finger_joinery_t : public flat_joinery_t
{
public:
    /// Splits the set's joins at their middle corners and gives every corner
    /// an owner: the notch-start plate of a cross join through it, else its
    /// first plate. Throws "finger_joinery_t: multiple x joins incident on a
    /// corner".
    explicit finger_joinery_t(boost::shared_ptr<plate_set_t> set);
    ~finger_joinery_t() override;

    /// A nonzero seed makes every join start with a random plate drawn from
    /// the generator seeded with it; 0 keeps the fixed start.
    void set_seed(int seed);

    bool supports(const plate_join_ptr& join) const override;
    void subtract(const plate_join_ptr& join, removal_map_t& removals) override;

    /// Fingers per join; 0 derives the count from finger_width.
    int finger_count = 3;
    double finger_width = 0;
    std::unordered_map<const plate_corner_t*, plate_ptr> corner_owner;
    bool randomize = false;
    std::mt19937 rng;
};

}  // namespace plate_joinery
}  // namespace quillfab
