#pragma once
// quillfab::small_id_set: a set of 32-bit ids for the per-vertex incidence
// lists of the non-manifold mesh store. Most vertices have a handful of faces
// and edges, so the ids sit in a plain vector searched linearly; a set that
// grows beyond 32 ids also gets a hash index (id to position), so a vertex
// with very many faces does not make every lookup slow. Erasing moves the
// last id into the gap: the iteration order is that of insertion only until
// the first erase.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quillfab {

class small_id_set
{
public:
    using const_iterator = std::vector<int32_t>::const_iterator;

    small_id_set() = default;
    small_id_set(const small_id_set& o) : m_items(o.m_items)
    {
        if (o.m_index) m_index = std::make_unique<index_type>(*o.m_index);
    }
    small_id_set(small_id_set&&) noexcept = default;
    small_id_set& operator=(const small_id_set& o)
    {
        if (this != &o) *this = small_id_set(o);
        return *this;
    }
    small_id_set& operator=(small_id_set&&) noexcept = default;

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    size_t count(int32_t id) const
    {
        if (m_index) return m_index->count(id);
        return std::find(m_items.begin(), m_items.end(), id) != m_items.end() ? 1 : 0;
    }

    /// Adds id; false when it was there already.
    bool insert(int32_t id)
    {
        if (count(id)) return false;
        if (m_index) (*m_index)[id] = uint32_t(m_items.size());
        m_items.push_back(id);
        if (!m_index && m_items.size() > index_threshold) {
            m_index = std::make_unique<index_type>();
            m_index->reserve(2 * m_items.size());
            for (size_t i = 0; i < m_items.size(); ++i) (*m_index)[m_items[i]] = uint32_t(i);
        }
        return true;
    }

    /// Removes id; false when it was not there.
    bool erase(int32_t id)
    {
        size_t i;
        if (m_index) {
            auto it = m_index->find(id);
            if (it == m_index->end()) return false;
            i = it->second;
            m_index->erase(it);
        } else {
            auto it = std::find(m_items.begin(), m_items.end(), id);
            if (it == m_items.end()) return false;
            i = size_t(it - m_items.begin());
        }
        if (i + 1 != m_items.size()) {
            m_items[i] = m_items.back();
            if (m_index) (*m_index)[m_items[i]] = uint32_t(i);
        }
        m_items.pop_back();
        return true;
    }

private:
    using index_type = std::unordered_map<int32_t, uint32_t>;
    static constexpr size_t index_threshold = 32;

    std::vector<int32_t> m_items;
    std::unique_ptr<index_type> m_index;
};

}  // namespace quillfab
