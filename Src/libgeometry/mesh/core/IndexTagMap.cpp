#include "mesh/core/IndexTagMap.h"

#include <new>
#include <vector>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Erases nValue from the set held under nKey, and the entry when that empties it.
void Unlink(std::map<uint32_t, std::set<uint32_t>>& map, uint32_t nKey, uint32_t nValue)
{
    auto it = map.find(nKey);
    if (it == map.end()) {
        return;
    }
    it->second.erase(nValue);
    if (it->second.empty()) {
        map.erase(it);
    }
}

}  // namespace

void IndexTagMap::AddTag(uint32_t nTag, uint32_t nIndex)
{
    m_TagToIndices[nTag].insert(nIndex);
    m_IndexToTags[nIndex].insert(nTag);
}

void IndexTagMap::RemoveTag(uint32_t nTag, uint32_t nIndex)
{
    Unlink(m_TagToIndices, nTag, nIndex);
    Unlink(m_IndexToTags, nIndex, nTag);
}

void IndexTagMap::RemoveIndex(uint32_t nIndex)
{
    auto it = m_IndexToTags.find(nIndex);
    if (it == m_IndexToTags.end()) {
        return;
    }
    for (uint32_t nTag : it->second) {
        Unlink(m_TagToIndices, nTag, nIndex);
    }
    m_IndexToTags.erase(it);
}

void IndexTagMap::ClearTag(uint32_t nTag)
{
    auto it = m_TagToIndices.find(nTag);
    if (it == m_TagToIndices.end()) {
        return;
    }
    for (uint32_t nIndex : it->second) {
        Unlink(m_IndexToTags, nIndex, nTag);
    }
    m_TagToIndices.erase(it);
}

const IndexTagMap::TagSet& IndexTagMap::GetTags(uint32_t nIndex) const
{
    auto it = m_IndexToTags.find(nIndex);
    return it == m_IndexToTags.end() ? m_EmptyTagSet : it->second;
}

const IndexTagMap::IndexSet& IndexTagMap::GetIndices(uint32_t nTag) const
{
    auto it = m_TagToIndices.find(nTag);
    return it == m_TagToIndices.end() ? m_EmptyIndexSet : it->second;
}

bool IndexTagMap::Store(BinarySerializer& s) const
{
    bool bOK = s.WriteUInt(static_cast<uint32_t>(m_TagToIndices.size()));
    std::vector<uint32_t> vIndices;
    for (const auto& entry : m_TagToIndices) {
        vIndices.assign(entry.second.begin(), entry.second.end());
        bOK = s.WriteUInt(entry.first) && bOK;
        bOK = s.WriteVector(vIndices) && bOK;
    }
    return bOK;
}

bool IndexTagMap::Restore(BinarySerializer& s)
{
    // Everything is read into a scratch list first, so that a block that
    // breaks off half-way adds no links at all.
    const uint32_t nStart = s.GetCursor();
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> vEntries;
    bool bOK = false;
    try {
        uint32_t nCount = 0;
        bOK = s.ReadUInt(nCount);
        // Each entry takes at least 8 bytes (its tag and a vector length), so a
        // count beyond that is refused before anything is reserved for it.
        if (bOK && nCount > (s.GetSize() - s.GetCursor()) / 8) {
            DebugPrintf("IndexTagMap::Restore: %u tags do not fit the %u bytes left\n", nCount,
                        s.GetSize() - s.GetCursor());
            bOK = false;
        }
        if (bOK) {
            vEntries.resize(nCount);
        }
        for (uint32_t i = 0; bOK && i < nCount; ++i) {
            bOK = s.ReadUInt(vEntries[i].first) && s.ReadVector(vEntries[i].second);
        }
    } catch (const BreakToDebugger&) {
        bOK = false;
    } catch (const std::bad_alloc&) {
        bOK = false;
    }
    if (!bOK) {
        s.SetCursor(nStart);
        return false;
    }
    for (const auto& entry : vEntries) {
        // The tag's entry exists afterwards even when its vector was empty.
        IndexSet& indices = m_TagToIndices[entry.first];
        indices.insert(entry.second.begin(), entry.second.end());
        for (uint32_t nIndex : entry.second) {
            m_IndexToTags[nIndex].insert(entry.first);
        }
    }
    return true;
}

}  // namespace xgm
