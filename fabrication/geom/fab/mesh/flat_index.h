#pragma once
// quillfab::flat_index: a map from keys to non-negative 32-bit ids in one
// open-addressed table (linear probing, deletion by shifting back the entries
// that follow), for the key lookups of the non-manifold store, which add
// about as many keys as a mesh has edges or faces. It offers the part of the
// std::unordered_map interface the store uses: find, count, at, emplace (which
// keeps an existing entry), erase, size, empty, reserve and clear. The table
// is never iterated, so its order decides nothing.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillfab {

template <class Key, class Hash>
class flat_index
{
public:
    struct value_type
    {
        Key first;
        int32_t second = -1;  // -1 marks a free slot
    };
    using iterator = const value_type*;

    iterator end() const { return nullptr; }

    iterator find(const Key& key) const
    {
        if (m_slots.empty()) return end();
        for (size_t i = slot_of(key);; i = (i + 1) & m_mask) {
            const value_type& slot = m_slots[i];
            if (slot.second < 0) return end();
            if (slot.first == key) return &slot;
        }
    }

    size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }

    const int32_t& at(const Key& key) const
    {
        const iterator it = find(key);
        if (it == end()) throw std::out_of_range("flat_index::at: no such key");
        return it->second;
    }

    /// Adds key -> id unless the key is there already; true when added.
    std::pair<iterator, bool> emplace(const Key& key, int32_t id)
    {
        if (2 * (m_size + 1) > m_slots.size()) grow(2 * (m_size + 1));
        for (size_t i = slot_of(key);; i = (i + 1) & m_mask) {
            value_type& slot = m_slots[i];
            if (slot.second < 0) {
                slot.first = key;
                slot.second = id;
                ++m_size;
                return {&slot, true};
            }
            if (slot.first == key) return {&slot, false};
        }
    }

    size_t erase(const Key& key)
    {
        const iterator it = find(key);
        if (it == end()) return 0;
        size_t hole = size_t(it - m_slots.data());
        m_slots[hole].second = -1;
        --m_size;
        // Entries after the hole that probed past it move back into it.
        for (size_t i = (hole + 1) & m_mask; m_slots[i].second >= 0; i = (i + 1) & m_mask) {
            const size_t home = slot_of(m_slots[i].first);
            if (((i - home) & m_mask) >= ((i - hole) & m_mask)) {
                m_slots[hole] = m_slots[i];
                m_slots[i].second = -1;
                hole = i;
            }
        }
        return 1;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    /// Room for n keys without a rehash.
    void reserve(size_t n)
    {
        if (2 * n > m_slots.size()) grow(2 * n);
    }

    /// Removes every key and frees the table.
    void clear()
    {
        std::vector<value_type>().swap(m_slots);
        m_mask = 0;
        m_size = 0;
    }

private:
    size_t slot_of(const Key& key) const { return Hash()(key) & m_mask; }

    void grow(size_t at_least)
    {
        size_t capacity = 16;
        while (capacity < at_least) capacity *= 2;
        std::vector<value_type> old(capacity);
        old.swap(m_slots);
        m_mask = capacity - 1;
        for (const value_type& slot : old) {
            if (slot.second < 0) continue;
            size_t i = slot_of(slot.first);
            while (m_slots[i].second >= 0) i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<value_type> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
};

}  // namespace quillfab
