#include "updatehelper/buildinfo.h"

#include "orvexversion.h"

#include <QSysInfo>

namespace macupdate {

QString bundleIdentifier()
{
    return QStringLiteral("local.quorvelind.viewer");
}

qint64 buildNumber()
{
    return ORVEX_BUILD_NUMBER;
}

QString buildArchitecture()
{
    // Qt names the two architectures the releases are built for exactly as the asset keys and Info.plist do.
    return QSysInfo::buildCpuArchitecture();
}

QString platformKey()
{
    return QStringLiteral("macos-%1-direct").arg(buildArchitecture());
}

QByteArray updatePublicKeyBase64()
{
    return QByteArrayLiteral(ORVEX_UPDATE_PUBLIC_KEY);
}

QString signingTeamIdentifier()
{
    return QStringLiteral(ORVEX_SIGNING_TEAM_ID);
}

QString versionText()
{
    return QStringLiteral("%1 (%2)").arg(QStringLiteral(ORVEX_VERSION)).arg(ORVEX_BUILD_NUMBER);
}

} // namespace macupdate
