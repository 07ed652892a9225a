#pragma once
// Many-to-many relation between indices (face-group numbers of a surface's
// mesh) and integer tags, kept in both directions so that the tags of an index
// and the indices of a tag are each one lookup. Tools tag face groups through
// it (for example the groups of generated support geometry); it is copied with
// its surface and saved in the surface's archive.
//
// Invariant: index i is in m_TagToIndices[t] exactly when t is in
// m_IndexToTags[i]. The removals erase entries whose set becomes empty; a
// restored tag with no indices keeps an empty entry (and is stored again).

#include <cstdint>
#include <map>
#include <set>

namespace xgm {

class BinarySerializer;

class IndexTagMap
{
public:
    using IndexSet = std::set<uint32_t>;
    using TagSet = std::set<uint32_t>;

    IndexTagMap() = default;
    IndexTagMap(const IndexTagMap&) = default;
    IndexTagMap& operator=(const IndexTagMap&) = default;

    // Links tag and index (linking twice changes nothing).
    void AddTag(uint32_t nTag, uint32_t nIndex);
    // Unlinks them; an absent link is ignored.
    void RemoveTag(uint32_t nTag, uint32_t nIndex);
    // Drops every link of the index, or of the tag.
    void RemoveIndex(uint32_t nIndex);
    void ClearTag(uint32_t nTag);

    // The index's tags / the tag's indices; one shared empty set when there are none.
    const TagSet& GetTags(uint32_t nIndex) const;
    const IndexSet& GetIndices(uint32_t nTag) const;

    // Appends: uint32 number of tags; per tag in ascending order the uint32 tag
    // and its indices in ascending order as a uint32 vector. False when the
    // buffer refused a write.
    bool Store(BinarySerializer& s) const;
    // Reads a stored map at the cursor and merges its links into this one.
    // False for a truncated or inconsistent block; the map and the cursor are
    // then left as they were.
    bool Restore(BinarySerializer& s);

private:
    std::map<uint32_t, IndexSet> m_TagToIndices;
    std::map<uint32_t, TagSet> m_IndexToTags;
    IndexSet m_EmptyIndexSet;
    TagSet m_EmptyTagSet;
};

}  // namespace xgm
