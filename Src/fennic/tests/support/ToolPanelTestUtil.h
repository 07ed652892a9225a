#pragma once
// A tool with the parameters a property panel shows, in a tool manager with a
// history (fc::test::ToolInHistory). Every setter call and every group
// handler call is logged; setters open a parameter edit, and the checkpoint
// handler closes it as one undo step, as the tools behind panels do. The
// edit is closed whether or not a value changed, so a write that merely
// echoes a value still makes an undo step: tests see any such write.

#include <sstream>
#include <string>
#include <vector>

#include "AnalysisTools/MeshQueryTool.h"
#include "Core/Tool.h"
#include "ToolTestUtil.h"

namespace fc {
namespace test {

struct PanelToolValues
{
    float fRadius = 0.5f;
    float fLevel = 7.0f;
    int nMode = 1;
    bool bSmooth = true;
    bool bSymmetry = false;
    int nColorMode = 1;
    float fMinAngle = 10.0f;
    float fMaxAngle = 170.0f;
    float fMinCurvature = 0.25f;
    float fMaxCurvature = 4.0f;
    float fInvalidRange = -1.0f;
};

class PanelTool : public Tool
{
public:
    static constexpr const char* kGroup = "IPanelTest";
    static constexpr const char* kExtraGroup = "IPanelExtra";
    static constexpr const char* kBareGroup = "IPanelBare";

    PanelTool()
    {
        ToolParameterSet& set = *GetParameterSet();
        AddFloat(set, "radius", m_Values.fRadius);
        AddFloat(set, "level", m_Values.fLevel);
        AddInt(set, "mode", m_Values.nMode);
        AddBool(set, "smooth", m_Values.bSmooth);
        AddBool(set, "symmetry", m_Values.bSymmetry);
        AddInt(set, fc::MeshQueryTool::kColorMode, m_Values.nColorMode);
        AddFloat(set, fc::MeshQueryTool::kColorMinInteriorAngle, m_Values.fMinAngle);
        AddFloat(set, fc::MeshQueryTool::kColorMaxInteriorAngle, m_Values.fMaxAngle);
        AddFloat(set, fc::MeshQueryTool::kColorMinCurvature, m_Values.fMinCurvature);
        AddFloat(set, fc::MeshQueryTool::kColorMaxCurvature, m_Values.fMaxCurvature);
        AddFloat(set, fc::MeshQueryTool::kColorInvalidRange, m_Values.fInvalidRange);
        for (const char* pGroup : {kGroup, kExtraGroup}) {
            const std::string sGroup = pGroup;
            set.AddGroup(sGroup);
            set.SetGroupHandlers(
                sGroup, [this, sGroup] { Checkpoint(sGroup); }, [this, sGroup] { Reset(sGroup); });
        }
        set.AddGroup(kBareGroup);
    }

    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }

    PanelToolValues m_Values;
    /// "radius=0.25", "checkpoint IPanelTest", "reset IPanelTest", ... in order.
    std::vector<std::string> m_vCalls;

private:
    template <class T>
    void Log(const std::string& sName, T value)
    {
        std::ostringstream text;
        text << sName << '=' << value;
        m_vCalls.push_back(text.str());
    }

    void AddFloat(ToolParameterSet& set, const std::string& sName, float& fField)
    {
        set.AddFloatParameter(ToolFloatParameter(
            sName, [&fField] { return fField; },
            [this, sName, &fField](float f) {
                Log(sName, f);
                BeginParameterEdit();
                fField = f;
            }));
    }
    void AddInt(ToolParameterSet& set, const std::string& sName, int& nField)
    {
        set.AddIntParameter(ToolIntParameter(
            sName, [&nField] { return nField; },
            [this, sName, &nField](int n) {
                Log(sName, n);
                BeginParameterEdit();
                nField = n;
            }));
    }
    void AddBool(ToolParameterSet& set, const std::string& sName, bool& bField)
    {
        set.AddBooleanParameter(ToolBooleanParameter(
            sName, [&bField] { return bField; },
            [this, sName, &bField](bool b) {
                Log(sName, b);
                BeginParameterEdit();
                bField = b;
            }));
    }

    void Checkpoint(const std::string& sGroup)
    {
        m_vCalls.push_back("checkpoint " + sGroup);
        if (GetParameterSet()->EndValuesChange()) {
            PushInteractionGuard();
        }
    }

    void Reset(const std::string& sGroup)
    {
        m_vCalls.push_back("reset " + sGroup);
        BeginParameterEdit();
        m_Values = PanelToolValues();
        if (GetParameterSet()->EndValuesChange()) {
            PushInteractionGuard();
        }
        GetParameterSet()->NotifyGroupChanged(sGroup);
    }
};

}  // namespace test
}  // namespace fc
