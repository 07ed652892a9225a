/*
 * Holds disjoint sets as parent links in one hash map and ranks in another, where an element with
 * no parent entry is a root, so lookups walk up the links and then point the whole path at the
 * root.
 */
#include "fab/mesh/union_find.h"

namespace quillfab {

union_find_t::union_find_t() : m_parent(16), m_rank(16)
{
    m_parent.max_load_factor(1.0f);
    m_rank.max_load_factor(1.0f);
}

union_find_t::~union_find_t()
{
    m_rank.clear();
    m_parent.clear();
}

int union_find_t::find_root(int x) const
{
    for (auto it = m_parent.find(x); it != m_parent.end(); it = m_parent.find(x)) x = it->second;
    return x;
}

void union_find_t::compress(int a, int target)
{
    while (a != target) {
        auto it = m_parent.find(a);
        if (it == m_parent.end()) {
            m_parent.emplace(a, target);
            return;
        }
        const int parent = it->second;
        it->second = target;
        a = parent;
    }
}

int union_find_t::find(int x)
{
    const int root = find_root(x);
    compress(x, root);
    return root;
}

uint8_t& union_find_t::rank(int x)
{
    return m_rank[x];
}

int union_find_t::merge(int a, int b)
{
    const int ra = find_root(a);
    const int rb = find_root(b);
    const uint8_t rank_a = rank(ra);
    const uint8_t rank_b = rank(rb);
    const int root = rank_a >= rank_b ? ra : rb;
    // Compressing the losing side's path also gives its old root a parent entry, which is what
    // joins the sets; on the winning side it only shortens the path.
    compress(a, root);
    compress(b, root);
    if (rank_a == rank_b && ra != rb) ++rank(root);
    return root;
}

bool union_find_t::is_root(int x) const
{
    return m_parent.find(x) == m_parent.end();
}

}  // namespace quillfab
