#pragma once
// The numeric control of the tool panels: a caption, a small text entry that
// shows and accepts the value, an optional units label, and under them a
// track dragged with the mouse.
//
// The bar holds one internal value. Every assignment clamps it to the visible
// range (which contains the track range), rounds it for the decimal kind when
// a precision is set, and snaps it to the first snap point within its
// tolerance; an assignment that changes nothing emits nothing. A value
// mapping turns internal values into the values the bar edits (the identity
// unless one is set), so that, say, brush sizes can use most of the track for
// small sizes.
//
// Value kinds (setValueType): 0 percent of the track range, 1 that percent
// minus 50, 2 a decimal shown times the units scale, 3 a whole number.
//
// A plain press on the track jumps to the pointer; a Ctrl-press, or moving
// more than 25 px above or below the press, drags finely from where the
// value was, slower the further the pointer is from the track.
//
// Signals: valueChanged carries the mapped value after every change;
// editingFinished follows each release of a press on the track and each
// commit of the entry, changed or not; sliderValueSet carries the new
// internal value.

#include "qtui/widgets/IFocusedTextEntryWidget.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QMouseEvent;
class QSlider;
class QSliderBarLineEdit;
class Slider;

class QSliderBar : public QWidget, public fc::IFocusedTextEntryWidget
{
    Q_OBJECT

public:
    /// Conversion between the edited value and the track's internal value.
    class ValueMapping
    {
    public:
        virtual ~ValueMapping() = default;
        /// The internal track value of an edited value.
        virtual double ToSlider(double fValue) const = 0;
        /// The edited value of an internal track value.
        virtual double ToValue(double fInternal) const = 0;
    };

    explicit QSliderBar(QWidget* pParent = nullptr);
    ~QSliderBar() override;

    void setLabel(const QString& sLabel);
    /// The track range; the visible range becomes the same. The current
    /// value is assigned again (and so clamped). Equal bounds change nothing.
    void setRange(double fMin, double fMax);
    /// Widens the range that assigned and typed values may reach beyond the
    /// track range; never narrows it. The current value is kept.
    void setVisibleRange(double fLow, double fHigh);
    /// The value kind, 0 to 3 (see above).
    void setValueType(int nKind);
    /// Decimals (0..6) to which a decimal-kind value is rounded; 0: none.
    void setPrecision(int nDecimals);
    /// Multiplier from the internal value to the number a decimal kind shows.
    void setUnitsScale(float fScale);
    /// Shows the units label with this text (an empty text changes nothing).
    void setUnitsText(const QString& sText);
    /// Resets the range to 0..1, then takes ownership of the mapping (null:
    /// the identity).
    void setValueMapping(ValueMapping* pMapping);
    /// A snap point: a value (mapped through the current mapping) and a
    /// tolerance in internal units.
    void addSnapValue(double fValue, double fTolerance);
    /// Assigns the internal value of an edited value: how a panel shows a
    /// parameter's value.
    void setMappedValue(double fValue);

    /// The edited value (the mapping of the internal value), and rounded.
    double mappedValue() const;
    int roundedValue() const;
    /// The internal value.
    double value() const { return m_fValue; }
    QString label() const;
    int valueType() const { return m_nValueType; }
    int precision() const { return m_nPrecision; }
    /// The track range.
    double minimum() const { return m_fMin; }
    double maximum() const { return m_fMax; }
    double visibleMinimum() const { return m_fVisibleMin; }
    double visibleMaximum() const { return m_fVisibleMax; }
    /// Pixels of track over which the range is spread, from 5 px in.
    int trackLength() const { return m_nTrackLength; }
    QSlider* track() const;
    QSliderBarLineEdit* lineEdit() const { return m_pLineEdit; }
    QLabel* captionLabel() const { return m_pCaption; }
    QLabel* unitsLabel() const { return m_pUnits; }

    QSize sizeHint() const override { return QSize(10, 15); }

    // fc::IFocusedTextEntryWidget
    bool TakeKeyboardFocus() override;
    bool HandleEscape() override;

signals:
    void valueChanged(double fMappedValue);
    void editingFinished();
    void sliderValueSet(double fInternal);

public slots:
    /// Assigns an internal value as the user would (see above).
    void setSliderValue(double fInternal);
    /// The same; kept for callers that set the track value directly.
    void setValue(double fInternal) { setSliderValue(fInternal); }
    /// Shows a number in the entry (at most 6 significant digits, cut to 6
    /// characters).
    void setTextValue(double fShown);
    void onLineEditFocusIn();
    void onLineEditFocusOut();
    void onLineEditUpdateValue();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    friend class Slider;

    void UpdateValidator();
    void UpdateKnobAndText(double fInternal);
    void SetValueFromText(const QString& sText);
    /// Gives the caption (italic while disabled), entry and units label the
    /// bar's font. Set on each of them: under a style sheet, Qt does not pass
    /// a widget's font on to its children.
    void ApplyFont();
    void TrackPress(QMouseEvent* pEvent);
    void TrackMove(QMouseEvent* pEvent);
    void TrackRelease(QMouseEvent* pEvent);

    double m_fValue;
    double m_fMin = 0.0;
    double m_fMax = 1.0;
    double m_fVisibleMin = 0.0;
    double m_fVisibleMax = 1.0;
    int m_nPrecision = 0;
    int m_nValueType = 0;
    std::unique_ptr<ValueMapping> m_pMapping;
    float m_fUnitsScale = 1.0f;
    QString m_sUnits;
    int m_nPanelWidth;
    int m_nTrackLength;
    std::vector<std::pair<double, double>> m_vSnapPoints;
    bool m_bDragging = false;
    bool m_bFineMode = false;
    float m_fDragOriginX = 0.0f;
    float m_fPressY = 0.0f;
    float m_fFineStartValue = 0.0f;

    QLabel* m_pCaption = nullptr;
    Slider* m_pTrack = nullptr;
    QSliderBarLineEdit* m_pLineEdit = nullptr;
    QLabel* m_pUnits = nullptr;
};

/// Both conversions give back their argument.
class IdentityValueMapping : public QSliderBar::ValueMapping
{
public:
    double ToSlider(double fValue) const override { return fValue; }
    double ToValue(double fInternal) const override { return fInternal; }
};
