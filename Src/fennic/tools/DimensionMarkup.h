#pragma once
// The units tool's set of dimensions: the list in the order they were made
// and the active one. Adding, removing and activating emit the changed
// signal; Clear empties the list silently. Removing a dimension leaves the
// active one as it is, even when it is the one removed: the panel keeps
// showing it until another becomes active. UI thread only.

#include <list>
#include <memory>

#include "base/Signal.h"

namespace fc {

class Dimension;

class DimensionMarkup
{
public:
    typedef std::list<std::shared_ptr<Dimension>> DimensionList;

    DimensionMarkup();
    virtual ~DimensionMarkup();
    DimensionMarkup(const DimensionMarkup&) = delete;
    DimensionMarkup& operator=(const DimensionMarkup&) = delete;

    /// Appends, then emits.
    void AddDimension(const std::shared_ptr<Dimension>& pDimension);
    /// Erases the entry holding that very dimension and emits; nothing (no
    /// signal) when it is not in the list.
    void RemoveDimension(const std::shared_ptr<Dimension>& pDimension);
    std::shared_ptr<Dimension> GetActiveDimension() const { return m_pActive; }
    /// Stores (may be empty), then emits.
    void SetActiveDimension(const std::shared_ptr<Dimension>& pDimension);
    /// Empties the list without a signal; the active dimension stays.
    void Clear();

    const DimensionList& GetDimensions() const { return m_vDimensions; }

    xgm::Signal<> m_ChangedSignal;

private:
    DimensionList m_vDimensions;
    std::shared_ptr<Dimension> m_pActive;
};

}  // namespace fc
