#include "sys/AbstractUI.h"

#include <QDir>
#include <QtGlobal>

// The compiled-in resources live in this static library; naming their
// initialiser here makes every program that looks a resource up link them.
static void RegisterFennicResources()
{
    static const bool s_bRegistered = [] {
        Q_INIT_RESOURCE(fennic);
        return true;
    }();
    (void)s_bRegistered;
}

namespace xgm {

namespace {

const char* const RootOverrideVariable = "_HLVD_ROOT";

}  // namespace

bool AbstractUI::HasRootOverride()
{
    return !qEnvironmentVariable(RootOverrideVariable).isEmpty();
}

bool AbstractUI::IsDevelMode()
{
    return HasRootOverride();
}

QString AbstractUI::GetRootOverridePath()
{
    return qEnvironmentVariable(RootOverrideVariable) + QDir::separator();
}

void AbstractUI::RegisterCompiledResources()
{
    RegisterFennicResources();
}

QString AbstractUI::GetResourcesPath(const QString& sName)
{
    RegisterFennicResources();
    if (!IsDevelMode()) {
        return QStringLiteral(":/") + sName;
    }
    const QChar separator = QDir::separator();
    return qEnvironmentVariable(RootOverrideVariable) + separator + QStringLiteral("Src") + separator +
           QStringLiteral("fennic") + separator + QStringLiteral("resources") + separator + sName;
}

}  // namespace xgm
