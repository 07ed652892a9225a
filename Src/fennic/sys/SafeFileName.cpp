#include "sys/SafeFileName.h"

namespace fc {

QString SafeFileName(const QString& sName)
{
    static const QString sReplaced = QStringLiteral("`~!@#$%^&*()\u2014+=|:;<>\u00AB\u00BB,?/{}'\"[]\\");
    QString sSafe = sName;
    for (QChar& c : sSafe) {
        // Control characters (a NUL among them) have no place in a name.
        if (sReplaced.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = QLatin1Char('_');
        }
    }
    if (sSafe.isEmpty() || sSafe == QLatin1String(".") || sSafe == QLatin1String("..")) {
        sSafe.fill(QLatin1Char('_'), qMax(1, sSafe.size()));
    }
    return sSafe;
}

}  // namespace fc
