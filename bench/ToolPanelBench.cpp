// A 22-row standard tool properties panel beside the same rows made of plain
// Qt widgets (QSlider, QDoubleSpinBox and QCheckBox in a QFormLayout): the
// cost of building each, and of refreshing every row from the tool when the
// tool announces a change of its parameter group (every value changes at
// each refresh). Both read the same tool's parameters by key and show them
// with the widgets' signals blocked. Qt runs on its offscreen platform.
//
// Rows: 8 sliders (slider bars / QSlider), 7 numeric entries (numeric entries /
// QDoubleSpinBox), 7 toggles (toggle boxes / QCheckBox).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"

namespace {

constexpr int kSliders = 8;
constexpr int kEntries = 7;
constexpr int kToggles = 7;
// The tool registers this group, the panel is bound to it and PlainForm filters the change signal
// by it, so all must use the same name.
const char* const kGroup = "IBenchPanel";

// Qt needs a QApplication before the first widget is created, so each benchmark calls this first.
// It is made once and kept until the program ends.
QApplication* Application()
{
    // QApplication keeps a reference to the count and uses the argument array throughout its life,
    // so these are static and not locals.
    static int s_nArgs = 1;
    static char s_Name[] = "tool_panel_bench";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = [] {
        // Must precede the constructor, which reads the variable to choose the platform; an
        // existing value is replaced.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(s_nArgs, s_Args);
    }();
    return s_pApplication;
}

// Builds the parameter names by which tool and rows find each other: "f" and 3 give "f3".
std::string Key(const char* pPrefix, int n) { return pPrefix + std::to_string(n); }

/// A tool with 8 + 7 float and 7 boolean parameters in one group.
class BenchTool : public fc::Tool
{
public:
    BenchTool() : m_vFloats(kSliders + kEntries, 0.25f), m_vBools(kToggles, 0)
    {
        fc::ToolParameterSet& set = *GetParameterSet();
        for (int k = 0; k < kSliders + kEntries; ++k) {
            // The accessors capture this and an index, so the tool must not be copied or moved
            // while its parameters are in use, and the vectors must keep their size.
            set.AddFloatParameter(fc::ToolFloatParameter(
                Key("f", k), [this, k] { return m_vFloats[k]; }, [this, k](float f) { m_vFloats[k] = f; }));
        }
        for (int k = 0; k < kToggles; ++k) {
            set.AddBooleanParameter(fc::ToolBooleanParameter(
                Key("b", k), [this, k] { return m_vBools[k] != 0; }, [this, k](bool b) { m_vBools[k] = b; }));
        }
        set.AddGroup(kGroup);
    }
    int GetAcceptAction() override { return fc::ToolActionApply; }
    int GetCancelAction() override { return fc::ToolActionClose; }

    /// Gives every parameter a new value.
    void Step(int nStep)
    {
        // Writes the values directly, past the parameter set, so the rows learn of them only
        // through the NotifyGroupChanged call that follows.
        for (size_t k = 0; k < m_vFloats.size(); ++k) {
            // Keeps values in 0.1 to 0.9, inside the sliders' range. Each step moves the fraction
            // by 0.37, so no value repeats from one step to the next: f0 is 0.396 at step 1 and
            // 0.692 at step 2.
            m_vFloats[k] = 0.1f + 0.8f * std::fmod(0.37f * static_cast<float>(nStep + k), 1.0f);
        }
        for (size_t k = 0; k < m_vBools.size(); ++k) {
            // Flips every toggle at each step, as the parity of nStep + k changes.
            m_vBools[k] = (nStep + k) % 2;
        }
    }

    std::vector<float> m_vFloats;
    std::vector<char> m_vBools;
};

// Lays out the same rows over the same keys as PlainForm: sliders on f0 to f7, entries on f8 to
// f14, toggles on b0 to b6. A change to one side has to be made on the other, or the comparison no
// longer holds.
std::unique_ptr<fcStandardToolProperties> BuildStandardPanel(const std::shared_ptr<BenchTool>& pTool)
{
    auto pPanel = std::make_unique<fcStandardToolProperties>(nullptr, true);
    pPanel->SetTool(pTool, kGroup);
    pPanel->SetTitle(QStringLiteral("Bench"));
    for (int k = 0; k < kSliders; ++k) {
        pPanel->AddParamWidget(std::make_shared<ToolParamSliderBar>(pTool, Key("f", k), QStringLiteral("Slider")));
    }
    for (int k = 0; k < kEntries; ++k) {
        // The entries' keys start after the sliders' ones, so that no float is shown twice.
        auto pSpec = std::make_shared<ToolParamTextEdit>(pTool, Key("f", kSliders + k), QStringLiteral("Entry"));
        pPanel->AddParamWidget(pSpec);
    }
    for (int k = 0; k < kToggles; ++k) {
        pPanel->AddParamWidget(std::make_shared<ToolParamToggleBox>(pTool, Key("b", k), QStringLiteral("Toggle")));
    }
    // Called once all rows have been added.
    pPanel->Finalize(false);
    return pPanel;
}

/// The same rows made of plain Qt widgets, refreshed by key the same way.
class PlainForm
{
public:
    explicit PlainForm(std::shared_ptr<BenchTool> pTool) : m_pTool(std::move(pTool))
    {
        // The layout belongs to m_Widget, and adding a row makes its control a child of that
        // widget. The control vectors therefore own nothing, and the controls go when m_Widget
        // does.
        auto* pLayout = new QFormLayout(&m_Widget);
        for (int k = 0; k < kSliders; ++k) {
            auto* pSlider = new QSlider(Qt::Horizontal);
            // QSlider holds integers, so a value from 0 to 1 is shown in thousandths.
            pSlider->setRange(0, 1000);
            pLayout->addRow(QStringLiteral("Slider"), pSlider);
            m_vSliders.push_back(pSlider);
        }
        for (int k = 0; k < kEntries; ++k) {
            auto* pSpin = new QDoubleSpinBox;
            // The spin box clamps to its range, 0 to 99.99 by default, so it is opened wide to
            // leave any ordinary value as it is.
            pSpin->setRange(-1e30, 1e30);
            pSpin->setDecimals(4);
            pLayout->addRow(QStringLiteral("Entry"), pSpin);
            m_vSpins.push_back(pSpin);
        }
        for (int k = 0; k < kToggles; ++k) {
            auto* pCheck = new QCheckBox(QStringLiteral("Toggle"));
            pLayout->addRow(pCheck);
            m_vChecks.push_back(pCheck);
        }
        // The handler captures this; the connection is kept in m_Connection so that it ends with
        // the form.
        m_Connection = m_pTool->GetParameterSet()->m_GroupChangedSignal.Connect([this](const std::string& sGroup) {
            if (sGroup == kGroup) {
                Refresh();
            }
        });
        // The first fill, once every control exists, since Refresh indexes all three vectors up to
        // their full counts.
        Refresh();
    }

    // Looks each value up by its key on every call, so the lookup is part of the refresh cost. A
    // row whose lookup fails keeps what it showed.
    void Refresh()
    {
        fc::ToolParameterSet& set = *m_pTool->GetParameterSet();
        for (int k = 0; k < kSliders; ++k) {
            float fValue = 0.0f;
            if (set.GetFloatValue(Key("f", k), fValue)) {
                // Holds only to the end of this block, so the slider signals again once its value
                // is set.
                const QSignalBlocker blocker(m_vSliders[k]);
                // Rounds instead of cutting, as a float product can land just below the whole
                // number: 0.692 becomes 692 and not 691.
                m_vSliders[k]->setValue(static_cast<int>(std::lround(fValue * 1000.0f)));
            }
        }
        for (int k = 0; k < kEntries; ++k) {
            float fValue = 0.0f;
            if (set.GetFloatValue(Key("f", kSliders + k), fValue)) {
                const QSignalBlocker blocker(m_vSpins[k]);
                m_vSpins[k]->setValue(fValue);
            }
        }
        for (int k = 0; k < kToggles; ++k) {
            bool bValue = false;
            if (set.GetBooleanValue(Key("b", k), bValue)) {
                const QSignalBlocker blocker(m_vChecks[k]);
                m_vChecks[k]->setChecked(bValue);
            }
        }
    }

private:
    std::shared_ptr<BenchTool> m_pTool;
    QWidget m_Widget;
    std::vector<QSlider*> m_vSliders;
    std::vector<QDoubleSpinBox*> m_vSpins;
    std::vector<QCheckBox*> m_vChecks;
    // Declared last and so destroyed first: the handler is disconnected before the controls it
    // writes to are gone.
    xgm::ScopedSignalConnection m_Connection;
};

// The panel is destroyed at the end of each iteration, so the time covers building and tearing
// down. The tool is shared by all iterations and is not part of it.
void BM_StandardPanelBuild(benchmark::State& state)
{
    Application();
    auto pTool = std::make_shared<BenchTool>();
    for (auto _ : state) {
        auto pPanel = BuildStandardPanel(pTool);
        benchmark::DoNotOptimize(pPanel.get());
    }
}

void BM_PlainFormBuild(benchmark::State& state)
{
    Application();
    auto pTool = std::make_shared<BenchTool>();
    for (auto _ : state) {
        // Includes the connection and the first refresh, both done by the constructor, and the
        // form's destruction at the end of the iteration.
        PlainForm form(pTool);
        benchmark::DoNotOptimize(&form);
    }
}

void BM_StandardPanelGroupChanged(benchmark::State& state)
{
    Application();
    auto pTool = std::make_shared<BenchTool>();
    auto pPanel = BuildStandardPanel(pTool);
    int nStep = 0;
    for (auto _ : state) {
        // The new values must be in place before the notification, or the rows would be set to
        // what they already show and Qt's setters would have little to do. The step is timed too,
        // alike in both refresh runs.
        pTool->Step(++nStep);
        pTool->GetParameterSet()->NotifyGroupChanged(kGroup);
    }
}

// The form is never shown and no event loop runs here, so the time is that of the lookups and
// setters, without painting.
void BM_PlainFormGroupChanged(benchmark::State& state)
{
    Application();
    auto pTool = std::make_shared<BenchTool>();
    PlainForm form(pTool);
    int nStep = 0;
    for (auto _ : state) {
        pTool->Step(++nStep);
        pTool->GetParameterSet()->NotifyGroupChanged(kGroup);
    }
}

// Interleaved, so that both sides see the same load on a shared machine.
BENCHMARK(BM_StandardPanelBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFormBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardPanelGroupChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFormGroupChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
