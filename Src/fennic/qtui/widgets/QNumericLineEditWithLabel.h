#pragma once
// One numeric row of a tool panel: a caption, a small right-aligned entry and
// an optional units text behind it. It keeps one value inside its accepted
// range (the range, widened by setVisibleRange), optionally rounded to a
// number of decimals, and shows it in at most six characters.
//
// A commit of the entry (Return, Enter, loss of focus) reads the typed text,
// clamps it and assigns it; it then reports valueEdited and editingFinished,
// also when the value did not change. The partial texts "", "-", "." and "-."
// only show the value again. valueChanged reports every change of the value.
//
// While its entry has the keyboard focus the row is the application's focused
// text entry; Escape then moves the focus off the entry, which commits it.

#include "qtui/widgets/IFocusedTextEntryWidget.h"

#include <QFont>
#include <QWidget>

class QLabel;
class QSliderBarLineEdit;

class QNumericLineEditWithLabel : public QWidget, public fc::IFocusedTextEntryWidget
{
    Q_OBJECT

public:
    explicit QNumericLineEditWithLabel(QWidget* pParent = nullptr);
    ~QNumericLineEditWithLabel() override;

    void setLabelText(const QString& sText);
    /// Shows the units label with this text (an empty text changes nothing).
    void setSuffixText(const QString& sText);
    void setTextFont(const QFont& font);
    /// The range; the accepted range becomes the same and the value is
    /// clamped into it. Equal bounds change nothing.
    void setRange(double fMin, double fMax);
    /// Widens the accepted range beyond the range; never narrows it.
    void setVisibleRange(double fLow, double fHigh);
    /// Decimals (0..6) to which a value of type 0 is rounded; 0: none.
    void setPrecision(int nDecimals);
    /// 1: whole numbers; anything else: decimals.
    void setValueType(int nType);
    void setValue(double fValue);
    void setValue(int nValue) { setValue(static_cast<double>(nValue)); }
    /// The same as setValue, under the name the panels' refresh uses.
    void updateValue(double fValue) { setValue(fValue); }

    double value() const { return m_fValue; }
    int intValue() const;
    int valueType() const { return m_nValueType; }
    int precision() const { return m_nPrecision; }
    double acceptedMinimum() const { return m_fAcceptedMin; }
    double acceptedMaximum() const { return m_fAcceptedMax; }
    QSliderBarLineEdit* lineEdit() const { return m_pLineEdit; }
    QLabel* label() const { return m_pLabel; }
    QLabel* suffixLabel() const { return m_pSuffix; }

    QSize sizeHint() const override { return QSize(10, 15); }

    // fc::IFocusedTextEntryWidget
    bool TakeKeyboardFocus() override;
    bool HandleEscape() override;

signals:
    void editingFinished();
    void valueChanged(double fValue);
    void valueEdited(double fValue);
    /// Declared as the slider bar's; never emitted here.
    void sliderValueSet(double fValue);

public slots:
    /// Shows a number in the entry without changing the value.
    void setTextValue(double fShown);
    void onLineEditFocusIn();
    void onLineEditFocusOut();
    void onLineEditUpdateValue();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    void rebuildValidator();

    double m_fValue = 123456792.0;
    double m_fMin = 0.0;
    double m_fMax = 1.0;
    int m_nPrecision = 0;
    double m_fAcceptedMin = 0.0;
    double m_fAcceptedMax = 1.0;
    QString m_sSuffix;
    QString m_sLabel;
    QFont m_Font;
    int m_nValueType = 0;
    int m_nPanelWidth = 0;
    QSliderBarLineEdit* m_pLineEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QLabel* m_pSuffix = nullptr;
};
