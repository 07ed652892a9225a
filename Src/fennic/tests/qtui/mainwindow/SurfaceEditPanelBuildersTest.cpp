// The builder panels of the remesh, reduce and UV tools and of the
// surface-edit tools (bridge, offset, replace, smooth boundary, smooth, face
// groups, fit primitive), each built on a fake tool that registers the
// panel's group and keys and logs every write.
//
// Two golden tables, one per family of panels, give every row (kind, key,
// label, track, shown range, value type, precision, units, items and enable
// condition) for scenes in each unit code; then the build-time ranges (the
// remesh edge length, the reduce target, the deviation unit) and that they
// stay as built, the enable matrices as the widgets show them, what a slider
// writes and how a group change moves it back, and the dispatcher.
//
// In the tables "T:" marks a text that goes through the translator (a marking
// translator is installed while the panels are built); a text without it is
// one the panel shows in English under every translation. An enable
// condition is read by setting its parameter on the fake tool and asking the
// row. Drop-downs need the main window, so these tests need a display.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/IOffset.h"
#include "EditTools/IReduce.h"
#include "EditTools/IRemesh.h"
#include "EditTools/IReplace.h"
#include "EditTools/ISmoothBoundary.h"
#include "EditTools/ISmoother.h"
#include "EditTools/IUnwrap.h"
#include "EditTools/TwoRegionEditTool.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/SmoothTool.h"
#include "ManagerTestUtil.h"
#include "PanelKeyValues.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "UVTools/IUVGenerator.h"

namespace {

using Rows = std::vector<std::string>;
using Calls = std::vector<std::string>;
using fc::test::ManagerRig;

// ---- the fake tool -------------------------------------------------------------------------

using KeySet = fc::test::PanelKeySet;
using fc::test::BoolKey;
using fc::test::FloatKey;
using fc::test::IntKey;

/// A tool of a type whose parameters are the key set's
/// (fc::test::PanelKeyValues: "density=0.5", "checkpoint IRemesh"); it
/// edits a selected area of its target object (the reduce tool's
/// interfaces).
class FakeSurfaceTool : public fc::Tool, public fc::ISelectedAreaManipulationTool, public fc::test::PanelKeyValues
{
public:
    // The base classes are constructed before this body runs, so the parameter set and the value
    // maps the keys are bound to already exist. The registered keys read and write the maps of
    // this object (m_Ints, m_Floats, m_Bools), which is how a test can change a value behind a
    // panel's back or look at what a slider stored.
    FakeSurfaceTool(int nType, const KeySet& keys) : m_nType(nType) { RegisterKeys(*GetParameterSet(), keys); }

    // The dispatcher picks a panel by this number. A builder called directly gets the tool
    // whatever the number is, so many tests below pass NoPanelType.
    int GetType() const override { return m_nType; }
    int GetAcceptAction() override { return fc::ToolActionClose; }
    int GetCancelAction() override { return fc::ToolActionClose; }

    // Null until a test assigns m_pTarget; the reduce panel then has no triangles to count and
    // takes its fixed budget range.
    std::shared_ptr<fc::MeshSO> GetTargetSO() override { return m_pTarget; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override { m_Triangles = sTriangles; }
    std::set<int>& GetSelectedTriangles() override { return m_Triangles; }

    /// The setter calls logged since the last take (handler calls dropped).
    Calls TakeWrites()
    {
        // Filters the log by the prefixes "checkpoint " (11 characters) and "reset " (6
        // characters), so "density=0.5" is kept and "checkpoint IRemesh" is dropped. A call
        // shorter than a prefix simply compares unequal and is kept.
        Calls vWrites;
        for (const std::string& sCall : m_vCalls) {
            if (sCall.compare(0, 11, "checkpoint ") != 0 && sCall.compare(0, 6, "reset ") != 0) {
                vWrites.push_back(sCall);
            }
        }
        // The whole log goes, handler calls included. After a take, m_vCalls therefore holds just
        // what happened since, and a test can compare it with an empty list to rule out
        // checkpoints and resets as well as writes.
        m_vCalls.clear();
        return vWrites;
    }

    std::shared_ptr<fc::MeshSO> m_pTarget;
    std::set<int> m_Triangles;

private:
    int m_nType;
};

// The keys of each panel. The reduce, remesh, replace and UV-generator tools
// are found by interface, so their fakes carry a type no panel is chosen by.
constexpr int NoPanelType = 999;
// A key set lists its groups first and its keys second. The kind of each key matters beyond
// registration: the tests look a key up in m_Ints to decide whether a stored value is an integer
// or a float, so an integer parameter has to be an IntKey. Tests that signal a change notify
// vGroups.front(), so the panel's own group must come first.
const KeySet RemeshKeys = {
    {fc::IRemesh::GetParameterGroupName()},
    {IntKey(fc::IRemesh::kGoalType), FloatKey(fc::IRemesh::kDensity), FloatKey(fc::IRemesh::kEdgeLengthWorld),
     FloatKey(fc::IRemesh::kSmooth), FloatKey(fc::IRemesh::kNormalThreshold), IntKey(fc::IRemesh::kIterations),
     FloatKey(fc::IRemesh::kTransitionWidthWorld), BoolKey(fc::IRemesh::kPreserveGroups),
     BoolKey(fc::IRemesh::kSmoothAcrossGroups), BoolKey(fc::IRemesh::kFindSharpEdges),
     FloatKey(fc::IRemesh::kSharpThreshold), IntKey(fc::IRemesh::kBoundaryMode)}};
const KeySet ReduceKeys = {
    {fc::IReduce::GetParameterGroupName()},
    {IntKey(fc::IReduce::kGoalType), IntKey(fc::IReduce::kReduceMetric), FloatKey(fc::IReduce::kPercentage),
     IntKey(fc::IReduce::kTriangleCount), FloatKey(fc::IReduce::kMaxDeviationWorld),
     BoolKey(fc::IReduce::kPreserveBoundary), BoolKey(fc::IReduce::kPreserveGroups)}};
const KeySet UVGeneratorKeys = {{fc::IUVGenerator::GetParameterGroupName()},
                                {IntKey(fc::IUVGenerator::kMapType), FloatKey(fc::IUVGenerator::kInputSmoothingAlpha)}};
const KeySet UnwrapKeys = {{fc::IUnwrap::GetParameterGroupName()},
                           {IntKey(fc::IUnwrap::kElementMode), IntKey(fc::IUnwrap::kAlgorithm),
                            IntKey(fc::IUnwrap::kPackingMode), FloatKey(fc::IUnwrap::kPackingWidth),
                            FloatKey(fc::IUnwrap::kPackingHeight), FloatKey(fc::IUnwrap::kPackingBorder)}};
// The group comes from the bridge tool but the key from the two-region tool, so a change to either
// class shows up in this set.
const KeySet BridgeKeys = {{fc::BridgeTool::ParameterGroup}, {FloatKey(fc::TwoRegionEditTool::kRefine)}};
const KeySet OffsetKeys = {
    {fc::IOffset::GetParameterGroupName()},
    {FloatKey(fc::IOffset::kOffsetWorld), FloatKey(fc::IOffset::kDensity), FloatKey(fc::IOffset::kSmooth),
     FloatKey(fc::IOffset::kSoftenWorld), BoolKey(fc::IOffset::kConnected), BoolKey(fc::IOffset::kFixedBoundary),
     BoolKey(fc::IOffset::kPreserveGroups)}};
const KeySet ReplaceKeys = {
    {fc::IReplace::GetParameterGroupName()},
    {IntKey(fc::IReplace::kReplaceType), FloatKey(fc::IReplace::kDensity), FloatKey(fc::IReplace::kSmooth),
     FloatKey(fc::IReplace::kScale), FloatKey(fc::IReplace::kBoundaryRotate), BoolKey(fc::IReplace::kCreateNewGroups)}};
const KeySet SmoothBoundaryKeys = {
    {fc::SmoothBoundaryTool::ParameterGroup},
    {FloatKey(fc::ISmoothBoundary::kSmoothness), FloatKey(fc::ISmoothBoundary::kPreserveShape),
     IntKey(fc::ISmoothBoundary::kIterations), IntKey(fc::ISmoothBoundary::kExpandLoops),
     BoolKey(fc::ISmoothBoundary::kPreserveBoundary), BoolKey(fc::ISmoothBoundary::kPreserveGroupBorders),
     BoolKey(fc::ISmoothBoundary::kProjectToTarget)}};
const KeySet SmootherKeys = {{fc::SmoothTool::ParameterGroup},
                             {IntKey(fc::ISmoother::kSmoothType), FloatKey(fc::ISmoother::kSmooth),
                              FloatKey(fc::ISmoother::kScale), IntKey(fc::ISmoother::kConstraintRings)}};
const KeySet FaceGroupKeys = {
    {fc::GenerateFaceGroupsTool::ParameterGroup},
    {IntKey(fc::GenerateFaceGroupsTool::kMode), FloatKey(fc::GenerateFaceGroupsTool::kAngleThreshold),
     IntKey(fc::GenerateFaceGroupsTool::kSmallGroupThreshold)}};
const KeySet FitPrimitiveKeys = {
    {fc::FitPrimitiveTool::ParameterGroup},
    {IntKey(fc::FitPrimitiveTool::kPrimitiveType), BoolKey(fc::FitPrimitiveTool::kSinglePrimitive),
     BoolKey(fc::FitPrimitiveTool::kCreateNewObjects)}};

/// The key set without the keys (given without their kind prefix).
KeySet Without(KeySet keys, const std::set<std::string>& sDropped)
{
    // The set arrives by value, so dropping keys leaves the shared constant untouched. Order and
    // groups are kept, and a dropped name that is not in the set is ignored. The result stands for
    // a tool that has the panel's group but lacks some of its parameters.
    std::vector<fc::test::PanelKey> vKept;
    for (const fc::test::PanelKey& key : keys.vKeys) {
        if (sDropped.count(key.sKey) == 0) {
            vKept.push_back(key);
        }
    }
    keys.vKeys = vKept;
    return keys;
}

/// A mesh object with nLive separate triangles, after nFreed more were added
/// and removed (their slots stay counted in the mesh's triangle id bound).
std::shared_ptr<fc::MeshSO> TrianglesObject(unsigned nLive, unsigned nFreed)
{
    // Every triangle gets three vertices of its own, one row per triangle along y, so removing one
    // cannot touch another. All triangles are appended before any is removed; otherwise a later
    // append could reuse a freed slot and the id bound would no longer be nLive + nFreed, which
    // the reduce budget test asserts.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned nTotal = nLive + nFreed;
    std::vector<unsigned> vTriangles;
    for (unsigned k = 0; k < nTotal; ++k) {
        const float y = static_cast<float>(k);
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0.0f, y, 0.0f));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1.0f, y, 0.0f));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.0f, y + 0.5f, 0.0f));
        vTriangles.push_back(mesh.AppendTriangle(a, b, c));
    }
    // Every other slot first, so that freed slots lie among live ones.
    unsigned nRemoved = 0;
    // Two passes over the slots, even ones first and then odd ones, stopping at nFreed removals.
    // With 3 live and 50 freed there are 53 slots: the first pass frees the 27 even slots 0 to 52,
    // the second the 23 odd slots 1 to 45, and slots 47, 49 and 51 stay live. With nFreed 0
    // nothing is removed, and with nLive 0 both passes together empty the mesh.
    for (const unsigned nStart : {0u, 1u}) {
        for (unsigned k = nStart; k < nTotal && nRemoved < nFreed; k += 2, ++nRemoved) {
            mesh.RemoveTriangle(vTriangles[k]);
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// ---- the tables ------------------------------------------------------------------------------

/// An enable condition as the tables state it.
struct Condition
{
    // IntNotIn exists for the tables alone. ReadCondition reports an integer predicate as IntIn
    // with the values it accepted, and FormatCondition writes both kinds as the accepted values,
    // so the two forms compare equal.
    enum Kind
    {
        Always,      // no predicate
        IntIn,       // the integer parameter is one of the values
        IntNotIn,    // ... is none of them
        BoolIsTrue,  // the boolean parameter is on
        Never        // a constant false
    };
    // A default Condition means no predicate, which is what a table row without When() and a built
    // row without an enable function both end up with.
    Kind eKind = Always;
    // Normally the parameter the condition depends on. With kind Always a non-empty text names a
    // predicate that was found but not expected, and FormatCondition prints it so that the row
    // cannot match.
    std::string sKey;
    std::set<int> values;
};

// The factories let a table row read as a sentence: When(In(key, {0, 1, 3})) lists the modes in
// which the row is enabled, and NotIn lists those in which it is not.
Condition In(const char* pKey, std::set<int> values) { return {Condition::IntIn, pKey, std::move(values)}; }
Condition NotIn(const char* pKey, std::set<int> values) { return {Condition::IntNotIn, pKey, std::move(values)}; }
Condition IsOn(const char* pKey) { return {Condition::BoolIsTrue, pKey, {}}; }
Condition Never() { return {Condition::Never, "", {}}; }

/// One row of a golden table. Sliders start on the builder's defaults (track
/// 0..1, value type 0, precision 2) and the table sets what differs.
struct Row
{
    // Takes the three things every kind of row has. The remaining fields keep their defaults
    // unless the table overrides them, and FormatRow prints only the fields that belong to the
    // row's kind, so a stray default on another kind does no harm.
    Row(ToolParamWidget::Type eKind_, std::string sKey_, std::string sLabel_)
        : eKind(eKind_), sKey(std::move(sKey_)), sLabel(std::move(sLabel_))
    {
    }

    ToolParamWidget::Type eKind;
    std::string sKey;
    std::string sLabel;
    int nHeight = 15;
    float fMin = 0.0f;
    float fMax = 1.0f;
    // Separates "no shown range was set" from a range that happens to be 0..0; the two shown
    // bounds are printed only when this is on.
    bool bShown = false;
    float fShownMin = 0.0f;
    float fShownMax = 0.0f;
    int nValueType = 0;
    int nPrecision = 2;
    // Holds a slider's units as well as the suffix of a text entry; FormatRow words the two
    // differently.
    std::string sUnits;  // empty: none
    std::vector<std::pair<double, double>> vSnaps;
    std::vector<std::string> vItems;
    Condition condition;

    // This setter and the ones after it return the row itself so that a table can chain them on a
    // temporary. The finished row is copied into the table within the same expression, so the
    // reference does not outlive the temporary.
    Row& Track(float a, float b)
    {
        fMin = a;
        fMax = b;
        return *this;
    }
    Row& Shown(float a, float b)
    {
        bShown = true;
        fShownMin = a;
        fShownMax = b;
        return *this;
    }
    Row& Type(int n)
    {
        nValueType = n;
        return *this;
    }
    Row& Precision(int n)
    {
        nPrecision = n;
        return *this;
    }
    Row& Units(std::string s)
    {
        sUnits = std::move(s);
        return *this;
    }
    // Adds to the list instead of replacing it, so several snap points can be chained; their order
    // counts in the comparison.
    Row& Snap(double fValue, double fTolerance)
    {
        vSnaps.emplace_back(fValue, fTolerance);
        return *this;
    }
    Row& When(Condition c)
    {
        condition = std::move(c);
        return *this;
    }
};

Row Spacer(int nHeight)
{
    Row row{ToolParamWidget::Spacer, "", ""};
    row.nHeight = nHeight;
    return row;
}
Row Label(std::string sLabel) { return Row{ToolParamWidget::Label, "", std::move(sLabel)}; }
Row Toggle(std::string sKey, std::string sLabel)
{
    return Row{ToolParamWidget::ToggleBox, std::move(sKey), std::move(sLabel)};
}
Row Slider(std::string sKey, std::string sLabel)
{
    return Row{ToolParamWidget::SliderBar, std::move(sKey), std::move(sLabel)};
}
// Text entries start on four decimals where sliders start on two. A table row that expects another
// number says so with Precision(), as the packing entries do with 3.
Row Text(std::string sKey, std::string sLabel)
{
    Row row{ToolParamWidget::TextEdit, std::move(sKey), std::move(sLabel)};
    row.nPrecision = 4;
    return row;
}
// The items are given as "value=text", the form DescribeSpec makes from a built drop-down, so both
// the stored number and the wording of an item are checked, in order.
Row Mode(std::string sKey, std::string sLabel, std::vector<std::string> vItems)
{
    Row row{ToolParamWidget::ModeSelection, std::move(sKey), std::move(sLabel)};
    row.vItems = std::move(vItems);
    return row;
}

// The values an enable condition is probed with.
constexpr int ProbeLow = -1;
// Predicates are tried on the ten values from -1 to 8, which includes numbers below and above the
// modes the conditions name. A predicate written as "not 3" is thereby told apart from one written
// as "0, 1 or 2": the first also accepts -1 and 4 to 8. A condition on a mode above 8 would need a
// higher limit.
constexpr int ProbeHigh = 8;

std::string FormatCondition(const Condition& c)
{
    // Writes the condition as the set of probe values that enable the row. NotIn(key, {3}) becomes
    // "when key in { -1 0 1 2 4 5 6 7 8 }", the same text a built predicate gets when it accepted
    // just those values.
    std::ostringstream text;
    switch (c.eKind) {
    case Condition::Always:
        // A predicate of an unexpected kind is named by it.
        if (!c.sKey.empty()) {
            text << " predicate " << c.sKey;
        }
        break;
    case Condition::IntIn:
    case Condition::IntNotIn: {
        text << " when " << c.sKey << " in {";
        for (int n = ProbeLow; n <= ProbeHigh; ++n) {
            // Both sides are booleans: a listed value is printed for IntIn and an unlisted one for
            // IntNotIn.
            if ((c.values.count(n) != 0) == (c.eKind == Condition::IntIn)) {
                text << ' ' << n;
            }
        }
        text << " }";
        break;
    }
    case Condition::BoolIsTrue:
        text << " when " << c.sKey << " on";
        break;
    case Condition::Never:
        text << " never";
        break;
    }
    return text.str();
}

std::string FormatFloat(double f)
{
    // Nine significant digits are enough to tell any two different floats apart, so rows agree in
    // text only if the floats are equal. The tables therefore compute their bounds in single
    // precision, with products such as 0.01f * L, instead of stating rounded decimals.
    std::ostringstream text;
    text << std::setprecision(9) << f;
    return text.str();
}

/// The row as text: the same text for a built spec and a table row that
/// agree.
std::string FormatRow(const Row& row)
{
    // Both sides of a golden comparison pass through this function, so a field left out here goes
    // unchecked. When a row kind or a spec gains a property, it has to be added here and in
    // DescribeSpec for the tables to notice it.
    std::ostringstream text;
    switch (row.eKind) {
    case ToolParamWidget::Spacer:
        text << "Spacer " << row.nHeight;
        break;
    case ToolParamWidget::Label:
        text << "Label \"" << row.sLabel << '"';
        break;
    case ToolParamWidget::ToggleBox:
        text << "Toggle " << row.sKey << " \"" << row.sLabel << '"';
        break;
    case ToolParamWidget::SliderBar:
        text << "Slider " << row.sKey << " \"" << row.sLabel << "\" " << FormatFloat(row.fMin) << ".."
             << FormatFloat(row.fMax);
        if (row.bShown) {
            text << " shown " << FormatFloat(row.fShownMin) << ".." << FormatFloat(row.fShownMax);
        }
        text << " type " << row.nValueType << " precision " << row.nPrecision;
        if (!row.sUnits.empty()) {
            // The "x1" states that the units are shown unscaled. DescribeSpec adds " scaled" to
            // the unit text of any slider whose scale is not 1, so such a slider cannot match a
            // table row.
            text << " units \"" << row.sUnits << "\" x1";
        }
        for (const auto& snap : row.vSnaps) {
            // The tolerance is a double and is printed with 17 digits, so that a float widened to
            // double differs from the plain double: 0.1f prints as 0.10000000149011612 and 0.1 as
            // 0.10000000000000001.
            text << " snap " << FormatFloat(snap.first) << '/' << std::setprecision(17) << snap.second;
        }
        break;
    case ToolParamWidget::ModeSelection:
        text << "Mode " << row.sKey << " \"" << row.sLabel << '"';
        for (const std::string& sItem : row.vItems) {
            text << ' ' << sItem;
        }
        break;
    case ToolParamWidget::TextEdit:
        text << "Text " << row.sKey << " \"" << row.sLabel << "\" precision " << row.nPrecision;
        if (!row.sUnits.empty()) {
            text << " suffix \"" << row.sUnits << '"';
        }
        break;
    }
    text << FormatCondition(row.condition);
    return text.str();
}

/// The enable condition of a built spec, read by asking it with the expected
/// condition's parameter at each probe value; a predicate of another kind
/// than expected is named by its kind.
Condition ReadCondition(const ToolParamWidget& spec, const Condition& expected, FakeSurfaceTool& tool)
{
    // The function is asked through the spec, so the answer is the one the panel itself would act
    // on. Its class is looked at first because that decides which kind of parameter has to be
    // varied.
    ToolPropsTrueFalseFn* pFn = spec.m_pEnabledFn.get();
    if (pFn == nullptr) {
        return {};
    }
    if (dynamic_cast<ConstantBoolParamTrueFalseFn*>(pFn) != nullptr) {
        // A constant true enables the row just as no predicate would, but it is reported under its
        // own name so that the tables can tell the two apart.
        return spec.IsEnabled() ? Condition{Condition::Always, "constant true", {}} : Never();
    }
    if (dynamic_cast<SimpleBoolParamTrueFalseFn*>(pFn) != nullptr) {
        // Values are changed directly in the tool's map and not through a parameter setter, so
        // probing logs no write and CheckGolden can still demand an empty log afterwards. The
        // index operator creates an entry for a name the tool lacks, such as "?".
        bool& bValue = tool.m_Bools[expected.sKey];
        const bool bKept = bValue;
        bValue = false;
        const bool bOff = spec.IsEnabled();
        bValue = true;
        const bool bOn = spec.IsEnabled();
        bValue = bKept;
        // The row must be on for true and off for false. A predicate on some other boolean gives
        // the same answer twice, and an inverted one gives the opposite pair; both come out as
        // "another boolean" and fail the comparison.
        if (bOn && !bOff) {
            return IsOn(expected.sKey.c_str());
        }
        return {Condition::BoolIsTrue, "another boolean", {}};
    }
    if (dynamic_cast<SimpleIntParamTrueFalseFn*>(pFn) != nullptr) {
        int& nValue = tool.m_Ints[expected.sKey];
        const int nKept = nValue;
        // Collects the accepted values whatever the predicate looks like inside. If it depends on
        // a parameter other than the expected one, changing this one has no effect, and the set is
        // either empty or holds all ten probe values, which no table row states.
        Condition c{Condition::IntIn, expected.sKey, {}};
        for (int n = ProbeLow; n <= ProbeHigh; ++n) {
            nValue = n;
            if (spec.IsEnabled()) {
                c.values.insert(n);
            }
        }
        nValue = nKept;
        return c;
    }
    return {Condition::Always, "other predicate", {}};
}

/// The built spec as a table row (its condition read against the expected
/// row's), formatted.
std::string DescribeSpec(const ToolParamWidget& spec, const Row& expected, FakeSurfaceTool& tool)
{
    // Translates the built spec into the table's own type so that FormatRow can word both alike.
    // The casts below rely on m_eType naming the spec's real class.
    Row row{spec.m_eType, spec.m_sParamName, spec.m_sLabel.toStdString()};
    row.nHeight = spec.m_nHeight;
    switch (spec.m_eType) {
    case ToolParamWidget::Spacer:
    case ToolParamWidget::ToggleBox:
        break;
    case ToolParamWidget::Label:
        if (!static_cast<const ToolParamLabel&>(spec).m_sSecondText.isEmpty()) {
            // No table label has a second text, so a label that gains one is marked here and fails
            // the comparison instead of passing unseen.
            row.sLabel += " with a second text";
        }
        break;
    case ToolParamWidget::SliderBar: {
        const auto& slider = static_cast<const ToolParamSliderBar&>(spec);
        row.Track(slider.m_fMin, slider.m_fMax).Type(slider.m_nValueType).Precision(slider.m_nPrecision);
        if (slider.m_bHasShownRange) {
            row.Shown(slider.m_fShownMin, slider.m_fShownMax);
        }
        if (slider.m_bHasUnits) {
            // The bar's own scale is folded into the unit text because a Row has no field for it.
            row.Units(slider.m_fUnitsScale == 1.0f ? slider.m_sUnits : slider.m_sUnits + " scaled");
        }
        row.vSnaps = slider.m_vSnapValues;
        break;
    }
    case ToolParamWidget::ModeSelection:
        for (const auto& item : static_cast<const ToolParamModeSelection&>(spec).m_vItems) {
            row.vItems.push_back(std::to_string(item.first) + "=" + item.second.toStdString());
        }
        break;
    case ToolParamWidget::TextEdit: {
        const auto& edit = static_cast<const ToolParamTextEdit&>(spec);
        row.Precision(edit.m_nPrecision);
        if (edit.m_bHasSuffix) {
            row.Units(edit.m_sSuffix);
        }
        break;
    }
    }
    // An expected condition is read with its own parameter; a surplus
    // predicate shows as one on the parameter "?".
    Condition probe = expected.condition;
    // An expected Never has an empty key too. That does no harm, as a constant predicate is
    // recognised before the key is used.
    if (probe.sKey.empty()) {
        probe.sKey = "?";
    }
    row.condition = ReadCondition(spec, probe, tool);
    return FormatRow(row);
}

/// "Title | group framed|unframed settings|nosettings collapse|nocollapse
/// collapsed|expanded" and the icon when there is one.
std::string DescribePanel(const fcStandardToolProperties& panel)
{
    // The collapsed state is read with isHidden(), which tells whether the rows themselves were
    // hidden. The parent of these panels is never shown here, so isVisible() would be false for an
    // expanded panel as well.
    std::ostringstream text;
    text << panel.GetTitle().toStdString() << " | " << panel.GetGroupName() << ' '
         << (panel.isFramed() ? "framed" : "unframed") << ' '
         << (panel.GetShowSettingsButton() ? "settings" : "nosettings") << ' '
         << (panel.GetShowExpandButton() ? "collapse" : "nocollapse") << ' '
         << (panel.GetRowsWidget()->isHidden() ? "collapsed" : "expanded");
    if (!panel.GetIconName().isEmpty()) {
        text << " icon " << panel.GetIconName().toStdString();
    }
    return text.str();
}

std::string Abbr(int nUnits)
{
    switch (nUnits) {
    case 1:
        return "cm";
    case 2:
        return "in";
    case 3:
        return "mm";
    default:
        return "??";
    }
}

/// One millimetre in scene units, in single precision.
float MillimetreIn(int nUnits)
{
    switch (nUnits) {
    case 1:
        return static_cast<float>(1.0 / 10.0);
    case 2:
        return static_cast<float>(1.0 / 25.4);
    default:
        return 1.0f;
    }
}

// The remesh tables use this edge length, the reduce tables a target of this
// many triangles.
constexpr float TableEdgeLength = 0.5f;
constexpr unsigned TableTriangles = 1000;

std::vector<Row> RemeshRows(int nUnits)
{
    // With the table's length of 0.5 the edge length slider runs over 0.125..1 and accepts
    // 0.005..50, and the transition slider runs over 0..5 and accepts 0..500. The unit changes the
    // label only: the length is already in scene units and is not converted.
    const float L = TableEdgeLength;
    return {Label("T:Remesh Mode"),
            Mode(fc::IRemesh::kGoalType, "T:Remesh Type",
                 {"0=T:Relative Density", "1=T:Adaptive Density", "2=T:Target Edge Length", "3=T:Linear Subdivision"}),
            Spacer(3),
            Slider(fc::IRemesh::kDensity, "T:Density").Type(1).Units("%").When(In(fc::IRemesh::kGoalType, {0, 1, 3})),
            Slider(fc::IRemesh::kEdgeLengthWorld, "T:Edge Length")
                .Track(0.25f * L, 2.0f * L)
                .Shown(0.01f * L, 100.0f * L)
                .Type(2)
                .Units(Abbr(nUnits))
                .When(In(fc::IRemesh::kGoalType, {2})),
            Slider(fc::IRemesh::kSmooth, "T:Regularity").When(NotIn(fc::IRemesh::kGoalType, {3})),
            Slider(fc::IRemesh::kNormalThreshold, "T:Threshold").When(In(fc::IRemesh::kGoalType, {1})),
            Slider(fc::IRemesh::kIterations, "T:Iterations").Track(1, 30).Shown(1, 1000).Type(3),
            Slider(fc::IRemesh::kTransitionWidthWorld, "T:Transition")
                .Track(0, 10.0f * L)
                .Shown(0, 1000.0f * L)
                .Type(0)
                .Units(Abbr(nUnits)),
            Toggle(fc::IRemesh::kPreserveGroups, "T:Preserve Group Borders"),
            Toggle(fc::IRemesh::kSmoothAcrossGroups, "T:Smooth Group Boundaries"),
            Toggle(fc::IRemesh::kFindSharpEdges, "T:Preserve Sharp Edges"),
            Slider(fc::IRemesh::kSharpThreshold, "T:Sharp Threshold")
                .Track(0, 90)
                .Type(2)
                .When(IsOn(fc::IRemesh::kFindSharpEdges)),
            Spacer(3),
            Label("T:Boundary Mode"),
            Mode(fc::IRemesh::kBoundaryMode, "T:Boundary Mode",
                 {"0=T:Free Boundary", "1=T:Fixed Boundary", "2=T:Refined Boundary"})};
}

std::vector<Row> ReduceRows(int nUnits)
{
    // S scales the deviation range to the scene. In centimetres it is 0.1, which gives a track of
    // 0.001..0.1 and a shown range of 0.0001..10. The triangle count's track ends one below the
    // target's count, at 999 for 1000 triangles.
    const float S = MillimetreIn(nUnits);
    return {
        Label("T:Reduce Target"),
        Mode(fc::IReduce::kGoalType, "T:Reduce Type", {"0=T:Percentage", "1=T:Triangle Budget", "2=T:Max Deviation"}),
        Spacer(1), Label("T:Reduce Type"),
        Mode(fc::IReduce::kReduceMetric, "T:Priority", {"0=T:Uniform", "1=T:Shape Preserving"}), Spacer(3),
        Slider(fc::IReduce::kPercentage, "T:Percentage").Type(0).Units("%").When(In(fc::IReduce::kGoalType, {0})),
        Slider(fc::IReduce::kTriangleCount, "T:Tri Count")
            .Track(3, static_cast<float>(TableTriangles - 1))
            .Type(3)
            .When(In(fc::IReduce::kGoalType, {1})),
        // Decimals enough for the hundredth of a millimetre at the low
        // end of the track in every unit (two would round it away in
        // centimetres and inches).
        Slider(fc::IReduce::kMaxDeviationWorld, "T:Max Deviation")
            .Track(0.01f * S, S)
            .Shown(0.001f * S, 100.0f * S)
            .Type(2)
            .Precision(nUnits == 1   ? 3
                       : nUnits == 2 ? 4
                                     : 2)
            .Units(Abbr(nUnits))
            .When(In(fc::IReduce::kGoalType, {2})),
        Toggle(fc::IReduce::kPreserveBoundary, "T:Preserve Boundaries"),
        Toggle(fc::IReduce::kPreserveGroups, "Preserve Group Boundaries")};
}

std::vector<Row> UVGeneratorRows(int)
{
    // Neither row carries a unit or a condition, so the same table has to hold for every unit
    // code.
    return {Mode(fc::IUVGenerator::kMapType, "T:Type", {"0=T:Conformal", "1=T:Rigid"}),
            Slider(fc::IUVGenerator::kInputSmoothingAlpha, "T:Input Smoothing").Track(0, 0.1f)};
}

std::vector<Row> UnwrapRows(int nUnits)
{
    // The texts have no "T:" because this panel shows them in English. The four leading spaces of
    // the packing entries belong to their labels, and the tests of disabled rows have to spell
    // them the same way.
    return {Label("Unwrap Elements"),
            Mode(fc::IUnwrap::kElementMode, "Type", {"0=By Components", "1=By Groups"}),
            Spacer(4),
            Label("Unwrap Type"),
            Mode(fc::IUnwrap::kAlgorithm, "Algorithm", {"0=Rigid", "1=Conformal"}),
            Spacer(4),
            Label("Packing Type"),
            Mode(fc::IUnwrap::kPackingMode, "Packing Mode", {"0=Stacked", "1=Line", "2=Optimized"}),
            Spacer(4),
            Label("Pack Settings"),
            Text(fc::IUnwrap::kPackingWidth, "    Width")
                .Units(Abbr(nUnits))
                .Precision(3)
                .When(In(fc::IUnwrap::kPackingMode, {2})),
            Text(fc::IUnwrap::kPackingHeight, "    Height")
                .Units(Abbr(nUnits))
                .Precision(3)
                .When(In(fc::IUnwrap::kPackingMode, {2})),
            Text(fc::IUnwrap::kPackingBorder, "    Border")
                .Units(Abbr(nUnits))
                .Precision(3)
                .When(In(fc::IUnwrap::kPackingMode, {1, 2}))};
}

std::vector<Row> BridgeRows(int)
{
    return {Slider(fc::TwoRegionEditTool::kRefine, "T:Refine").Type(0)};
}

std::vector<Row> OffsetRows(int nUnits)
{
    // The ranges are plain numbers in whatever unit the scene has, so -10..10 means millimetres in
    // one scene and inches in another. Only the precision of the distance depends on the unit: two
    // decimals for millimetres and three for the rest, the unknown code included.
    return {
        Slider(fc::IOffset::kOffsetWorld, "T:Distance")
            .Track(-10, 10)
            .Shown(-1000, 1000)
            .Type(2)
            .Units(Abbr(nUnits))
            .Precision(nUnits == 3 ? 2 : 3),
        Slider(fc::IOffset::kDensity, "T:Accuracy"),
        Slider(fc::IOffset::kSmooth, "T:Regularity"),
        Slider(fc::IOffset::kSoftenWorld, "T:Soft Transition").Track(0, 50).Shown(0, 1000).Type(2).Units(Abbr(nUnits)),
        Toggle(fc::IOffset::kConnected, "T:Connected"),
        Toggle(fc::IOffset::kFixedBoundary, "T:Preserve Boundary"),
        Toggle(fc::IOffset::kPreserveGroups, "T:Preserve Groups")};
}

std::vector<Row> ReplaceRows(int)
{
    // Narrowed to float here, so that both ends of the bulge track equal the single-precision
    // value of pi. The rows open up step by step: type 0 enables none of the four sliders, type 1
    // the refine slider, type 2 all of them.
    const float fPi = 3.14159265358979f;
    return {Label("T:Replace/Fill Type"),
            Mode(fc::IReplace::kReplaceType, "T:Type", {"0=T:Flat Minimal", "1=T:Flat Remeshed", "2=T:Smooth MVC"}),
            Spacer(3),
            Slider(fc::IReplace::kDensity, "T:Refine").When(In(fc::IReplace::kReplaceType, {1, 2})),
            Slider(fc::IReplace::kSmooth, "T:Smooth").When(In(fc::IReplace::kReplaceType, {2})),
            Slider(fc::IReplace::kScale, "T:Scale").Track(0.1f, 4).Type(2).When(In(fc::IReplace::kReplaceType, {2})),
            Slider(fc::IReplace::kBoundaryRotate, "T:Bulge")
                .Track(-fPi, fPi)
                .Type(1)
                .When(In(fc::IReplace::kReplaceType, {2})),
            Toggle(fc::IReplace::kCreateNewGroups, "Create New Groups")};
}

/// The smooth-boundary rows; "Project to Target" is never enabled in a scene
/// without a projection target.
std::vector<Row> SmoothBoundaryRows(bool bTarget)
{
    // With a target the row has no predicate at all, rather than one that is true. A constant true
    // would be reported as a predicate and fail the comparison.
    Row project = Toggle(fc::ISmoothBoundary::kProjectToTarget, "Project to Target");
    if (!bTarget) {
        project.When(Never());
    }
    return {Slider(fc::ISmoothBoundary::kSmoothness, "T:Smoothness"),
            Slider(fc::ISmoothBoundary::kPreserveShape, "T:Preserve Shape"),
            Slider(fc::ISmoothBoundary::kIterations, "T:Iterations").Track(0, 100).Shown(0, 1000).Type(3),
            Slider(fc::ISmoothBoundary::kExpandLoops, "T:Border Rings").Track(0, 10).Type(3),
            Toggle(fc::ISmoothBoundary::kPreserveBoundary, "T:Preserve Mesh Boundary"),
            Toggle(fc::ISmoothBoundary::kPreserveGroupBorders, "Preserve Group Borders"),
            project};
}

std::vector<Row> SmootherRows(int)
{
    // The snap tolerance is the float 0.1f widened to double, as the row text prints it with
    // enough digits to see the difference from 0.1. The scale's condition is stated as "not type
    // 2", so it also holds for numbers that are not in the drop-down.
    return {Label("Smoothing Type"),
            Mode(fc::ISmoother::kSmoothType, "Type", {"0=Shape Preserving", "1=Uniform Triangles", "2=Max Smoothness"}),
            Slider(fc::ISmoother::kSmooth, "Smoothing").Track(-2, 1).Type(2).Snap(0.0, static_cast<double>(0.1f)),
            Slider(fc::ISmoother::kScale, "Smoothing Scale")
                .Track(1, 100)
                .Shown(0.01f, 10000)
                .Type(2)
                .When(NotIn(fc::ISmoother::kSmoothType, {2})),
            Slider(fc::ISmoother::kConstraintRings, "Constraint Rings").Track(1, 10).Type(3)};
}

std::vector<Row> FaceGroupRows(int)
{
    // The same translated text serves as heading and as the drop-down's name, while "Size Thresh"
    // is expected untranslated.
    return {Label("T:Mode"), Mode(fc::GenerateFaceGroupsTool::kMode, "T:Mode", {"0=T:Edge Angle", "1=T:Normal Angle"}),
            Slider(fc::GenerateFaceGroupsTool::kAngleThreshold, "T:Angle Thresh").Track(0, 80).Type(2),
            Slider(fc::GenerateFaceGroupsTool::kSmallGroupThreshold, "Size Thresh").Track(0, 50).Type(3)};
}

std::vector<Row> FitPrimitiveRows(int)
{
    return {Label("T:Primitive Type"),
            Mode(fc::FitPrimitiveTool::kPrimitiveType, "T:Primitive",
                 {"0=T:Square", "1=T:Rectangle", "2=T:Cylinder", "3=T:Sphere from plane", "4=T:Sphere best-fit",
                  "5=T:Disc from plane", "6=T:Linear Sweep", "7=T:Convex Hull"}),
            Spacer(3), Toggle(fc::FitPrimitiveTool::kSinglePrimitive, "T:Single Primitive"),
            Toggle(fc::FitPrimitiveTool::kCreateNewObjects, "T:Create New Objects")};
}

using Builder = std::function<fcStandardToolProperties*(std::shared_ptr<fc::Tool>, QWidget*)>;

/// What the test sets up before a build: the tool's target object (the
/// reduce panel's) and whether the scene has a projection target.
struct Scenario
{
    // More than 0 makes MakeTool give the tool a mesh object with that many live triangles and no
    // freed slots.
    unsigned nTargetTriangles = 0;  // 0: no target object
    bool bProjectionTarget = false;
    // The default 0 leaves the parameter alone, so a test that needs a real zero, a negative
    // number or NaN has to write it into m_Floats itself.
    float fEdgeLength = 0.0f;  // "edgeLengthWorld"; 0: left at 0
};

struct GoldenCase
{
    // Becomes part of the test's name through ParamName, so it has to be unique within its table
    // and made of letters, digits and underscores, as GoogleTest requires of parameter names.
    const char* pName;
    Builder build;
    int nType;
    // Points at one of the key sets above, which live as long as the program; the same holds for
    // the pointers kept to the cases themselves.
    const KeySet* pKeys;
    std::string sPanel;
    // Called with the unit code, since labels, ranges and precisions can depend on it. A table
    // that does not depend on it ignores the argument.
    std::function<std::vector<Row>(int)> rows;
    Scenario scenario;
};

// The panel text is compared whole: title, group, frame, settings button, collapse button, state
// and icon. Remesh and reduce bring a scenario because their ranges are taken from the tool at
// build time.
const GoldenCase RemeshReduceUVCases[] = {
    {"Remesh",
     &fcPropertiesBarBuilder::BuildIRemeshProperties,
     NoPanelType,
     &RemeshKeys,
     "T:Remesh | IRemesh unframed settings nocollapse expanded",
     RemeshRows,
     {0, false, TableEdgeLength}},
    {"Reduce",
     &fcPropertiesBarBuilder::BuildIReduceProperties,
     NoPanelType,
     &ReduceKeys,
     "T:Reduce | IReduce unframed settings nocollapse expanded",
     ReduceRows,
     {TableTriangles, false}},
    {"UVGenerator",
     &fcPropertiesBarBuilder::BuildIUVGeneratorProperties,
     NoPanelType,
     &UVGeneratorKeys,
     "T:UV Generator | IUVGenerator unframed nosettings nocollapse expanded",
     UVGeneratorRows,
     {}},
    {"Unwrap",
     &fcPropertiesBarBuilder::BuildIUnwrapProperties,
     fc::ToolTypeId::Unwrap,
     &UnwrapKeys,
     "Unwrap | IUnwrap unframed nosettings nocollapse expanded icon unwrap2x.png",
     UnwrapRows,
     {}},
};

// The smooth boundary panel appears twice, without and with a projection target, because its last
// row differs. The two cases share builder, type and keys; just the scenario and the expected rows
// change.
const GoldenCase SurfaceEditCases[] = {
    {"Bridge",
     &fcPropertiesBarBuilder::BuildIBridgeProperties,
     fc::ToolTypeId::Bridge,
     &BridgeKeys,
     "T:Bridge | IBridge unframed nosettings nocollapse expanded",
     BridgeRows,
     {}},
    {"Offset",
     &fcPropertiesBarBuilder::BuildIOffsetProperties,
     fc::ToolTypeId::Offset,
     &OffsetKeys,
     "T:Offset | IOffset unframed settings nocollapse expanded",
     OffsetRows,
     {}},
    {"Replace",
     &fcPropertiesBarBuilder::BuildIReplaceProperties,
     NoPanelType,
     &ReplaceKeys,
     "T:Replace | IReplace unframed settings nocollapse expanded",
     ReplaceRows,
     {}},
    {"SmoothBoundary",
     &fcPropertiesBarBuilder::BuildISmoothBoundaryProperties,
     fc::ToolTypeId::SmoothBoundary,
     &SmoothBoundaryKeys,
     "T:Smooth Boundary | ISmoothBoundary unframed settings nocollapse expanded",
     [](int) { return SmoothBoundaryRows(false); },
     {}},
    {"SmoothBoundaryWithTarget",
     &fcPropertiesBarBuilder::BuildISmoothBoundaryProperties,
     fc::ToolTypeId::SmoothBoundary,
     &SmoothBoundaryKeys,
     "T:Smooth Boundary | ISmoothBoundary unframed settings nocollapse expanded",
     [](int) { return SmoothBoundaryRows(true); },
     {0, true}},
    {"Smoother",
     &fcPropertiesBarBuilder::BuildISmootherProperties,
     fc::ToolTypeId::Smooth,
     &SmootherKeys,
     "Smooth | ISmoother unframed settings nocollapse expanded",
     SmootherRows,
     {}},
    {"FaceGroup",
     &fcPropertiesBarBuilder::BuildIFaceGroupGeneratorProperties,
     fc::ToolTypeId::GenerateFaceGroups,
     &FaceGroupKeys,
     "T:Face Group | IFaceGroupGenerator unframed settings nocollapse expanded icon generate_face_groups2x.png",
     FaceGroupRows,
     {}},
    {"FitPrimitive",
     &fcPropertiesBarBuilder::BuildIFitPrimitiveProperties,
     fc::ToolTypeId::FitPrimitive,
     &FitPrimitiveKeys,
     "T:Fit Primitive | IFitPrimitive unframed settings nocollapse expanded",
     FitPrimitiveRows,
     {}},
};

/// Marks every text of the builders with "T:".
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator that has loaded nothing reports itself empty. This one makes its answers in
    // translate(), so it has to say that it has content.
    bool isEmpty() const override { return false; }
    QString translate(const char* pContext, const char* pSource, const char* /*pDisambiguation*/,
                      int /*n*/) const override
    {
        // A null string tells Qt that this translator has no answer, and the lookup goes on to
        // other translators and finally the source text. Texts of other classes thus stay
        // unmarked, and a "T:" proves that the text was looked up in the builder's own context.
        if (QLatin1String(pContext) != QLatin1String("fcPropertiesBarBuilder")) {
            return QString();
        }
        return QStringLiteral("T:") + QString::fromUtf8(pSource);
    }
};

// ---- fixture ---------------------------------------------------------------------------------

class SurfaceEditPanelBuildersTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        // The parent is made last, once the display and the main window are there. TearDown also
        // works if set-up ended earlier, since resetting an empty pointer does nothing.
        fc::test::WindowTest::SetUp();
        REQUIRE_DISPLAY();
        Window();
        m_pParent = std::make_unique<QWidget>();
    }

    void TearDown() override
    {
        // Deleting the parent deletes the panels built under it. This comes before the base class
        // tears down, so no panel outlives the window set-up it was built in.
        m_pParent.reset();
        fc::test::WindowTest::TearDown();
    }

    QWidget* Parent() const { return m_pParent.get(); }

    /// A fake tool in the rig's scene, which is in the units and has the
    /// scenario's objects.
    std::shared_ptr<FakeSurfaceTool> MakeTool(int nType, const KeySet& keys, int nUnits,
                                              const Scenario& scenario = {})
    {
        // The units are set before the builder runs because a panel takes them over when it is
        // built. Every call sets them again, so a loop may change the scene's units without
        // disturbing its next round.
        m_Rig.pScene->SetUnits(nUnits, false);
        auto pTool = std::make_shared<FakeSurfaceTool>(nType, keys);
        // The manager is the tool's one link to the rig's scene; without it there would be no
        // scene to take units or a projection target from.
        pTool->SetToolManager(m_Rig.pManager);
        if (scenario.nTargetTriangles > 0) {
            pTool->m_pTarget = TrianglesObject(scenario.nTargetTriangles, 0);
        }
        if (scenario.fEdgeLength != 0.0f) {
            // Written into the value map and not through the parameter, so it leaves no entry in
            // the log. On a tool without this key the entry is simply never read by a panel.
            pTool->m_Floats[fc::IRemesh::kEdgeLengthWorld] = scenario.fEdgeLength;
        }
        if (scenario.bProjectionTarget) {
            auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
            m_Rig.pScene->AddSceneObject(pBox, false);
            // The target stays in the rig's scene after this tool is gone. A later tool in the
            // same test that must have none needs ClearProjectionTarget() first.
            m_Rig.pScene->SetProjectionTarget(pBox);
        }
        return pTool;
    }

    /// Builds the golden case in the units with the marking translator
    /// installed and checks it against its table.
    void CheckGolden(const GoldenCase& c, int nUnits)
    {
        const auto pTool = MakeTool(c.nType, *c.pKeys, nUnits, c.scenario);
        fcStandardToolProperties* pPanel = nullptr;
        {
            // The translator is installed for the build alone and removed before it goes out of
            // scope. The texts compared afterwards are those the panel stored while it was being
            // built.
            MarkingTranslator translator;
            QCoreApplication::installTranslator(&translator);
            pPanel = c.build(pTool, Parent());
            QCoreApplication::removeTranslator(&translator);
        }
        ASSERT_NE(pPanel, nullptr);
        EXPECT_EQ(pPanel->parentWidget(), Parent());
        EXPECT_EQ(DescribePanel(*pPanel), c.sPanel);
        EXPECT_EQ(pPanel->GetHeader()->title(), pPanel->GetTitle());

        const std::vector<Row> vExpected = c.rows(nUnits);
        // All rows are formatted first and compared as two lists. A failure then shows the whole
        // table with its differences, and a missing or surplus row fails too, because the lengths
        // differ.
        Rows vExpectedText;
        for (const Row& row : vExpected) {
            vExpectedText.push_back(FormatRow(row));
        }
        Rows vBuiltText;
        const auto& vSpecs = pPanel->GetParamWidgets();
        for (size_t i = 0; i < vSpecs.size(); ++i) {
            // A built row beyond the table's end has nothing to be read against. It is described
            // against a plain spacer, which has no key, so any predicate on it is probed with the
            // parameter "?".
            const Row unexpected = Spacer(0);
            vBuiltText.push_back(DescribeSpec(*vSpecs[i], i < vExpected.size() ? vExpected[i] : unexpected, *pTool));
            // Spacers and labels are included: each spec must have been given a widget, not just
            // been listed.
            EXPECT_NE(vSpecs[i]->m_pWidget, nullptr) << vBuiltText.back();
        }
        EXPECT_EQ(vBuiltText, vExpectedText);
        // Building writes nothing into the tool.
        EXPECT_EQ(pTool->TakeWrites(), Calls());
    }

    // Made anew for each test case, so units and projection targets do not leak from one test to
    // another, though they do carry over between the rounds of a loop inside one test.
    ManagerRig m_Rig;
    std::unique_ptr<QWidget> m_pParent;
};

struct GoldenParam
{
    const GoldenCase* pCase;
    int nUnits;
};

// GoogleTest finds this by argument type and uses it in failure messages; otherwise it would print
// the bytes of the struct, pointer included.
void PrintTo(const GoldenParam& p, std::ostream* pStream) { *pStream << p.pCase->pName << " units " << p.nUnits; }

template <size_t N>
std::vector<GoldenParam> InEveryUnit(const GoldenCase (&cases)[N])
{
    // The array is taken by reference so that its size is deduced and the stored pointers refer to
    // the static table's own elements. The 4 remesh, reduce and UV cases give 16 parameters and
    // the 8 surface-edit cases give 32.
    std::vector<GoldenParam> vParams;
    for (const GoldenCase& c : cases) {
        for (const int nUnits : {1, 2, 3, 99}) {
            vParams.push_back({&c, nUnits});
        }
    }
    return vParams;
}

std::string ParamName(const ::testing::TestParamInfo<GoldenParam>& info)
{
    // Gives names such as "Remesh_Units1", which can be used in a test filter to run one panel in
    // one unit.
    return std::string(info.param.pCase->pName) + "_Units" + std::to_string(info.param.nUnits);
}

class RemeshReduceUVPanelGoldenTest : public SurfaceEditPanelBuildersTest,
                                      public ::testing::WithParamInterface<GoldenParam>
{
};

TEST_P(RemeshReduceUVPanelGoldenTest, MatchesItsGoldenTable)
{
    CheckGolden(*GetParam().pCase, GetParam().nUnits);
}

INSTANTIATE_TEST_SUITE_P(Panels, RemeshReduceUVPanelGoldenTest, ::testing::ValuesIn(InEveryUnit(RemeshReduceUVCases)),
                         ParamName);

class SurfaceEditPanelGoldenTest : public SurfaceEditPanelBuildersTest,
                                   public ::testing::WithParamInterface<GoldenParam>
{
};

TEST_P(SurfaceEditPanelGoldenTest, MatchesItsGoldenTable) { CheckGolden(*GetParam().pCase, GetParam().nUnits); }

INSTANTIATE_TEST_SUITE_P(Panels, SurfaceEditPanelGoldenTest, ::testing::ValuesIn(InEveryUnit(SurfaceEditCases)),
                         ParamName);

// ---- build-time ranges -----------------------------------------------------------------------

/// The slider bar of the panel's row with the key.
QSliderBar* SliderOf(const fcStandardToolProperties& panel, const std::string& sKey)
{
    // Finds the row by key and not by position, so it keeps working when rows are added. A missing
    // row is recorded as a failure but does not end the test, so callers check for null before
    // using the result. A row whose widget is of another class also gives null, without a failure
    // of its own.
    for (const auto& pSpec : panel.GetParamWidgets()) {
        if (pSpec->m_eType == ToolParamWidget::SliderBar && pSpec->m_sParamName == sKey) {
            return qobject_cast<QSliderBar*>(pSpec->m_pWidget.data());
        }
    }
    ADD_FAILURE() << "no slider of " << sKey;
    return nullptr;
}

/// The track and shown range a slider bar was given.
struct Ranges
{
    double fMin;
    double fMax;
    // For a slider built without a separate shown range these two equal the track, as in {3, 999,
    // 3, 999}.
    double fShownMin;
    double fShownMax;
};

void ExpectRanges(const QSliderBar& bar, const Ranges& expected)
{
    // The comparison is in single precision with a tolerance of a few units in the last place, so
    // the expected numbers may be written as short decimals such as 0.0003937008.
    EXPECT_FLOAT_EQ(bar.minimum(), expected.fMin);
    EXPECT_FLOAT_EQ(bar.maximum(), expected.fMax);
    EXPECT_FLOAT_EQ(bar.visibleMinimum(), expected.fShownMin);
    EXPECT_FLOAT_EQ(bar.visibleMaximum(), expected.fShownMax);
}

/// Types a text into a slider's entry as a user would and returns the value
/// written into the tool (NaN when nothing was written).
float TypeInto(const fcStandardToolProperties& panel, FakeSurfaceTool& tool, const std::string& sKey,
               const char* pText)
{
    QSliderBar* pBar = SliderOf(panel, sKey);
    if (pBar == nullptr) {
        return NAN;
    }
    // From a value on the track that no case types, so that every typed
    // value is a change.
    pBar->setSliderValue(pBar->minimum() + 0.75 * (pBar->maximum() - pBar->minimum()));
    // Moving the bar above may itself have written to the tool. Clearing the log here makes sure
    // that what is found later comes from the typed text.
    tool.TakeWrites();
    pBar->lineEdit()->setText(QString::fromLatin1(pText));
    // Setting the text from code does not count as finished editing in Qt, so the slot that takes
    // over the entry is called by hand.
    pBar->onLineEditUpdateValue();
    if (tool.TakeWrites().empty()) {
        // NaN fails any EXPECT_NEAR, so an entry that was ignored is reported as a mismatch and
        // not mistaken for a written value.
        return NAN;
    }
    // An integer key is found in m_Ints, any other is taken from m_Floats. The value is the one
    // stored in the tool, after clamping and snapping, not the one displayed.
    return tool.m_Ints.count(sKey) != 0 ? static_cast<float>(tool.m_Ints[sKey]) : tool.m_Floats[sKey];
}

TEST_F(SurfaceEditPanelBuildersTest, RemeshRangesScaleWithTheEdgeLengthAtBuildTime)
{
    struct Case
    {
        const char* pName;
        int nUnits;
        bool bHasKey;
        float fEdgeLength;
        Ranges edge;
        Ranges transition;
    };
    // Without a usable edge length the ranges are those of length 1.
    const Ranges unitEdge = {0.25, 2, 0.01, 100};
    const Ranges unitTransition = {0, 10, 0, 1000};
    // The edge track is 0.25 to 2 times the length and its shown range 0.01 to 100 times; the
    // transition goes to 10 times and to 1000 times. For two centimetres this gives 0.5..4 and
    // 0.02..200, then 0..20 and 0..2000. A missing, zero, negative or NaN length is replaced by 1,
    // since it would give an empty, reversed or meaningless track.
    const Case cases[] = {
        {"half a millimetre", 3, true, 0.5f, {0.125, 1, 0.005, 50}, {0, 5, 0, 500}},
        {"two centimetres", 1, true, 2.0f, {0.5, 4, 0.02, 200}, {0, 20, 0, 2000}},
        {"a tenth of an inch", 2, true, 0.1f, {0.025f, 0.2f, 0.001f, 10}, {0, 1, 0, 100}},
        {"no edge length parameter", 3, false, 0.0f, unitEdge, unitTransition},
        {"zero edge length", 3, true, 0.0f, unitEdge, unitTransition},
        {"negative edge length", 3, true, -2.0f, unitEdge, unitTransition},
        {"edge length not a number", 3, true, NAN, unitEdge, unitTransition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pTool = MakeTool(NoPanelType,
                              c.bHasKey ? RemeshKeys : Without(RemeshKeys, {fc::IRemesh::kEdgeLengthWorld}), c.nUnits);
        // Set here and not through the scenario, where 0 means "leave alone". In the case without
        // the key this creates a map entry that no parameter refers to, so the builder still finds
        // no edge length. It must happen before the build, because the ranges are computed there.
        pTool->m_Floats[fc::IRemesh::kEdgeLengthWorld] = c.fEdgeLength;
        fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIRemeshProperties(pTool, Parent());
        QSliderBar* pEdge = SliderOf(*pPanel, fc::IRemesh::kEdgeLengthWorld);
        QSliderBar* pTransition = SliderOf(*pPanel, fc::IRemesh::kTransitionWidthWorld);
        ASSERT_NE(pEdge, nullptr);
        ASSERT_NE(pTransition, nullptr);
        ExpectRanges(*pEdge, c.edge);
        ExpectRanges(*pTransition, c.transition);
        EXPECT_EQ(pEdge->unitsLabel()->text().toStdString(), Abbr(c.nUnits));
        EXPECT_EQ(pTransition->unitsLabel()->text().toStdString(), Abbr(c.nUnits));
        EXPECT_EQ(pTool->TakeWrites(), Calls());
    }
}

TEST_F(SurfaceEditPanelBuildersTest, TypedValuesAreClampedToTheShownRangeAndSnapped)
{
    struct Case
    {
        const char* pPanel;
        Builder build;
        const KeySet* pKeys;
        Scenario scenario;
        const char* pKey;
        const char* pText;
        // The value expected in the tool after the entry is taken over. Whole-number parameters
        // are converted to float for the comparison.
        float fWritten;
    };
    const Scenario halfMillimetre = {0, false, 0.5f};
    const Scenario target = {TableTriangles, false, 0.0f};
    // With a length of 0.5 the edge slider's track ends at 1 and its shown range at 50: "3.5" is
    // kept although it lies off the track, while "60" becomes 50. A budget of "5000" on 1000
    // triangles becomes 999. The smoothing slider snaps to 0 within 0.1, so "0.05" and "-0.05"
    // give 0 and "0.15" stays. The bulge is typed as a percent, so "50" writes pi.
    const Case cases[] = {
        {"Remesh", &fcPropertiesBarBuilder::BuildIRemeshProperties, &RemeshKeys, halfMillimetre,
         fc::IRemesh::kEdgeLengthWorld, "0.02", 0.02f},
        {"Remesh", &fcPropertiesBarBuilder::BuildIRemeshProperties, &RemeshKeys, halfMillimetre,
         fc::IRemesh::kEdgeLengthWorld, "60", 50.0f},
        {"Remesh", &fcPropertiesBarBuilder::BuildIRemeshProperties, &RemeshKeys, halfMillimetre,
         fc::IRemesh::kEdgeLengthWorld, "3.5", 3.5f},
        {"Remesh", &fcPropertiesBarBuilder::BuildIRemeshProperties, &RemeshKeys, halfMillimetre,
         fc::IRemesh::kIterations, "1000", 1000.0f},
        {"Remesh", &fcPropertiesBarBuilder::BuildIRemeshProperties, &RemeshKeys, halfMillimetre,
         fc::IRemesh::kIterations, "5000", 1000.0f},
        {"Reduce",
         &fcPropertiesBarBuilder::BuildIReduceProperties,
         &ReduceKeys,
         {},
         fc::IReduce::kTriangleCount,
         "10000000",
         10000000.0f},
        {"Reduce",
         &fcPropertiesBarBuilder::BuildIReduceProperties,
         &ReduceKeys,
         {},
         fc::IReduce::kTriangleCount,
         "0",
         1.0f},
        {"Reduce", &fcPropertiesBarBuilder::BuildIReduceProperties, &ReduceKeys, target, fc::IReduce::kTriangleCount,
         "5000", 999.0f},
        {"Reduce",
         &fcPropertiesBarBuilder::BuildIReduceProperties,
         &ReduceKeys,
         {},
         fc::IReduce::kMaxDeviationWorld,
         "100",
         100.0f},
        {"Reduce",
         &fcPropertiesBarBuilder::BuildIReduceProperties,
         &ReduceKeys,
         {},
         fc::IReduce::kMaxDeviationWorld,
         "150",
         100.0f},
        {"Offset",
         &fcPropertiesBarBuilder::BuildIOffsetProperties,
         &OffsetKeys,
         {},
         fc::IOffset::kOffsetWorld,
         "-1000",
         -1000.0f},
        {"Offset",
         &fcPropertiesBarBuilder::BuildIOffsetProperties,
         &OffsetKeys,
         {},
         fc::IOffset::kOffsetWorld,
         "2000",
         1000.0f},
        {"Offset",
         &fcPropertiesBarBuilder::BuildIOffsetProperties,
         &OffsetKeys,
         {},
         fc::IOffset::kSoftenWorld,
         "1000",
         1000.0f},
        {"SmoothBoundary",
         &fcPropertiesBarBuilder::BuildISmoothBoundaryProperties,
         &SmoothBoundaryKeys,
         {},
         fc::ISmoothBoundary::kIterations,
         "1000",
         1000.0f},
        {"SmoothBoundary",
         &fcPropertiesBarBuilder::BuildISmoothBoundaryProperties,
         &SmoothBoundaryKeys,
         {},
         fc::ISmoothBoundary::kExpandLoops,
         "20",
         10.0f},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {},
         fc::ISmoother::kSmooth,
         "0.05",
         0.0f},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {},
         fc::ISmoother::kSmooth,
         "-0.05",
         0.0f},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {},
         fc::ISmoother::kSmooth,
         "0.15",
         0.15f},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {},
         fc::ISmoother::kSmooth,
         "-3",
         -2.0f},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {},
         fc::ISmoother::kScale,
         "0.01",
         0.01f},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {},
         fc::ISmoother::kScale,
         "20000",
         10000.0f},
        {"Replace",
         &fcPropertiesBarBuilder::BuildIReplaceProperties,
         &ReplaceKeys,
         {},
         fc::IReplace::kBoundaryRotate,
         "50",
         3.14159274f},
        {"Replace",
         &fcPropertiesBarBuilder::BuildIReplaceProperties,
         &ReplaceKeys,
         {},
         fc::IReplace::kBoundaryRotate,
         "0",
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pPanel) + " " + c.pKey + " " + c.pText);
        auto pTool = MakeTool(NoPanelType, *c.pKeys, 3, c.scenario);
        fcStandardToolProperties* pPanel = c.build(pTool, Parent());
        const float fWritten = TypeInto(*pPanel, *pTool, c.pKey, c.pText);
        // The tolerance is absolute up to 1 and grows with the value above that: 0.01 for 1000,
        // which still separates neighbouring whole numbers, and 100 for ten million, where it is
        // coarser.
        EXPECT_NEAR(fWritten, c.fWritten, 1e-5 * std::max(1.0f, std::fabs(c.fWritten)));
    }
}

TEST_F(SurfaceEditPanelBuildersTest, TransitionShowsAPercentOfItsTrackBesideTheSceneUnit)
{
    auto pTool = MakeTool(NoPanelType, RemeshKeys, 3, {0, false, 0.5f});
    // The length of 0.5 gives a transition track of 0..5, so a stored 2.5 lies halfway and the
    // entry reads 50. The units label beside it still shows the scene unit, although the number is
    // a percent.
    pTool->m_Floats[fc::IRemesh::kTransitionWidthWorld] = 2.5f;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIRemeshProperties(pTool, Parent());
    QSliderBar* pTransition = SliderOf(*pPanel, fc::IRemesh::kTransitionWidthWorld);
    ASSERT_NE(pTransition, nullptr);
    EXPECT_EQ(pTransition->lineEdit()->text(), QString("50"));
    EXPECT_EQ(pTransition->unitsLabel()->text(), QString("mm"));
    // The bulge reads a centred percent of its half turns.
    auto pReplace = MakeTool(NoPanelType, ReplaceKeys, 3);
    // Four times the arctangent of 1 is pi, the upper end of the bulge track. Counted from the
    // centre of -pi..pi that is 50 percent, where an uncentred percent would read 100.
    pReplace->m_Floats[fc::IReplace::kBoundaryRotate] = static_cast<float>(4.0 * std::atan(1.0));
    // Type 2 is the one mode in which the bulge row is enabled.
    pReplace->m_Ints[fc::IReplace::kReplaceType] = 2;
    QSliderBar* pBulge =
        SliderOf(*fcPropertiesBarBuilder::BuildIReplaceProperties(pReplace, Parent()), fc::IReplace::kBoundaryRotate);
    ASSERT_NE(pBulge, nullptr);
    EXPECT_EQ(pBulge->lineEdit()->text(), QString("50"));
}

TEST_F(SurfaceEditPanelBuildersTest, ReduceBudgetFollowsTheLiveTrianglesOfTheTarget)
{
    struct Case
    {
        const char* pName;
        bool bTarget;
        unsigned nLive;
        unsigned nFreed;
        Ranges count;
    };
    // Too few triangles for a track above 3: the track of no target.
    const Ranges noTarget = {3, 100000, 1, 10000000};
    // The track runs from 3 to one below the live count and is used only when that end lies above
    // 3. Five triangles give 3..4; four would give 3..3, an empty track, and fall back to the
    // fixed range. Freed slots must not count: 1000 live and 300 freed give 999 and not 1299, and
    // a mesh of nothing but freed slots behaves like an empty one.
    const Case cases[] = {
        {"1000 triangles", true, 1000, 0, {3, 999, 3, 999}},
        {"no target", false, 0, 0, noTarget},
        {"an empty mesh", true, 0, 0, noTarget},
        {"one triangle", true, 1, 0, noTarget},
        {"three triangles", true, 3, 0, noTarget},
        {"four triangles", true, 4, 0, noTarget},
        {"five triangles", true, 5, 0, {3, 4, 3, 4}},
        {"1000 triangles and 300 freed slots", true, 1000, 300, {3, 999, 3, 999}},
        {"only freed slots", true, 0, 12, noTarget},
        {"three triangles and 50 freed slots", true, 3, 50, noTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pTool = MakeTool(NoPanelType, ReduceKeys, 3);
        if (c.bTarget) {
            pTool->m_pTarget = TrianglesObject(c.nLive, c.nFreed);
            // Checks the set-up itself: live count and id bound have to differ when slots were
            // freed, or the case could not tell the two counts apart.
            ASSERT_EQ(pTool->m_pTarget->GetSurface()->GetMesh()->GetTriangleCount(), c.nLive);
            ASSERT_EQ(pTool->m_pTarget->GetSurface()->GetMesh()->GetMaxTriangleID(), c.nLive + c.nFreed);
        }
        fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIReduceProperties(pTool, Parent());
        // Row 7 is the triangle count in the reduce panel (label, mode, spacer, label, mode,
        // spacer, percentage, count). The cast depends on that position, so a row inserted above
        // it means changing this index.
        const auto& spec = static_cast<const ToolParamSliderBar&>(*pPanel->GetParamWidgets()[7]);
        // A shown range is expected on the spec only where it differs from the track. With a
        // usable target the two are the same and none is set.
        EXPECT_EQ(spec.m_bHasShownRange, !(c.count.fMin == c.count.fShownMin && c.count.fMax == c.count.fShownMax));
        QSliderBar* pCount = SliderOf(*pPanel, fc::IReduce::kTriangleCount);
        ASSERT_NE(pCount, nullptr);
        ExpectRanges(*pCount, c.count);
    }
}

/// A tool with the reduce panel's group and budget but of another class
/// than the reduce tool: it edits no selected area.
class PlainReduceTool : public fc::Tool
{
public:
    // Registers the count and the group but none of the panel's other parameters. The two
    // functions capture this object, whose own parameter set holds them, so they are not called
    // after the count is gone.
    PlainReduceTool()
    {
        GetParameterSet()->AddIntParameter(fc::ToolIntParameter(
            fc::IReduce::kTriangleCount, [this] { return m_nCount; }, [this](int n) { m_nCount = n; }));
        GetParameterSet()->AddGroup(fc::IReduce::GetParameterGroupName());
    }
    int GetAcceptAction() override { return fc::ToolActionClose; }
    int GetCancelAction() override { return fc::ToolActionClose; }

    // Starts on a value inside the fallback track, so the final check that it is still 50 shows
    // that building the panel wrote nothing.
    int m_nCount = 50;
};

TEST_F(SurfaceEditPanelBuildersTest, AReduceToolThatEditsNoAreaIsReportedAndGetsTheNoTargetBudget)
{
    auto pTool = std::make_shared<PlainReduceTool>();
    pTool->SetToolManager(m_Rig.pManager);
    // Has to exist before the build in order to catch what the builder prints. The failed
    // assertion is only reported there: the builder carries on and returns a complete panel with
    // the range used when there is no target.
    xgm::DebugOutputCapture debug;
    fcStandardToolProperties* pPanel = fcPropertiesBarBuilder::BuildIReduceProperties(pTool, Parent());
    ASSERT_NE(pPanel, nullptr);
    EXPECT_NE(debug.Text().find("lgASSERT FAILED"), std::string::npos) << debug.Text();
    QSliderBar* pCount = SliderOf(*pPanel, fc::IReduce::kTriangleCount);
    ASSERT_NE(pCount, nullptr);
    ExpectRanges(*pCount, {3, 100000, 1, 10000000});
    EXPECT_EQ(pTool->m_nCount, 50);
}

TEST_F(SurfaceEditPanelBuildersTest, MaxDeviationSpansAHundredthToOneMillimetreInSceneUnits)
{
    struct Case
    {
        int nUnits;
        Ranges deviation;
    };
    // One millimetre is 0.1 centimetre or 1/25.4, about 0.03937, inch. The track runs from a
    // hundredth of that to the whole, the shown range from a thousandth to a hundred times it. The
    // unknown code 99 gets the millimetre numbers.
    const Case cases[] = {
        {1, {0.001, 0.1, 0.0001, 10}},
        {2, {0.0003937008, 0.03937008, 0.00003937008, 3.937008}},
        {3, {0.01, 1, 0.001, 100}},
        {99, {0.01, 1, 0.001, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nUnits);
        auto pTool = MakeTool(NoPanelType, ReduceKeys, c.nUnits);
        QSliderBar* pDeviation =
            SliderOf(*fcPropertiesBarBuilder::BuildIReduceProperties(pTool, Parent()), fc::IReduce::kMaxDeviationWorld);
        ASSERT_NE(pDeviation, nullptr);
        ExpectRanges(*pDeviation, c.deviation);
        EXPECT_EQ(pDeviation->unitsLabel()->text().toStdString(), Abbr(c.nUnits));
        // Both ends of the track survive the slider's rounding.
        for (const double fEnd : {c.deviation.fMin, c.deviation.fMax}) {
            // The slider rounds to its precision, and the check allows 30 percent. In inches the
            // low end 0.00039370 becomes 0.0004 with four decimals and passes; with two decimals
            // it would become 0 and fail.
            pDeviation->setSliderValue(fEnd);
            EXPECT_NEAR(pDeviation->value(), fEnd, 0.3 * fEnd);
        }
    }
}

// ---- enable states ---------------------------------------------------------------------------

/// The labels of the rows whose widgets are disabled after a refresh.
std::vector<std::string> DisabledRows(fcStandardToolProperties& panel)
{
    // Refreshed first, so that the widgets reflect the tool's present values even if a test
    // changed them without a notification. Rows are returned in panel order, which the expected
    // lists must follow. The labels are in English because no marking translator is installed in
    // these tests.
    panel.UpdateWidgets();
    std::vector<std::string> vRows;
    for (const auto& pSpec : panel.GetParamWidgets()) {
        if (pSpec->m_pWidget != nullptr && !pSpec->m_pWidget->isEnabled()) {
            vRows.push_back(pSpec->m_sLabel.toStdString());
        }
    }
    return vRows;
}

using Disabled = std::vector<std::string>;

TEST_F(SurfaceEditPanelBuildersTest, RowsFollowTheChosenModeAsTheWidgetsShow)
{
    struct Case
    {
        const char* pPanel;
        Builder build;
        const KeySet* pKeys;
        const char* pModeKey;
        int nMode;
        // Booleans to set besides the mode; an empty map leaves them as they are. The remesh cases
        // use it to show that the sharp threshold follows its own toggle independently of the
        // mode.
        std::map<std::string, bool> bools;
        Disabled disabled;
    };
    const auto remesh = &fcPropertiesBarBuilder::BuildIRemeshProperties;
    const auto reduce = &fcPropertiesBarBuilder::BuildIReduceProperties;
    const auto replace = &fcPropertiesBarBuilder::BuildIReplaceProperties;
    const auto smoother = &fcPropertiesBarBuilder::BuildISmootherProperties;
    const auto unwrap = &fcPropertiesBarBuilder::BuildIUnwrapProperties;
    const std::map<std::string, bool> sharp = {{fc::IRemesh::kFindSharpEdges, true}};
    const std::map<std::string, bool> notSharp = {{fc::IRemesh::kFindSharpEdges, false}};
    // Unlike the golden tables, which ask the predicates, these cases look at the widgets
    // themselves. Each list names the rows that are off in that mode, so an empty list means that
    // everything is enabled.
    const Case cases[] = {
        {"Remesh", remesh, &RemeshKeys, fc::IRemesh::kGoalType, 0, sharp, {"Edge Length", "Threshold"}},
        {"Remesh", remesh, &RemeshKeys, fc::IRemesh::kGoalType, 1, sharp, {"Edge Length"}},
        {"Remesh", remesh, &RemeshKeys, fc::IRemesh::kGoalType, 2, sharp, {"Density", "Threshold"}},
        {"Remesh", remesh, &RemeshKeys, fc::IRemesh::kGoalType, 3, sharp, {"Edge Length", "Regularity", "Threshold"}},
        {"Remesh",
         remesh,
         &RemeshKeys,
         fc::IRemesh::kGoalType,
         0,
         notSharp,
         {"Edge Length", "Threshold", "Sharp Threshold"}},
        {"Remesh",
         remesh,
         &RemeshKeys,
         fc::IRemesh::kGoalType,
         2,
         notSharp,
         {"Density", "Threshold", "Sharp Threshold"}},
        {"Remesh",
         remesh,
         &RemeshKeys,
         fc::IRemesh::kGoalType,
         3,
         notSharp,
         {"Edge Length", "Regularity", "Threshold", "Sharp Threshold"}},
        {"Reduce", reduce, &ReduceKeys, fc::IReduce::kGoalType, 0, {}, {"Tri Count", "Max Deviation"}},
        {"Reduce", reduce, &ReduceKeys, fc::IReduce::kGoalType, 1, {}, {"Percentage", "Max Deviation"}},
        {"Reduce", reduce, &ReduceKeys, fc::IReduce::kGoalType, 2, {}, {"Percentage", "Tri Count"}},
        {"Replace", replace, &ReplaceKeys, fc::IReplace::kReplaceType, 0, {}, {"Refine", "Smooth", "Scale", "Bulge"}},
        {"Replace", replace, &ReplaceKeys, fc::IReplace::kReplaceType, 1, {}, {"Smooth", "Scale", "Bulge"}},
        {"Replace", replace, &ReplaceKeys, fc::IReplace::kReplaceType, 2, {}, {}},
        {"Smoother", smoother, &SmootherKeys, fc::ISmoother::kSmoothType, 0, {}, {}},
        {"Smoother", smoother, &SmootherKeys, fc::ISmoother::kSmoothType, 1, {}, {}},
        {"Smoother", smoother, &SmootherKeys, fc::ISmoother::kSmoothType, 2, {}, {"Smoothing Scale"}},
        {"Unwrap", unwrap, &UnwrapKeys, fc::IUnwrap::kPackingMode, 0, {}, {"    Width", "    Height", "    Border"}},
        {"Unwrap", unwrap, &UnwrapKeys, fc::IUnwrap::kPackingMode, 1, {}, {"    Width", "    Height"}},
        {"Unwrap", unwrap, &UnwrapKeys, fc::IUnwrap::kPackingMode, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pPanel) + " " + c.pModeKey + " " + std::to_string(c.nMode));
        auto pTool = MakeTool(NoPanelType, *c.pKeys, 3, {0, false, 1.0f});
        fcStandardToolProperties* pPanel = c.build(pTool, Parent());
        // The same panel follows every change of the mode.
        for (const int nOther : {0, 1, 2, 3}) {
            // Walks the panel through four modes, including numbers some of these drop-downs do
            // not list, before the one under test. A row that was switched off on the way and not
            // switched on again would show up in the result.
            pTool->m_Ints[c.pModeKey] = nOther;
            pPanel->UpdateWidgets();
        }
        pTool->m_Ints[c.pModeKey] = c.nMode;
        for (const auto& b : c.bools) {
            pTool->m_Bools[b.first] = b.second;
        }
        // Signals the change the way a tool would, after writing the values behind the parameters.
        pTool->GetParameterSet()->NotifyGroupChanged(c.pKeys->vGroups.front());
        EXPECT_EQ(DisabledRows(*pPanel), c.disabled);
    }
}

TEST_F(SurfaceEditPanelBuildersTest, ProjectToTargetNeedsATargetWhenThePanelIsBuilt)
{
    for (const bool bTarget : {false, true}) {
        for (const bool bValue : {false, true}) {
            SCOPED_TRACE(std::string(bTarget ? "target" : "no target") + (bValue ? ", on" : ", off"));
            // An earlier round leaves a target in the scene, either from MakeTool or from the step
            // at its end, so every round starts by removing it.
            m_Rig.pScene->ClearProjectionTarget();
            auto pTool = MakeTool(fc::ToolTypeId::SmoothBoundary, SmoothBoundaryKeys, 3, {0, bTarget, 0.0f});
            pTool->m_Bools[fc::ISmoothBoundary::kProjectToTarget] = bValue;
            fcStandardToolProperties* pPanel =
                fcPropertiesBarBuilder::BuildISmoothBoundaryProperties(pTool, Parent());
            // The expected result depends on the target alone. The toggle's own value is varied to
            // show that it has no influence on whether the row is enabled.
            const Disabled expected = bTarget ? Disabled() : Disabled{"Project to Target"};
            EXPECT_EQ(DisabledRows(*pPanel), expected);
            // A target added or removed later leaves the panel as built.
            if (bTarget) {
                // Turns the scene into the opposite of what it was at the build and then
                // refreshes. The result must stay the same, because the row was given either no
                // condition or a constant false when the panel was built, and neither looks at the
                // scene again.
                m_Rig.pScene->ClearProjectionTarget();
            } else {
                auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
                m_Rig.pScene->AddSceneObject(pBox, false);
                m_Rig.pScene->SetProjectionTarget(pBox);
            }
            pTool->GetParameterSet()->NotifyGroupChanged("ISmoothBoundary");
            EXPECT_EQ(DisabledRows(*pPanel), expected);
        }
    }
}

TEST_F(SurfaceEditPanelBuildersTest, AConditionWhoseParameterIsAbsentKeepsItsRowDisabled)
{
    struct Case
    {
        const char* pPanel;
        Builder build;
        const KeySet* pKeys;
        std::set<std::string> absent;
        Disabled disabled;
    };
    // Rows whose condition is "not this mode", such as Regularity and Smoothing Scale, are
    // disabled as well. A missing parameter is therefore not treated as some other value that
    // would satisfy the exclusion. Rows without a condition stay enabled and do not appear in the
    // lists.
    const Case cases[] = {
        {"Remesh",
         &fcPropertiesBarBuilder::BuildIRemeshProperties,
         &RemeshKeys,
         {fc::IRemesh::kGoalType, fc::IRemesh::kFindSharpEdges},
         {"Density", "Edge Length", "Regularity", "Threshold", "Sharp Threshold"}},
        {"Reduce",
         &fcPropertiesBarBuilder::BuildIReduceProperties,
         &ReduceKeys,
         {fc::IReduce::kGoalType},
         {"Percentage", "Tri Count", "Max Deviation"}},
        {"Replace",
         &fcPropertiesBarBuilder::BuildIReplaceProperties,
         &ReplaceKeys,
         {fc::IReplace::kReplaceType},
         {"Refine", "Smooth", "Scale", "Bulge"}},
        {"Smoother",
         &fcPropertiesBarBuilder::BuildISmootherProperties,
         &SmootherKeys,
         {fc::ISmoother::kSmoothType},
         {"Smoothing Scale"}},
        {"Unwrap",
         &fcPropertiesBarBuilder::BuildIUnwrapProperties,
         &UnwrapKeys,
         {fc::IUnwrap::kPackingMode},
         {"    Width", "    Height", "    Border"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pPanel);
        auto pTool = MakeTool(NoPanelType, Without(*c.pKeys, c.absent), 3, {0, false, 1.0f});
        fcStandardToolProperties* pPanel = c.build(pTool, Parent());
        EXPECT_EQ(DisabledRows(*pPanel), c.disabled);
    }
}

// ---- writing and refreshing ------------------------------------------------------------------

/// Every golden case of both families.
std::vector<const GoldenCase*> AllCases()
{
    // Collects pointers into the two static tables, so that the loops below cover a newly added
    // case without further changes.
    std::vector<const GoldenCase*> vCases;
    for (const GoldenCase& c : RemeshReduceUVCases) {
        vCases.push_back(&c);
    }
    for (const GoldenCase& c : SurfaceEditCases) {
        vCases.push_back(&c);
    }
    return vCases;
}

/// A value on the track at the fraction, whole for a whole-number slider.
float OnTrack(const ToolParamSliderBar& spec, float fFraction)
{
    // Value type 3 marks whole-number sliders. On a track of 1..30 the fraction 0.75 gives 22.75,
    // rounded to 23, and 0.25 gives 8.25, rounded to 8, so the expected value is one the slider
    // can take.
    const float fValue = spec.m_fMin + fFraction * (spec.m_fMax - spec.m_fMin);
    return spec.m_nValueType == 3 ? std::round(fValue) : fValue;
}

TEST_F(SurfaceEditPanelBuildersTest, AMovedSliderWritesItsKeyAndAGroupChangeMovesItBackWithoutAWrite)
{
    for (const GoldenCase* pCase : AllCases()) {
        auto pTool = MakeTool(pCase->nType, *pCase->pKeys, 3, pCase->scenario);
        fcStandardToolProperties* pPanel = pCase->build(pTool, Parent());
        for (const auto& pSpec : pPanel->GetParamWidgets()) {
            if (pSpec->m_eType != ToolParamWidget::SliderBar) {
                continue;
            }
            const auto& spec = static_cast<const ToolParamSliderBar&>(*pSpec);
            const std::string& sKey = spec.m_sParamName;
            SCOPED_TRACE(std::string(pCase->pName) + " " + sKey);
            auto* pBar = qobject_cast<QSliderBar*>(spec.m_pWidget.data());
            ASSERT_NE(pBar, nullptr);
            const bool bInt = pTool->m_Ints.count(sKey) != 0;
            // Reads the map on every call and not once, so it returns the value as it is after the
            // latest change.
            auto stored = [&] { return bInt ? static_cast<float>(pTool->m_Ints[sKey]) : pTool->m_Floats[sKey]; };
            // Decimal sliders round to their precision.
            const float fTolerance = 0.006f * std::max(1.0f, std::fabs(spec.m_fMax));
            // Drops whatever building and the previous row left in the log, so the count below
            // belongs to this move.
            pTool->TakeWrites();

            // Three quarters along the track and one quarter for the way back are clearly apart,
            // so neither step can pass without a real change. On the smoothing track of -2..1 they
            // give 0.25 and -1.25, both outside the snap zone of 0.1 around 0.
            const float fMoved = OnTrack(spec, 0.75f);
            pBar->setSliderValue(fMoved);
            const Calls vWrites = pTool->TakeWrites();
            ASSERT_EQ(vWrites.size(), 1u);
            // The equals sign is part of the comparison, so a key that merely begins with this
            // key's name is not accepted.
            EXPECT_EQ(vWrites[0].substr(0, sKey.size() + 1), sKey + "=");
            // The tolerance allows just over half a step of two decimals (0.005) on tracks up to 1
            // and grows with the end of longer tracks.
            EXPECT_NEAR(stored(), fMoved, fTolerance);

            const float fBack = OnTrack(spec, 0.25f);
            // Changes the value in the tool's map directly, as if something other than the panel
            // had done it. No setter runs, so the log stays empty at this point.
            if (bInt) {
                pTool->m_Ints[sKey] = static_cast<int>(fBack);
            } else {
                pTool->m_Floats[sKey] = fBack;
            }
            pTool->GetParameterSet()->NotifyGroupChanged(pCase->pKeys->vGroups.front());
            EXPECT_NEAR(pBar->mappedValue(), fBack, fTolerance);
            // Looks at the raw log and not at TakeWrites(), so a checkpoint or reset fails too. A
            // refresh that moved the bar and wrote the value back would feed a change from the
            // tool into the tool again.
            EXPECT_EQ(pTool->m_vCalls, Calls());
        }
    }
}

/// What a shown panel's sliders and entries were given: ranges, units and
/// suffixes.
std::vector<std::string> ShownRanges(const fcStandardToolProperties& panel)
{
    // Reads the widgets and not the specs, since the question is what an open panel shows. Rows
    // whose widget is neither a slider nor a numeric entry are skipped, so a panel made of
    // drop-downs and toggles gives an empty list.
    std::vector<std::string> vRanges;
    for (const auto& pSpec : panel.GetParamWidgets()) {
        std::ostringstream text;
        if (auto* pBar = qobject_cast<QSliderBar*>(pSpec->m_pWidget.data())) {
            text << pSpec->m_sParamName << ' ' << FormatFloat(pBar->minimum()) << ".." << FormatFloat(pBar->maximum())
                 << " shown " << FormatFloat(pBar->visibleMinimum()) << ".." << FormatFloat(pBar->visibleMaximum())
                 << " units " << pBar->unitsLabel()->text().toStdString();
        } else if (auto* pEdit = qobject_cast<QNumericLineEditWithLabel*>(pSpec->m_pWidget.data())) {
            text << pSpec->m_sParamName << " suffix " << pEdit->suffixLabel()->text().toStdString();
        } else {
            continue;
        }
        vRanges.push_back(text.str());
    }
    return vRanges;
}

TEST_F(SurfaceEditPanelBuildersTest, AnOpenPanelKeepsItsRangesWhenTheToolMeshOrUnitsChange)
{
    for (const GoldenCase* pCase : AllCases()) {
        SCOPED_TRACE(pCase->pName);
        auto pTool = MakeTool(pCase->nType, *pCase->pKeys, 3, pCase->scenario);
        fcStandardToolProperties* pPanel = pCase->build(pTool, Parent());
        const std::vector<std::string> vBuilt = ShownRanges(*pPanel);

        // Written for every tool, though only the remesh panel has the parameter; for the others
        // it is an entry nobody reads.
        pTool->m_Floats[fc::IRemesh::kEdgeLengthWorld] = 4.0f;
        if (pTool->m_pTarget != nullptr) {
            // Changes both the number of slots and the number of live triangles. The reduce target
            // grows from 1000 to 1500, so a panel built afterwards gets a budget track up to 1499
            // where the open one still ends at 999.
            fc::test::AddFreeSlots(*pTool->m_pTarget->GetSurface()->GetMesh(), 10);
            xgm::VFTriangleMesh& mesh = *pTool->m_pTarget->GetSurface()->GetMesh();
            for (int k = 0; k < 500; ++k) {
                const unsigned a = mesh.AppendVertex(Wm4::Vector3f(5.0f, float(k), 0.0f));
                const unsigned b = mesh.AppendVertex(Wm4::Vector3f(6.0f, float(k), 0.0f));
                const unsigned c = mesh.AppendVertex(Wm4::Vector3f(5.0f, float(k) + 0.5f, 0.0f));
                mesh.AppendTriangle(a, b, c);
            }
        }
        // From millimetres to inches. Unit labels, suffixes and the ranges derived from a
        // millimetre would all change if the open panel took them over.
        m_Rig.pScene->SetUnits(2, false);
        pTool->GetParameterSet()->NotifyGroupChanged(pCase->pKeys->vGroups.front());
        EXPECT_EQ(ShownRanges(*pPanel), vBuilt);
        // A panel built now sees the changes.
        const std::string sName = pCase->pName;
        // These four have something that depends on the changes: the edge length, the triangle
        // count, or a unit label or suffix. The other panels show no unit and fixed ranges, so a
        // new one would look the same and proves nothing.
        if (sName == "Remesh" || sName == "Reduce" || sName == "Offset" || sName == "Unwrap") {
            EXPECT_NE(ShownRanges(*pCase->build(pTool, Parent())), vBuilt);
        }
    }
}

// ---- the dispatcher --------------------------------------------------------------------------

/// The titles of the builder panels in a tool's property section.
std::vector<std::string> SectionPanels(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent)
{
    std::vector<std::string> vPanels;
    // Owned here although it has a parent: deleting a widget removes it from its parent first, so
    // the section is gone when this function returns and is not deleted twice. A null section
    // gives an empty list.
    std::unique_ptr<QWidget> pSection(fc::UIManager::GetInstance()->CreateToolPropertiesWidget(pTool, pParent));
    if (pSection == nullptr) {
        return vPanels;
    }
    for (int i = 0; i < pSection->layout()->count(); ++i) {
        // Layout items that hold no widget, such as stretches, give null here and are passed over.
        QWidget* pPanel = pSection->layout()->itemAt(i)->widget();
        if (auto* pStandard = qobject_cast<fcStandardToolProperties*>(pPanel)) {
            vPanels.push_back(pStandard->GetTitle().toStdString());
        } else if (pPanel != nullptr) {
            // A widget of another class is listed by its class name, so an unexpected extra panel
            // makes the comparison fail instead of being ignored.
            vPanels.push_back(pPanel->metaObject()->className());
        }
    }
    return vPanels;
}

TEST_F(SurfaceEditPanelBuildersTest, EachSurfaceEditToolTypeGetsItsPanel)
{
    // The type-to-panel table has to be filled before a section is asked for. The panels are then
    // reached through the manager, not by calling a builder as the tests above do.
    fc::UIManager::GetInstance()->RegisterStandardToolPanels();
    struct Case
    {
        int nType;
        const KeySet* pKeys;
        const char* pTitle;
    };
    const Case cases[] = {
        {fc::ToolTypeId::SmoothBoundary, &SmoothBoundaryKeys, "Smooth Boundary"},
        {fc::ToolTypeId::Bridge, &BridgeKeys, "Bridge"},
        {fc::ToolTypeId::Offset, &OffsetKeys, "Offset"},
        {fc::ToolTypeId::Smooth, &SmootherKeys, "Smooth"},
        {fc::ToolTypeId::GenerateFaceGroups, &FaceGroupKeys, "Face Group"},
        {fc::ToolTypeId::FitPrimitive, &FitPrimitiveKeys, "Fit Primitive"},
        {fc::ToolTypeId::Unwrap, &UnwrapKeys, "Unwrap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pTitle);
        // The whole list is compared, so the tool must get this one panel and no second one. The
        // titles are the English source texts, as no translator is installed.
        EXPECT_EQ(SectionPanels(MakeTool(c.nType, *c.pKeys, 3), Parent()), std::vector<std::string>{c.pTitle});
    }
    // A tool that has the remesh group and keys but a type without a registered panel gets none:
    // the keys alone do not select one here.
    EXPECT_EQ(SectionPanels(MakeTool(NoPanelType, RemeshKeys, 3), Parent()), std::vector<std::string>());
}

}  // namespace
