#pragma once
// A list of entries with a current position: the action history keeps its
// entries in one, and the 3D view keeps its camera states in another.
//
// Pushing drops every entry after the position before it appends, so after a
// step back the next push replaces what could have been stepped forward to.
// Stepping back hands out the entry before the position and moves onto it;
// stepping forward hands out the entry after the position and moves onto it.
// The position is 0 in an empty list.

#include <cstdint>
#include <vector>

namespace fc {

template <class T>
class History
{
public:
    History() = default;
    virtual ~History() = default;

    /// Drops the entries after the position, appends the entry and moves onto
    /// it. Returns the new position.
    uint32_t Push(const T& entry)
    {
        if (!m_vEntries.empty() && m_nPosition + 1 < m_vEntries.size()) {
            TruncateAfterCurrent();
        }
        m_vEntries.push_back(entry);
        m_nPosition = static_cast<uint32_t>(m_vEntries.size() - 1);
        return m_nPosition;
    }

    /// At position 0: false. Otherwise hands out the entry before the position
    /// and moves back onto it.
    bool StepBack(T& entry)
    {
        if (m_nPosition == 0) {
            return false;
        }
        entry = m_vEntries[m_nPosition - 1];
        --m_nPosition;
        return true;
    }

    /// At the last entry or in an empty list: false. Otherwise hands out the
    /// entry after the position and moves onto it.
    bool StepForward(T& entry)
    {
        if (!CanStepForward()) {
            return false;
        }
        entry = m_vEntries[m_nPosition + 1];
        ++m_nPosition;
        return true;
    }

    /// The entry at nIndex; false (entry untouched) past the end.
    bool Get(uint32_t nIndex, T& entry) const
    {
        if (nIndex >= m_vEntries.size()) {
            return false;
        }
        entry = m_vEntries[nIndex];
        return true;
    }

    /// The entry at the position; false (entry untouched) in an empty list.
    bool GetCurrent(T& entry) const { return Get(m_nPosition, entry); }

    bool CanStepBack() const { return m_nPosition != 0; }
    bool CanStepForward() const { return !m_vEntries.empty() && m_nPosition + 1 < m_vEntries.size(); }

    uint32_t GetPosition() const { return m_nPosition; }
    uint32_t Size() const { return static_cast<uint32_t>(m_vEntries.size()); }

    void Clear()
    {
        m_vEntries.clear();
        m_nPosition = 0;
    }

    /// Keeps the entries 0 to the position.
    void TruncateAfterCurrent()
    {
        if (m_nPosition + 1 < m_vEntries.size()) {
            m_vEntries.erase(m_vEntries.begin() + (m_nPosition + 1), m_vEntries.end());
        }
    }

    /// Keeps the entries from nStart up to nEnd - 1 (nEnd is normally the size)
    /// and lowers the position by nStart. A position that falls outside the
    /// kept entries goes to the nearest kept one.
    void CropFront(uint32_t nStart, uint32_t nEnd)
    {
        if (nEnd > m_vEntries.size()) {
            nEnd = static_cast<uint32_t>(m_vEntries.size());
        }
        if (nStart >= nEnd) {
            Clear();
            return;
        }
        m_vEntries.erase(m_vEntries.begin() + nEnd, m_vEntries.end());
        m_vEntries.erase(m_vEntries.begin(), m_vEntries.begin() + nStart);
        m_nPosition = m_nPosition > nStart ? m_nPosition - nStart : 0;
        if (m_nPosition >= m_vEntries.size()) {
            m_nPosition = static_cast<uint32_t>(m_vEntries.size() - 1);
        }
    }

private:
    std::vector<T> m_vEntries;
    uint32_t m_nPosition = 0;
};

}  // namespace fc
