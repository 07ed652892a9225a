#pragma once
// quillfab::union_find_t: disjoint sets of integer elements that need not be
// known in advance; an element never linked is a set of its own.

#include <boost/unordered_map.hpp>

#include <cstdint>

namespace quillfab {

class union_find_t
{
public:
    union_find_t();
    ~union_find_t();

    /// The root of x's set, following parent links; changes nothing.
    int find_root(int x) const;
    /// Points every element on the path from a up to its old root at target,
    /// and links the old root under target unless it is target.
    void compress(int a, int target);
    /// The root of x's set, with the path from x compressed onto it.
    int find(int x);
    /// Joins the sets of a and b under the root of higher rank (a's root on a
    /// tie) and returns that root.
    int merge(int a, int b);
    /// Whether x has no parent.
    bool is_root(int x) const;

private:
    uint8_t& rank(int x);

    boost::unordered_map<int, int> m_parent;   ///< an element without an entry is a root
    boost::unordered_map<int, uint8_t> m_rank;  ///< created with 0 when first read
};

}  // namespace quillfab
