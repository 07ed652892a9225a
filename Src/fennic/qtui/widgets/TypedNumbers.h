#pragma once
// Numbers the user types into the numeric fields of panels and dialogs. The
// decimal separator of the user's locale and a point both separate the
// decimals (a German user who types 1.5 means one and a half, as one who
// types 1,5 does); a group separator is no part of a typed number, so
// "1.000" is one under every locale and "1,000" is refused where the comma
// is no decimal separator. Whatever the fields show (with a point, or in the
// user's notation) reads back as the same value.

#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QString>

namespace fc {

/// The typed text with the user's decimal separator turned into a point.
QString TypedNumberWithPoint(const QString& sText);

/// Reads a typed decimal; 0 with *pOk false when the text is none.
double ReadTypedDouble(const QString& sText, bool* pOk = nullptr);

/// Reads a typed base-10 whole number; 0 with *pOk false when the text is none.
int ReadTypedInt(const QString& sText, bool* pOk = nullptr);

/// Qt's double validator taking the numbers ReadTypedDouble reads.
class TypedDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    TypedDoubleValidator(double fBottom, double fTop, int nDecimals, QObject* pParent);
    State validate(QString& sInput, int& nPos) const override;
};

/// Qt's integer validator taking the numbers ReadTypedInt reads.
class TypedIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    TypedIntValidator(int nBottom, int nTop, QObject* pParent);
    State validate(QString& sInput, int& nPos) const override;
};

}  // namespace fc

/// A double spin box that takes a point as well as the user's decimal
/// separator and no group separator; it shows its value in the user's notation.
class QTypedDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit QTypedDoubleSpinBox(QWidget* pParent = nullptr);

    QValidator::State validate(QString& sText, int& nPos) const override;
    double valueFromText(const QString& sText) const override;

private:
    QString InOwnNotation(const QString& sText) const;
};
