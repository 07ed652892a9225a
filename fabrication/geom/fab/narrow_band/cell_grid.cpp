/*
 * Stores doubles on an integer grid in bricks, each with one presence bit per cell, found through
 * a hash table with linear probing. A full brick has a slot for every cell; a packed one holds
 * only the present cells' values, in bit order. Adding or removing a cell needs full bricks, so
 * those paths unpack the grid first. Table entries hold the brick's position in m_bricks plus one,
 * with 0 for a free slot, so code that shifts bricks within m_bricks must rebuild the table.
 */
#include "fab/narrow_band/detail/cell_grid.h"

#include <cstring>
#include <new>

namespace quillfab {
namespace detail {

namespace {

size_t brick_hash(const quill::Vector<int, 3>& k)
{
    uint64_t h = static_cast<uint32_t>(k[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint32_t>(k[1]) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint32_t>(k[2]) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    // Folds the high bits into the low ones, since slot_of keeps only the low bits.
    h ^= h >> 32;
    return static_cast<size_t>(h);
}

}  // namespace

void cell_grid::brick_delete::operator()(brick* b) const
{
    // Header and values share one raw allocation, so the destructor is called by hand and the
    // memory goes back through the matching operator delete.
    b->~brick();
    ::operator delete(b);
}

cell_grid::brick_ptr cell_grid::new_brick(size_t values, const brick* from, size_t copied)
{
    void* memory = ::operator new(sizeof(brick) + values * sizeof(double));
    brick* b = from ? new (memory) brick(*from) : new (memory) brick();
    // Values past copied are not filled in here; a slot counts only once its present bit is set.
    // The header comes from the source, packed flag included, so pack and unpack set that flag
    // afterwards.
    if (copied) std::memcpy(b->values(), from->values(), copied * sizeof(double));
    return brick_ptr(b);
}

cell_grid& cell_grid::operator=(const cell_grid& o)
{
    if (this == &o) return *this;
    m_bricks.clear();
    m_bricks.reserve(o.m_bricks.size());
    for (const auto& b : o.m_bricks) m_bricks.push_back(new_brick(value_count(*b), b.get(), value_count(*b)));
    // The bricks were copied in the same order, so the positions in the table hold for the copy
    // too.
    m_table = o.m_table;
    m_size = o.m_size;
    m_packed = o.m_packed;
    return *this;
}

void cell_grid::clear()
{
    m_bricks.clear();
    m_table.clear();
    m_size = 0;
    m_packed = false;
}

void cell_grid::pack()
{
    for (auto& b : m_bricks) {
        if (b->packed) continue;
        brick_ptr p = new_brick(static_cast<size_t>(popcount(b->present)), b.get());
        p->packed = 1;
        size_t k = 0;
        // Clearing the lowest set bit each time visits the present cells in rising order: with
        // cells 1, 2 and 4 present, their values move to slots 0, 1 and 2.
        for (uint64_t bits = b->present; bits; bits &= bits - 1) p->values()[k++] = b->values()[__builtin_ctzll(bits)];
        b = std::move(p);
    }
    // Set before rebuild_table, which reads it to choose the table size: 90 bricks get 128 slots
    // when packed and 256 otherwise.
    m_packed = true;
    rebuild_table();
}

void cell_grid::unpack()
{
    if (!m_packed) return;
    for (auto& b : m_bricks) {
        if (!b->packed) continue;
        brick_ptr f = new_brick(kCells, b.get());
        f->packed = 0;
        size_t k = 0;
        for (uint64_t bits = b->present; bits; bits &= bits - 1) f->values()[__builtin_ctzll(bits)] = b->values()[k++];
        b = std::move(f);
    }
    m_packed = false;
    rebuild_table();
}

size_t cell_grid::slot_of(const key_type& bkey) const
{
    // Masking needs a power-of-two size, and the probe ends only because some slot is free. The
    // result is the key's slot or the free one where it belongs; callers rule out an empty table
    // first.
    const size_t mask = m_table.size() - 1;
    size_t s = brick_hash(bkey) & mask;
    while (m_table[s].index != 0 && !(m_table[s].key == bkey)) s = (s + 1) & mask;
    return s;
}

const cell_grid::brick* cell_grid::find_brick(const key_type& bkey) const
{
    if (m_table.empty()) return nullptr;
    const slot& s = m_table[slot_of(bkey)];
    return s.index ? m_bricks[s.index - 1].get() : nullptr;
}

size_t cell_grid::find_brick_index(const key_type& bkey) const
{
    if (m_table.empty()) return npos;
    const slot& s = m_table[slot_of(bkey)];
    return s.index ? s.index - 1 : npos;
}

void cell_grid::rebuild_table()
{
    // At most half full while bricks are made; up to three quarters while
    // the bricks are packed and looked up only.
    size_t capacity = 16;
    while (m_packed ? 3 * capacity < 4 * m_bricks.size() : capacity < 2 * m_bricks.size()) capacity *= 2;
    // A new array: assigning would keep the old one's size when it shrinks.
    std::vector<slot>(capacity, slot{key_type(0, 0, 0), 0}).swap(m_table);
    for (size_t i = 0; i < m_bricks.size(); ++i) {
        const key_type bkey = brick_key(m_bricks[i]->base);
        m_table[slot_of(bkey)] = slot{bkey, static_cast<uint32_t>(i + 1)};
    }
}

void cell_grid::grow_table()
{
    // Makes room for one more brick before it is added: with 8 bricks in 16 slots, 18 > 16 doubles
    // the table to 32. Entries are placed anew because the mask changes.
    if (2 * (m_bricks.size() + 1) > m_table.size()) {
        const size_t capacity = m_table.empty() ? 16 : 2 * m_table.size();
        std::vector<slot> old;
        old.swap(m_table);
        m_table.assign(capacity, slot{key_type(0, 0, 0), 0});
        for (const slot& s : old)
            if (s.index) m_table[slot_of(s.key)] = s;
    }
}

cell_grid::brick& cell_grid::make_brick(const key_type& bkey)
{
    if (m_packed) unpack();
    if (!m_table.empty()) {
        const slot& s = m_table[slot_of(bkey)];
        if (s.index) return *m_bricks[s.index - 1];
    }
    // Growing moves the slots, so it comes before the slot for the new brick is looked up.
    grow_table();
    brick_ptr b = new_brick(kCells);
    b->base = key_type(bkey[0] * kSide, bkey[1] * kSide, bkey[2] * kSide);
    m_bricks.push_back(std::move(b));
    m_table[slot_of(bkey)] = slot{bkey, static_cast<uint32_t>(m_bricks.size())};
    return *m_bricks.back();
}

double& cell_grid::insert(const key_type& c, double v, bool& added)
{
    const int i = local_index(c);
    if (m_packed) {
        // A cell already held is answered without unpacking the grid, and v is ignored. The
        // reference lasts only until pack or unpack replaces the brick.
        if (double* held = lookup(c)) {
            added = false;
            return *held;
        }
    }
    brick& b = make_brick(brick_key(c));
    const uint64_t bit = uint64_t(1) << i;
    added = !(b.present & bit);
    if (added) {
        b.present |= bit;
        b.values()[i] = v;
        ++m_size;
    }
    return b.values()[i];
}

size_t cell_grid::erase(const key_type& c)
{
    if (!lookup(c)) return 0;
    // Runs after the lookup, so a miss leaves the grid packed, and before find_brick, because it
    // replaces the bricks. A brick emptied here stays until compact.
    unpack();
    brick* b = find_brick(brick_key(c));
    const uint64_t bit = uint64_t(1) << local_index(c);
    b->present &= ~bit;
    b->marked &= ~bit;
    --m_size;
    return 1;
}

int cell_grid::locate(const key_type& c, size_t& b) const
{
    if (m_table.empty()) return -1;
    const slot& s = m_table[slot_of(brick_key(c))];
    if (!s.index) return -1;
    const int i = local_index(c);
    if (!((m_bricks[s.index - 1]->present >> i) & 1)) return -1;
    b = s.index - 1;
    return i;
}

void cell_grid::advance(size_t& b, int& i, int from) const
{
    while (b < m_bricks.size()) {
        // Shifting a 64-bit value by 64 is undefined, so a start past the last cell is handled
        // apart. With cells 1 and 5 present and from = 2, i becomes 5.
        const uint64_t rest = from >= kCells ? 0 : m_bricks[b]->present & (~uint64_t(0) << from);
        if (rest) {
            i = __builtin_ctzll(rest);
            return;
        }
        ++b;
        from = 0;
    }
    i = 0;
}

bool cell_grid::operator==(const cell_grid& o) const
{
    if (m_size != o.m_size) return false;
    for (const auto& b : m_bricks) {
        // Empty bricks do not count. With equal sizes, matching each non-empty brick here leaves
        // no room for extra cells in o.
        if (!b->present) continue;
        const brick* other = o.find_brick(brick_key(b->base));
        if (!other || other->present != b->present) return false;
        for (uint64_t bits = b->present; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            if (!(b->at(i) == other->at(i))) return false;
        }
    }
    return true;
}

void cell_grid::recount()
{
    m_size = 0;
    for (const auto& b : m_bricks) {
        // Drops marks on cells no longer present, so marked stays a subset of present.
        b->marked &= b->present;
        m_size += static_cast<size_t>(popcount(b->present));
    }
}

void cell_grid::compact()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_bricks.size(); ++i)
        if (m_bricks[i]->present) m_bricks[kept++] = std::move(m_bricks[i]);
    // Nothing was dropped, so every brick kept its position and the table still holds.
    if (kept == m_bricks.size()) return;
    m_bricks.resize(kept);
    m_bricks.shrink_to_fit();
    rebuild_table();
}

void cell_grid::clear_marks()
{
    for (const auto& b : m_bricks) b->marked = 0;
}

}  // namespace detail
}  // namespace quillfab
