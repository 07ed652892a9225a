#pragma once
// The tool that duplicates its target objects (tool type 42, applied at
// once). So far it holds its targets and the two settings its application
// reads: whether the duplicates become the scene's selection (the selection
// is cleared and each duplicate added selected) and the word used in the
// duplicates' names. Applying comes with the tool's work.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"

namespace fc {

class SceneObject;

class DuplicateSOTool : public Tool
{
public:
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    /// 42.
    int GetType() const override;
    /// False: the tool applies right after its activation.
    bool IsInteractive() const override;

    /// The objects to duplicate; set by the builder.
    void SetTargets(const ObjectList& vTargets) { m_vTargets = vTargets; }
    const ObjectList& GetTargets() const { return m_vTargets; }

    /// True by default.
    bool GetSelectDuplicate() const { return m_bSelectDuplicate; }
    void SetSelectDuplicate(bool bSelect) { m_bSelectDuplicate = bSelect; }
    /// "copy" by default.
    const std::string& GetNameSuffix() const { return m_sNameSuffix; }
    void SetNameSuffix(const std::string& sSuffix) { m_sNameSuffix = sSuffix; }

protected:
    ObjectList m_vTargets;
    bool m_bSelectDuplicate = true;
    std::string m_sNameSuffix = "copy";
};

}  // namespace fc
