#pragma once
// quill::Random: a seeded generator of random bits that gives the same
// sequence for a seed on every platform and run (xoshiro256**, its state
// filled from the seed by splitmix64).

#include <cstdint>
#include <type_traits>

namespace quill {

class Random
{
public:
    explicit Random(uint64_t seed);

    /// The next random bits as an unsigned integer of type T (8 to 64 bits);
    /// a T of fewer than 64 bits takes the high bits of one draw.
    template <class T>
    T bits()
    {
        static_assert(std::is_unsigned<T>::value && sizeof(T) <= 8, "bits of an unsigned integer type");
        return static_cast<T>(next() >> (64 - 8 * sizeof(T)));
    }

    /// Uniform in [a, b]: a + (b - a) * 2^-64 * (64 random bits).
    double uniform(double a, double b);

private:
    uint64_t next();

    uint64_t m_state[4];
};

}  // namespace quill
