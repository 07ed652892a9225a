#pragma once
// quill::Vector<T,d>: the fixed-size vector value of the fabrication libraries
// (doubles with 1 to 4 components, ints with 3). Arithmetic is plain and exact:
// no tolerances anywhere. The unit vector of the zero vector is the first axis.

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <type_traits>
#include <utility>

namespace quill {

template <class T, int d>
class Vector
{
    static_assert(d >= 1 && d <= 4, "quill::Vector has 1 to 4 components");

public:
    using value_type = T;
    static constexpr int size_ = d;

    /// The zero vector.
    Vector() = default;

    /// All components equal to s.
    explicit Vector(T s) { std::fill(m_c, m_c + d, s); }

    /// Components in order (x, y, ...); exactly d values.
    template <class... A, class = std::enable_if_t<sizeof...(A) == d && (d > 1)>>
    Vector(A... c) : m_c{static_cast<T>(c)...}
    {
    }

    static constexpr int size() { return d; }

    T& operator[](int i) { return m_c[i]; }
    const T& operator[](int i) const { return m_c[i]; }
    T* data() { return m_c; }
    const T* data() const { return m_c; }

    T x() const { return m_c[0]; }
    T y() const { static_assert(d >= 2, "no y component"); return m_c[1]; }
    T z() const { static_assert(d >= 3, "no z component"); return m_c[2]; }
    T w() const { static_assert(d >= 4, "no w component"); return m_c[3]; }

    Vector& operator+=(const Vector& o) { for (int i = 0; i < d; ++i) m_c[i] += o.m_c[i]; return *this; }
    Vector& operator-=(const Vector& o) { for (int i = 0; i < d; ++i) m_c[i] -= o.m_c[i]; return *this; }
    Vector& operator*=(T s) { for (int i = 0; i < d; ++i) m_c[i] *= s; return *this; }
    Vector& operator/=(T s) { for (int i = 0; i < d; ++i) m_c[i] /= s; return *this; }

    // The results are built in place from their components, inlined even in
    // the sanitized tree: there a vector copied into a result is a checked
    // call, and the sanitizers' checks make these too large for its
    // optimiser to inline; they run in the innermost loops of the
    // rasterizers and mesh queries.
    __attribute__((always_inline)) friend Vector operator+(const Vector& a, const Vector& b) { return plus(a, b, Indices()); }
    __attribute__((always_inline)) friend Vector operator-(const Vector& a, const Vector& b) { return minus(a, b, Indices()); }
    __attribute__((always_inline)) friend Vector operator*(const Vector& a, T s) { return times(a, s, Indices()); }
    __attribute__((always_inline)) friend Vector operator*(T s, const Vector& a) { return times(a, s, Indices()); }
    __attribute__((always_inline)) friend Vector operator/(const Vector& a, T s) { return divided(a, s, Indices()); }
    __attribute__((always_inline)) Vector operator-() const { return negated(*this, Indices()); }

    /// Component-wise equality (a NaN component is unequal to everything).
    friend bool operator==(const Vector& a, const Vector& b)
    {
        for (int i = 0; i < d; ++i)
            if (!(a.m_c[i] == b.m_c[i])) return false;
        return true;
    }
    friend bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }

    T dot(const Vector& o) const
    {
        T s = T();
        for (int i = 0; i < d; ++i) s += m_c[i] * o.m_c[i];
        return s;
    }

    Vector cross(const Vector& o) const
    {
        static_assert(d == 3, "the cross product is defined for 3-D vectors");
        return Vector(m_c[1] * o.m_c[2] - m_c[2] * o.m_c[1], m_c[2] * o.m_c[0] - m_c[0] * o.m_c[2],
                      m_c[0] * o.m_c[1] - m_c[1] * o.m_c[0]);
    }

    T squared_length() const { return dot(*this); }

    /// Euclidean length, sqrt of the dot product with itself.
    auto length() const { return std::sqrt(squared_length()); }

    /// The vector divided by its length; the zero vector gives (1, 0, ...).
    /// Vectors whose squared length under- or overflows are scaled first, so a
    /// tiny or huge non-zero vector still keeps its direction.
    Vector unit_vector() const
    {
        static_assert(std::is_floating_point<T>::value, "unit_vector needs floating-point components");
        T len = length();
        if (len > 0 && std::isfinite(len)) return *this / len;
        if (std::isnan(len)) return *this / len;  // a NaN component has no direction
        // len is 0 (the zero vector, or underflow) or infinite (overflow, or an
        // infinite component).
        T largest = 0;
        for (int i = 0; i < d; ++i) largest = std::max(largest, std::fabs(m_c[i]));
        if (largest == 0) {
            Vector axis;
            axis.m_c[0] = 1;
            return axis;
        }
        if (std::isinf(largest)) return *this / len;
        Vector scaled = *this / largest;
        return scaled / scaled.length();
    }

private:
    using Indices = std::make_index_sequence<static_cast<std::size_t>(d)>;
    struct Each
    {
    };
    template <class... A>
    __attribute__((always_inline)) Vector(Each, A... c) : m_c{c...}
    {
    }
    template <std::size_t... I>
    __attribute__((always_inline)) static Vector plus(const Vector& a, const Vector& b, std::index_sequence<I...>)
    {
        return Vector(Each(), (a.m_c[I] + b.m_c[I])...);
    }
    template <std::size_t... I>
    __attribute__((always_inline)) static Vector minus(const Vector& a, const Vector& b, std::index_sequence<I...>)
    {
        return Vector(Each(), (a.m_c[I] - b.m_c[I])...);
    }
    template <std::size_t... I>
    __attribute__((always_inline)) static Vector times(const Vector& a, T s, std::index_sequence<I...>)
    {
        return Vector(Each(), (a.m_c[I] * s)...);
    }
    template <std::size_t... I>
    __attribute__((always_inline)) static Vector divided(const Vector& a, T s, std::index_sequence<I...>)
    {
        return Vector(Each(), (a.m_c[I] / s)...);
    }
    template <std::size_t... I>
    __attribute__((always_inline)) static Vector negated(const Vector& a, std::index_sequence<I...>)
    {
        return Vector(Each(), (-a.m_c[I])...);
    }

    T m_c[d] = {};
};

/// Written as "[", the components separated by ",", "]".
template <class T, int d>
std::ostream& operator<<(std::ostream& os, const Vector<T, d>& v)
{
    os << '[';
    for (int i = 0; i < d; ++i) {
        if (i) os << ',';
        os << v[i];
    }
    return os << ']';
}

}  // namespace quill
