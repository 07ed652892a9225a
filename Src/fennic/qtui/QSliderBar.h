#pragma once
// A labelled numeric slider: a caption and a small text entry over a
// horizontal track. The track holds an internal value in the bar's range; a
// value mapping turns it into the value the bar edits (the identity unless
// one is set), so that, say, brush sizes can use most of the track for small
// sizes.
//
// valueChanged carries the mapped value whenever the user moves the track or
// types a value (and on setValue); setMappedValue shows a value without
// emitting it. editingFinished ends a drag or a typed entry.
//
// First version: no value kinds, units, precision or snap points yet.

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QSlider;

class QSliderBar : public QWidget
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

    /// The internal range of the track (0 to 1 at first).
    void setRange(double fMin, double fMax);
    void setLabel(const QString& sLabel);
    /// Takes the mapping (null: the identity) and resets the range to 0..1.
    void setValueMapping(ValueMapping* pMapping);
    /// Shows the edited value fValue (through the mapping), clamped to the
    /// range, without emitting valueChanged.
    void setMappedValue(double fValue);

    /// The internal value and the edited value it maps to.
    double value() const { return m_fValue; }
    double mappedValue() const;
    QString label() const;
    QSlider* track() const { return m_pTrack; }
    QLineEdit* lineEdit() const { return m_pLineEdit; }

signals:
    void valueChanged(double fMappedValue);
    void editingFinished();

public slots:
    /// Sets the internal value (clamped) as the user would and emits the
    /// mapped value.
    void setValue(double fInternal);

private slots:
    void onTrackMoved(int nPosition);
    void onTrackReleased();
    void onTextEntered();

private:
    void Show(double fInternal);
    int TrackPosition(double fInternal) const;
    double InternalAt(int nPosition) const;

    QLabel* m_pLabel;
    QLineEdit* m_pLineEdit;
    QSlider* m_pTrack;
    std::unique_ptr<ValueMapping> m_pMapping;
    double m_fMin = 0.0;
    double m_fMax = 1.0;
    double m_fValue = 0.0;
    bool m_bShowing = false;
};

/// Both conversions give back their argument.
class IdentityValueMapping : public QSliderBar::ValueMapping
{
public:
    double ToSlider(double fValue) const override { return fValue; }
    double ToValue(double fInternal) const override { return fInternal; }
};
