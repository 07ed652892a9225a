#pragma once
// quill::Matrix: a small dense m x n matrix stored row by row, acting on column
// vectors (M * x); A * B applies B first.

#include "quill/Vector.h"

#include <algorithm>

namespace quill {

template <class T, int m, int n = m>
class Matrix
{
public:
    /// All zeros.
    Matrix() { std::fill(m_a, m_a + m * n, T(0)); }

    static Matrix identity()
    {
        static_assert(m == n, "only square matrices have an identity");
        Matrix r;
        for (int i = 0; i < m; ++i) r(i, i) = T(1);
        return r;
    }

    static constexpr int rows() { return m; }
    static constexpr int columns() { return n; }

    T& operator()(int i, int j) { return m_a[i * n + j]; }
    const T& operator()(int i, int j) const { return m_a[i * n + j]; }
    /// The entries in storage order: m00, m01, ..., m10, ...
    T* data() { return m_a; }
    const T* data() const { return m_a; }

    Vector<T, m> operator*(const Vector<T, n>& x) const
    {
        Vector<T, m> y(T(0));
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) y[i] += (*this)(i, j) * x[j];
        }
        return y;
    }

    template <int p>
    Matrix<T, m, p> operator*(const Matrix<T, n, p>& b) const
    {
        Matrix<T, m, p> c;
        for (int i = 0; i < m; ++i) {
            for (int k = 0; k < n; ++k) {
                for (int j = 0; j < p; ++j) c(i, j) += (*this)(i, k) * b(k, j);
            }
        }
        return c;
    }

    Matrix<T, n, m> transposed() const
    {
        Matrix<T, n, m> t;
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) t(j, i) = (*this)(i, j);
        }
        return t;
    }

    friend bool operator==(const Matrix& a, const Matrix& b) { return std::equal(a.m_a, a.m_a + m * n, b.m_a); }
    friend bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

private:
    T m_a[m * n];
};

}  // namespace quill
