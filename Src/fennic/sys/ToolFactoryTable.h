#pragma once
// The factories start-up registration makes each tool type's pieces with,
// keyed by tool type id: its builder, its tool-UI prototype, and the pair of
// a tool prototype (which only supplies the key) and its tool-renderer
// prototype.
//
// The table of tool types (Core/ToolTypeTable.h) says which ids a scene UI
// context registers and in what role; this table says which of them can be
// made. The tool registration table (sys/startup/ToolSubsystemFactories.h) adds one
// row's factories per tool type (see AddStandardToolFactories in
// sys/startup/fcSetup.h). A later entry for an id replaces an earlier one. UI thread
// only.

#include <functional>
#include <map>
#include <memory>

namespace fc {

class Tool;
class ToolBuilder;
class ToolRenderer;
class ToolUI;

class ToolFactoryTable
{
public:
    /// A new builder (id 0, not yet registered).
    using BuilderFactory = std::function<std::shared_ptr<ToolBuilder>()>;
    /// A new default-constructed tool-UI prototype.
    using UIFactory = std::function<std::shared_ptr<ToolUI>()>;
    /// A new default-constructed tool, asked only for its type name.
    using ToolFactory = std::function<std::shared_ptr<Tool>()>;
    /// A new tool-renderer prototype with an empty tool reference.
    using RendererFactory = std::function<std::shared_ptr<ToolRenderer>()>;

    struct RendererFactories
    {
        ToolFactory makeTool;
        RendererFactory makeRenderer;
    };

    void SetBuilderFactory(unsigned int nToolType, BuilderFactory make);
    void SetUIFactory(unsigned int nToolType, UIFactory make);
    void SetRendererFactories(unsigned int nToolType, ToolFactory makeTool, RendererFactory makeRenderer);

    /// The factory of the id; null when none was set.
    const BuilderFactory* FindBuilderFactory(unsigned int nToolType) const;
    const UIFactory* FindUIFactory(unsigned int nToolType) const;
    const RendererFactories* FindRendererFactories(unsigned int nToolType) const;

private:
    std::map<unsigned int, BuilderFactory> m_Builders;
    std::map<unsigned int, UIFactory> m_UIs;
    std::map<unsigned int, RendererFactories> m_Renderers;
};

}  // namespace fc
