#pragma once
// quill::Vector<T,d>: the fixed-size vector value of the fabrication libraries
// (doubles with 1 to 4 components, ints with 3). Arithmetic is plain and exact:
// no tolerances anywhere. The unit vector of the zero vector is the first axis.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <type_traits>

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

    friend Vector operator+(Vector a, const Vector& b) { return a += b; }
    friend Vector operator-(Vector a, const Vector& b) { return a -= b; }
    friend Vector operator*(Vector a, T s) { return a *= s; }
    friend Vector operator*(T s, Vector a) { return a *= s; }
    friend Vector operator/(Vector a, T s) { return a /= s; }
    Vector operator-() const
    {
        Vector r;
        for (int i = 0; i < d; ++i) r.m_c[i] = -m_c[i];
        return r;
    }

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
