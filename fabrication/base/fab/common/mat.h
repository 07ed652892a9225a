#pragma once
// quillfab::mat_t: the fixed-size matrix value of the fabrication libraries,
// R rows by C columns of T, stored row-major. Access and products are inline;
// the inverses of 2x2 and 3x3 double matrices are compiled into quillfab_base.

#include <algorithm>

namespace quillfab {

template <int R, int C, class T>
class mat_t
{
    static_assert(R >= 1 && C >= 1, "mat_t needs at least one row and column");

public:
    /// The zero matrix.
    mat_t() { std::fill(m_v, m_v + R * C, T()); }

    /// Values row by row; exactly R x C of them.
    template <class... A, class = std::enable_if_t<sizeof...(A) == R * C && (R * C > 1)>>
    mat_t(A... v) : m_v{static_cast<T>(v)...}
    {
    }

    static mat_t identity()
    {
        mat_t m;
        for (int i = 0; i < std::min(R, C); ++i)
            m(i, i) = T(1);
        return m;
    }

    T& operator()(int r, int c) { return m_v[r * C + c]; }
    const T& operator()(int r, int c) const { return m_v[r * C + c]; }

    /// The inverse; only 2x2 and 3x3 double matrices have one. An exactly
    /// singular matrix fails the precondition (quill::debug::assertion_error).
    mat_t inv() const;

    friend bool operator==(const mat_t& a, const mat_t& b)
    {
        return std::equal(a.m_v, a.m_v + R * C, b.m_v);
    }
    friend bool operator!=(const mat_t& a, const mat_t& b) { return !(a == b); }

private:
    T m_v[R * C];
};

template <int R, int K, int C, class T>
mat_t<R, C, T> operator*(const mat_t<R, K, T>& a, const mat_t<K, C, T>& b)
{
    mat_t<R, C, T> m;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            T s = T();
            for (int k = 0; k < K; ++k)
                s += a(i, k) * b(k, j);
            m(i, j) = s;
        }
    return m;
}

template <>
mat_t<2, 2, double> mat_t<2, 2, double>::inv() const;
template <>
mat_t<3, 3, double> mat_t<3, 3, double>::inv() const;

}  // namespace quillfab
