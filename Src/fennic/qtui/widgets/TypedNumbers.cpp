/*
 * Reads and validates typed numbers in two attempts: the user's default locale first, then the C
 * locale with its point. Group separators are rejected in both, so a German "1,5" is read by the
 * first attempt and "1.5" by the second. The validators follow the same two attempts, while the
 * spin box rewrites the text into its own locale and lets the base class do the rest.
 */
#include "qtui/widgets/TypedNumbers.h"

#include <QLocale>

#include <algorithm>

namespace fc {

namespace {

QLocale WithoutGroups(QLocale locale)
{
    // The option is added to those already set; without it a German locale could take the point in
    // "1.000" for grouping and read a thousand.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

QLocale UserLocale()
{
    return WithoutGroups(QLocale());
}
QLocale PointLocale()
{
    return WithoutGroups(QLocale::c());
}

}  // namespace

QString TypedNumberWithPoint(const QString& sText)
{
    const QChar cDecimal = QLocale().decimalPoint();
    QString sPoint = sText;
    if (cDecimal != QLatin1Char('.')) {
        sPoint.replace(cDecimal, QLatin1Char('.'));
    }
    return sPoint;
}

// Reads with the user's locale, then with a point.
template <class T>
T ReadTyped(const QString& sText, bool* pOk, T (QLocale::*read)(const QString&, bool*) const)
{
    bool bOk = false;
    T value = (UserLocale().*read)(sText, &bOk);
    if (!bOk) {
        value = (PointLocale().*read)(sText, &bOk);
    }
    if (pOk != nullptr) {
        *pOk = bOk;
    }
    // A failed second attempt gives zero whatever the conversion returned, so a caller that must
    // tell a typed 0 from bad text has to pass pOk.
    return bOk ? value : T(0);
}

double ReadTypedDouble(const QString& sText, bool* pOk)
{
    return ReadTyped<double>(sText, pOk, &QLocale::toDouble);
}

int ReadTypedInt(const QString& sText, bool* pOk)
{
    return ReadTyped<int>(sText, pOk, &QLocale::toInt);
}

TypedDoubleValidator::TypedDoubleValidator(double fBottom, double fTop, int nDecimals, QObject* pParent)
    : QDoubleValidator(fBottom, fTop, nDecimals, pParent)
{
    setLocale(UserLocale());
}

QValidator::State TypedDoubleValidator::validate(QString& sInput, int& nPos) const
{
    const State eOwn = QDoubleValidator::validate(sInput, nPos);
    if (eOwn == Acceptable) {
        return eOwn;
    }
    // Built anew for each call from the current range and decimals, so later changes to this
    // validator's limits also apply to the second attempt.
    QDoubleValidator point(bottom(), top(), decimals());
    point.setNotation(notation());
    point.setLocale(PointLocale());
    // Qt orders the states Invalid, Intermediate, Acceptable, so the maximum is the more lenient
    // verdict and half-typed text stays editable if either notation could still complete it.
    return std::max(eOwn, point.validate(sInput, nPos));
}

TypedIntValidator::TypedIntValidator(int nBottom, int nTop, QObject* pParent) : QIntValidator(nBottom, nTop, pParent)
{
    setLocale(UserLocale());
}

QValidator::State TypedIntValidator::validate(QString& sInput, int& nPos) const
{
    const State eOwn = QIntValidator::validate(sInput, nPos);
    if (eOwn == Acceptable) {
        return eOwn;
    }
    QIntValidator point(bottom(), top());
    point.setLocale(PointLocale());
    return std::max(eOwn, point.validate(sInput, nPos));
}

}  // namespace fc

QTypedDoubleSpinBox::QTypedDoubleSpinBox(QWidget* pParent) : QDoubleSpinBox(pParent) {}

// The spin box reads its own locale's notation: a point becomes its decimal
// separator, and a group separator left over makes the text no number.
QString QTypedDoubleSpinBox::InOwnNotation(const QString& sText) const
{
    const QChar cDecimal = locale().decimalPoint();
    QString sOwn = sText;
    if (cDecimal != QLatin1Char('.')) {
        sOwn.replace(QLatin1Char('.'), cDecimal);
    }
    return sOwn;
}

QValidator::State QTypedDoubleSpinBox::validate(QString& sText, int& nPos) const
{
    QString sOwn = InOwnNotation(sText);
    const QString sGroup = locale().groupSeparator();
    if (!sGroup.isEmpty() && sGroup != QString(locale().decimalPoint()) && sOwn.contains(sGroup)) {
        return QValidator::Invalid;
    }
    // The base class gets the converted copy, so the user's own text stays as typed; one character
    // replaces one, which keeps nPos valid.
    return QDoubleSpinBox::validate(sOwn, nPos);
}

double QTypedDoubleSpinBox::valueFromText(const QString& sText) const
{
    return QDoubleSpinBox::valueFromText(InOwnNotation(sText));
}
