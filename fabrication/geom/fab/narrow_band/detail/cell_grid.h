#pragma once
// quillfab::detail::cell_grid: the sparse store of a level set's values, a map
// from grid cell (quill::Vector<int,3>) to double with the interface of a hash
// map (find, count, at, operator[], erase, iteration over (cell, value)).
//
// Layout. Cells are grouped in bricks of 4 x 4 x 4; a brick holds the values
// of its cells, a bit mask of the cells that hold one and a second bit mask
// that the level set uses to mark cells (the seeds of a march). Bricks live on
// the heap and are found through an open-addressing table keyed by the
// brick's coordinates. A band of a few cells around a surface fills a good
// share of each brick, and the face and corner neighbours of a cell mostly
// lie in the same brick.
//
// A brick is either full, with room for the values of all 64 cells by local
// index (the form in which cells are added and the level set marches), or
// packed, with the values of its present cells only, in cell order (the form
// in which a finished level set waits to be read: a band fills about half of
// its bricks, so this halves the store). pack() packs every brick; adding or
// erasing a cell, make_brick and unpack() make every brick full again.
//
// Iteration goes brick by brick in the order in which the bricks were made,
// and within a brick in cell order: it depends on the order of insertions,
// never on addresses. Dereferencing an iterator gives a small proxy with the
// members `first` (the cell) and `second` (a reference to its value).
// References to values and bricks stay valid while no cell is added or
// erased and the grid is not packed, unpacked or compacted; compact() drops
// the bricks without values.

#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {
namespace detail {

class cell_grid
{
public:
    using key_type = quill::Vector<int, 3>;
    using mapped_type = double;
    using value_type = std::pair<const key_type, double>;
    using size_type = size_t;

    static constexpr int kShift = 2;
    static constexpr int kSide = 1 << kShift;
    static constexpr int kMask = kSide - 1;
    static constexpr int kCells = kSide * kSide * kSide;

    /// The number of set bits (inline: the baseline x86-64 target has no
    /// popcount instruction, and the library call costs more than this).
    static int popcount(uint64_t x)
    {
#if defined(__POPCNT__)
        return __builtin_popcountll(x);
#else
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
    }

    struct brick
    {
        key_type base;          ///< the cell of local index 0 (coordinates multiples of kSide)
        uint32_t packed = 0;    ///< 1: the values of the present cells only, in cell order
        uint64_t present = 0;   ///< bit i: local cell i holds a value (cleared directly in full bricks only)
        uint64_t marked = 0;    ///< bit i: local cell i is marked

        // The values follow the brick in its allocation: kCells of them by
        // local index x + 4 y + 16 z in a full brick, one per present cell in
        // a packed one.
        double* values() { return reinterpret_cast<double*>(this + 1); }
        const double* values() const { return reinterpret_cast<const double*>(this + 1); }
        /// The value of local cell i, which holds one.
        double& at(int i)
        {
            return values()[packed ? popcount(present & ((uint64_t(1) << i) - 1)) : i];
        }
        const double& at(int i) const { return const_cast<brick*>(this)->at(i); }
    };

    static int local_index(const key_type& c)
    {
        return (c[0] & kMask) | ((c[1] & kMask) << kShift) | ((c[2] & kMask) << (2 * kShift));
    }
    static key_type brick_key(const key_type& c) { return key_type(c[0] >> kShift, c[1] >> kShift, c[2] >> kShift); }
    static key_type local_cell(const brick& b, int i)
    {
        return key_type(b.base[0] + (i & kMask), b.base[1] + ((i >> kShift) & kMask),
                        b.base[2] + ((i >> (2 * kShift)) & kMask));
    }

    template <bool is_const>
    struct basic_reference
    {
        const key_type first;
        typename std::conditional<is_const, const double&, double&>::type second;
    };

    template <bool is_const>
    class basic_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = cell_grid::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = basic_reference<is_const>;
        struct pointer
        {
            reference ref;
            const reference* operator->() const { return &ref; }
        };
        using grid_pointer = typename std::conditional<is_const, const cell_grid*, cell_grid*>::type;

        basic_iterator() = default;
        basic_iterator(grid_pointer grid, size_t b, int i) : m_grid(grid), m_brick(b), m_index(i) {}
        template <bool other, class = typename std::enable_if<is_const && !other>::type>
        basic_iterator(const basic_iterator<other>& o) : m_grid(o.m_grid), m_brick(o.m_brick), m_index(o.m_index)
        {
        }

        reference operator*() const
        {
            auto& b = *m_grid->m_bricks[m_brick];
            return reference{local_cell(b, m_index), b.at(m_index)};
        }
        pointer operator->() const { return pointer{**this}; }
        basic_iterator& operator++()
        {
            m_grid->advance(m_brick, m_index, m_index + 1);
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const basic_iterator& o) const { return m_brick == o.m_brick && m_index == o.m_index; }
        bool operator!=(const basic_iterator& o) const { return !(*this == o); }

    private:
        template <bool>
        friend class basic_iterator;
        friend class cell_grid;
        grid_pointer m_grid = nullptr;
        size_t m_brick = 0;
        int m_index = 0;
    };

    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;
    using reference = basic_reference<false>;
    using const_reference = basic_reference<true>;

    cell_grid() = default;
    cell_grid(const cell_grid& o) { *this = o; }
    cell_grid(cell_grid&& o) noexcept = default;
    cell_grid& operator=(const cell_grid& o);
    cell_grid& operator=(cell_grid&& o) noexcept = default;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();

    iterator begin() { return make_iterator<false>(this, 0, 0); }
    iterator end() { return iterator(this, m_bricks.size(), 0); }
    const_iterator begin() const { return make_iterator<true>(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, m_bricks.size(), 0); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(const key_type& c)
    {
        size_t b;
        const int i = locate(c, b);
        return i < 0 ? end() : iterator(this, b, i);
    }
    const_iterator find(const key_type& c) const
    {
        size_t b;
        const int i = locate(c, b);
        return i < 0 ? end() : const_iterator(this, b, i);
    }
    size_t count(const key_type& c) const { return lookup(c) ? 1 : 0; }
    const double& at(const key_type& c) const
    {
        const double* v = lookup(c);
        if (!v) throw std::out_of_range("cell_grid::at: no value at the cell");
        return *v;
    }
    double& at(const key_type& c) { return const_cast<double&>(static_cast<const cell_grid&>(*this).at(c)); }
    /// The cell's value, made 0 when the cell had none.
    double& operator[](const key_type& c)
    {
        bool added;
        return insert(c, 0.0, added);
    }
    size_t erase(const key_type& c);

    bool operator==(const cell_grid& o) const;
    bool operator!=(const cell_grid& o) const { return !(*this == o); }

    // -- Direct access for the level set's loops ---------------------------------

    /// The brick of the key, null when there is none.
    const brick* find_brick(const key_type& bkey) const;
    /// The position of the key's brick in brick order (brick_at), npos when
    /// there is none.
    static constexpr size_t npos = ~size_t(0);
    size_t find_brick_index(const key_type& bkey) const;
    brick* find_brick(const key_type& bkey)
    {
        return const_cast<brick*>(static_cast<const cell_grid&>(*this).find_brick(bkey));
    }
    /// The value at the cell, null when the cell has none.
    const double* lookup(const key_type& c) const
    {
        const brick* b = find_brick(brick_key(c));
        if (!b) return nullptr;
        const int i = local_index(c);
        return (b->present >> i) & 1 ? &b->at(i) : nullptr;
    }
    double* lookup(const key_type& c)
    {
        return const_cast<double*>(static_cast<const cell_grid&>(*this).lookup(c));
    }
    /// The cell's value; when it had none, it gets v and `added` is set.
    double& insert(const key_type& c, double v, bool& added);
    /// The brick of the cell, made (empty) when missing.
    brick& make_brick(const key_type& bkey);

    size_t brick_count() const { return m_bricks.size(); }
    brick& brick_at(size_t i) { return *m_bricks[i]; }
    const brick& brick_at(size_t i) const { return *m_bricks[i]; }
    /// After the bits of a brick were cleared directly: the number of values.
    void recount();
    /// Drops the bricks without values (and so their marks).
    void compact();
    /// Packs every brick (values and marks stay).
    void pack();
    /// Makes every brick full again.
    void unpack();
    bool packed() const { return m_packed; }
    /// Clears every mark.
    void clear_marks();

private:
    template <bool is_const, class G>
    static basic_iterator<is_const> make_iterator(G grid, size_t b, int i)
    {
        basic_iterator<is_const> it(grid, b, 0);
        grid->advance(it.m_brick, it.m_index, i);
        return it;
    }
    // Moves (b, i) to the first present cell at or after local index i of
    // brick b, or to the end.
    void advance(size_t& b, int& i, int from) const;
    int locate(const key_type& c, size_t& b) const;
    size_t slot_of(const key_type& bkey) const;
    void grow_table();
    void rebuild_table();

    struct brick_delete
    {
        void operator()(brick* b) const;
    };
    using brick_ptr = std::unique_ptr<brick, brick_delete>;
    // A brick with room for `values` values, its header copied from `from`
    // when given (and the first `copied` values with it).
    static brick_ptr new_brick(size_t values, const brick* from = nullptr, size_t copied = 0);
    static size_t value_count(const brick& b) { return b.packed ? static_cast<size_t>(popcount(b.present)) : kCells; }

    std::vector<brick_ptr> m_bricks;
    // Open-addressing table (linear probing) of brick keys and brick indices
    // + 1 (0: empty slot), capacity a power of two, at most half full (three
    // quarters while packed).
    struct slot
    {
        key_type key;
        uint32_t index;
    };
    std::vector<slot> m_table;
    size_t m_size = 0;
    bool m_packed = false;
};

}  // namespace detail
}  // namespace quillfab
