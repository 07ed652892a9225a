#pragma once
// The form both hand-made brush panels (fcBrushProperties and
// fcVolBrushProperties) are built on. It makes the rows they share once, in
// the order they show them: the header and collapsible body, the strength
// and size sliders, the panel's own third slider, the lazyness slider, the
// symmetry toggle with its custom-plane button, the flow toggle and then the
// panel's own toggles, all named as the panels' style sheets and tests
// expect. What differs between the panels comes in as options. It also
// connects the shared rows to the panel's brush, follows the brush's change
// signal, shows a brush value in a row that is enabled exactly when the
// brush supports it, and writes a row's value back to the brush.
//
// The captions are translated in the panel's own context, as the panel's
// tr() would.

#include <QObject>
#include <QPushButton>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"

class QEvent;
class QVBoxLayout;
class QWidget;

class BrushPanelForm
{
public:
    /// What one panel's form has of its own.
    struct Options
    {
        /// The translation context of the captions (the panel's class name).
        const char* pContext = nullptr;
        /// The object name of the collapsible body.
        const char* pBodyName = nullptr;
        /// The minimum height of every slider row.
        int nSliderHeight = 15;
        /// The slider between size and lazyness: its object name and caption.
        const char* pThirdSliderName = nullptr;
        const char* pThirdSliderCaption = nullptr;
        /// The toggles after flow, in order: object name and caption.
        std::vector<std::pair<const char*, const char*>> extraToggles;
    };

    /// Builds the rows into pPanel (which owns every widget), fixes the
    /// panel's width, gives the size slider the brush-size mapping and sets
    /// the titles.
    BrushPanelForm(QWidget* pPanel, const Options& options);

    QPropertiesHeader* pHeader = nullptr;
    QExpandableWidget* pMainPanel = nullptr;
    QVBoxLayout* pRowsLayout = nullptr;
    QSliderBar* pStrengthSlider = nullptr;
    QSliderBar* pSizeSlider = nullptr;
    QSliderBar* pThirdSlider = nullptr;
    QSliderBar* pLazynessSlider = nullptr;
    QToggleBox* pSymmetryToggle = nullptr;
    QPushButton* pSymmetryCustomPlaneBtn = nullptr;
    QToggleBox* pFlowToggle = nullptr;
    /// The options' extra toggles, in their order.
    std::vector<QToggleBox*> vExtraToggles;

    /// Connects the shared rows straight to the panel's brush, which is read
    /// at every signal (it is bound after the form is made): the strength,
    /// size and lazyness sliders write their values, every slider's release
    /// ends the edit, the symmetry and flow toggles write and end the edit at
    /// once, the custom-plane button opens the symmetry plane's panel and the
    /// header's reset puts back the brush's defaults. The connections live as
    /// long as pPanel. The third slider's value and the extra toggles are the
    /// panel's.
    template <class Brush>
    void ConnectSharedRows(QObject* pPanel, const std::shared_ptr<Brush>* ppBrush) const
    {
        QObject::connect(pStrengthSlider, &QSliderBar::valueChanged, pPanel, [ppBrush](double fValue) {
            WriteSlider(ppBrush->get(), &Brush::SupportsStrength, &Brush::SetStrength, fValue);
        });
        QObject::connect(pSizeSlider, &QSliderBar::valueChanged, pPanel, [ppBrush](double fValue) {
            WriteSlider(ppBrush->get(), &Brush::SupportsSize, &Brush::SetSize, fValue);
        });
        QObject::connect(pLazynessSlider, &QSliderBar::valueChanged, pPanel, [ppBrush](double fValue) {
            WriteSlider(ppBrush->get(), &Brush::SupportsLazyness, &Brush::SetLazyness, fValue);
        });
        for (QSliderBar* pSlider : {pStrengthSlider, pSizeSlider, pThirdSlider, pLazynessSlider}) {
            QObject::connect(pSlider, &QSliderBar::editingFinished, pPanel, [ppBrush] {
                if (*ppBrush != nullptr) {
                    (*ppBrush)->OnInteractionCompleted();
                }
            });
        }
        QObject::connect(pSymmetryToggle, &QToggleBox::toggled, pPanel, [ppBrush](bool bOn) {
            WriteToggle(ppBrush->get(), &Brush::SupportsSymmetry, &Brush::SetSymmetry, bOn);
        });
        QObject::connect(pFlowToggle, &QToggleBox::toggled, pPanel, [ppBrush](bool bOn) {
            WriteToggle(ppBrush->get(), &Brush::SupportsFlow, &Brush::SetFlow, bOn);
        });
        QObject::connect(pSymmetryCustomPlaneBtn, &QPushButton::pressed, pPanel,
                         &BrushPanelForm::OpenSymmetryPlanePanel);
        QObject::connect(pHeader, &QPropertiesHeader::resetToDefaults, pPanel, [ppBrush] {
            if (*ppBrush != nullptr) {
                (*ppBrush)->ResetToDefaults();
            }
        });
    }

    /// Follows the brush's change signal with the panel's update (a null
    /// brush leaves the signal followed as it is) and runs the update once.
    template <class Brush>
    void FollowBrush(Brush* pBrush, const std::function<void()>& update)
    {
        if (pBrush != nullptr) {
            m_BrushConnection = pBrush->GetBrushChangedSignal().Connect(update);
        }
        update();
    }

    /// The panel's window title again after a change of language, in the
    /// panel's translation context (the panel's changeEvent passes every event).
    static void RetitleOnLanguageChange(QWidget* pPanel, const char* pContext, QEvent* pEvent);

    /// Every row disabled: no brush, or a brush that is not enabled.
    void DisableAll() const;

    /// The strength and size rows from the brush (each read afresh).
    template <class Brush>
    void ShowStrengthAndSize(Brush* b) const
    {
        ShowSlider(pStrengthSlider, b->SupportsStrength(), [b] { return b->GetStrength(); });
        ShowSlider(pSizeSlider, b->SupportsSize(), [b] { return b->GetSize(); });
    }

    /// The symmetry toggle and the custom-plane button, which is free only
    /// while symmetry is on.
    template <class Brush>
    void ShowSymmetry(Brush* b) const
    {
        ShowToggle(pSymmetryToggle, b->SupportsSymmetry(), [b] { return b->GetSymmetry(); });
        pSymmetryCustomPlaneBtn->setEnabled(b->SupportsSymmetry() && b->GetSymmetry());
    }

    /// Shows a stored value on a slider, unless the slider already shows it at
    /// the brush's (single) precision: the value the slider would send back is
    /// then the stored one, and moving the knob to it would only echo it.
    static void ShowValue(QSliderBar* pSlider, float fStored);

    /// Enables the row exactly when the brush supports its setting and then
    /// shows the value (read only then: showing may write back and change the
    /// brush, so each row reads it afresh).
    static void ShowSlider(QSliderBar* pSlider, bool bSupported, const std::function<float()>& value);
    static void ShowToggle(QToggleBox* pToggle, bool bSupported, const std::function<bool()>& value);

    /// A slider's value to the brush when it supports the setting; the slider's
    /// release ends the edit.
    template <class Brush, class Supports, class Set>
    static void WriteSlider(Brush* pBrush, Supports supports, Set set, double fValue)
    {
        if (pBrush != nullptr && (pBrush->*supports)()) {
            (pBrush->*set)(static_cast<float>(fValue));
        }
    }

    /// A toggle's value to the brush when it supports the setting, ending the
    /// edit at once: a toggle is one step.
    template <class Brush, class Supports, class Set>
    static void WriteToggle(Brush* pBrush, Supports supports, Set set, bool bOn)
    {
        if (pBrush != nullptr && (pBrush->*supports)()) {
            (pBrush->*set)(bOn);
            pBrush->OnInteractionCompleted();
        }
    }

    /// The properties panel width of the style (172 before the style is set up).
    static int PanelWidth();

private:
    QString Translated(const char* pText) const;
    /// The custom-plane button's panel.
    static void OpenSymmetryPlanePanel();

    const char* m_pContext;
    xgm::ScopedSignalConnection m_BrushConnection;
};
