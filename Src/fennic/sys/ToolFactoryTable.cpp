/*
 * Keeps three maps from tool type id to factory, one each for builders, UIs and renderer pairs.
 * The setters go through Store, which replaces or erases, and the finders answer a pointer into
 * the map, valid until that id's entry is erased.
 */
#include "sys/ToolFactoryTable.h"

#include <utility>

namespace fc {

namespace {

// Empty functions are not stored: a set factory always makes something.
template <typename Map, typename Value>
void Store(Map& map, unsigned int nToolType, Value&& value, bool bUsable)
{
    if (bUsable) {
        map[nToolType] = std::forward<Value>(value);
    } else {
        map.erase(nToolType);
    }
}

template <typename Map>
const typename Map::mapped_type* FindIn(const Map& map, unsigned int nToolType)
{
    const auto itr = map.find(nToolType);
    return itr != map.end() ? &itr->second : nullptr;
}

}  // namespace

void ToolFactoryTable::SetBuilderFactory(unsigned int nToolType, BuilderFactory make)
{
    // Read before the move, since a moved-from std::function has an unspecified state.
    const bool bUsable = static_cast<bool>(make);
    Store(m_Builders, nToolType, std::move(make), bUsable);
}

void ToolFactoryTable::SetUIFactory(unsigned int nToolType, UIFactory make)
{
    const bool bUsable = static_cast<bool>(make);
    Store(m_UIs, nToolType, std::move(make), bUsable);
}

void ToolFactoryTable::SetRendererFactories(unsigned int nToolType, ToolFactory makeTool, RendererFactory makeRenderer)
{
    // The pair is kept whole or not at all: with one half empty, an earlier pair for the id is
    // erased too.
    const bool bUsable = static_cast<bool>(makeTool) && static_cast<bool>(makeRenderer);
    Store(m_Renderers, nToolType, RendererFactories{std::move(makeTool), std::move(makeRenderer)}, bUsable);
}

const ToolFactoryTable::BuilderFactory* ToolFactoryTable::FindBuilderFactory(unsigned int nToolType) const
{
    return FindIn(m_Builders, nToolType);
}

const ToolFactoryTable::UIFactory* ToolFactoryTable::FindUIFactory(unsigned int nToolType) const
{
    return FindIn(m_UIs, nToolType);
}

const ToolFactoryTable::RendererFactories* ToolFactoryTable::FindRendererFactories(unsigned int nToolType) const
{
    return FindIn(m_Renderers, nToolType);
}

}  // namespace fc
