#include "updates/macupdateinstaller.h"

#include "app/regularfile.h"
#include "updatehelper/archiveaudit.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cerrno>

// Eligibility, protected folders and staging; the hand-over with the update program is in macupdatehandover.cpp.
namespace updates {

namespace installer {

namespace {

constexpr quint32 AdHocSigned = 0x2;

QString stagedBundleIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Orvex.app"));
}

bool verifyInFolder(const QByteArray &publicKey, const QString &archive, const QString &folder,
                    const Manifest &manifest)
{
    const QDir dir(folder);
    return macupdate::verifyArchive(archive, dir.filePath(QStringLiteral("manifest.json")),
                                    dir.filePath(QStringLiteral("manifest.json.sig")), publicKey,
                                    QStringLiteral("stable"), manifest.version, QString::number(manifest.build));
}

bool acceptStaged(const QString &folder, const Manifest &manifest, QString *stagedPath, QString *error)
{
    const QString staged = stagedBundleIn(folder);
    if (!macupdate::releaseBundle(staged, QString(), manifest.version, QString::number(manifest.build))) {
        *error = QStringLiteral("BundleIdentityMismatch");
        return false;
    }
    *stagedPath = staged;
    return true;
}

} // namespace

// The seal is this platform's code signature; it never carries a signing team, so a readable one is ad-hoc.
std::optional<quint32> runningSignatureFlagsFor(const QString &bundle)
{
    if (bundle.isEmpty())
        return std::nullopt;
    const auto seal = macupdate::readJSON(QDir(bundle).filePath(macupdate::sealRelativePath()));
    if (!seal)
        return std::nullopt;
    return seal->value(QStringLiteral("team")).toString().isEmpty() ? AdHocSigned : 0u;
}

QString bundleOfProgramFolder(const QString &programFolder)
{
    const QFileInfo macOs(QDir::cleanPath(programFolder));
    const QFileInfo contents(macOs.path());
    const QString bundle = contents.path();
    if (macOs.fileName() != QLatin1String("MacOS") || contents.fileName() != QLatin1String("Contents")
        || bundle == QLatin1String("/") || bundle == QLatin1String("."))
        return QString();
    return bundle;
}

bool reauthorizationNeeded(const QString &path, const QString &home, std::optional<quint32> signatureFlags)
{
    const QString clean = QDir::cleanPath(path);
    const QString homeClean = QDir::cleanPath(home);
    const QStringList protectedFolders = {
        homeClean + QStringLiteral("/Desktop"),
        homeClean + QStringLiteral("/Documents"),
        homeClean + QStringLiteral("/Downloads"),
        homeClean + QStringLiteral("/Library/Mobile Documents"),
        homeClean + QStringLiteral("/Library/CloudStorage"),
        QStringLiteral("/Volumes"),
    };
    bool inside = false;
    for (const QString &folder : protectedFolders)
        inside = inside || clean == folder || clean.startsWith(folder + QLatin1Char('/'));
    if (!inside)
        return false;
    if (!signatureFlags)
        return true;
    return (*signatureFlags & AdHocSigned) != 0;
}

namespace {

// A direct distribution with in-app updates on, as the installer writes it.
bool updatingDistribution(const QString &bundle)
{
    if (bundle.isEmpty())
        return false;
    // Read without blocking and only as a regular file: a FIFO put in its place must not freeze the program.
    QByteArray bytes;
    if (!regular_file::read(QDir(bundle).filePath(QStringLiteral("Contents/Resources/distribution.json")), 1 << 20, &bytes))
        return false;
    const QJsonObject distribution = QJsonDocument::fromJson(bytes).object();
    return distribution.value(QStringLiteral("distribution")).toString() == QLatin1String("direct")
        && distribution.value(QStringLiteral("updateEnabled")) == QJsonValue(true);
}

// The bundle lies in one of the two Applications folders, and that folder may be written by other users (a
// tmpfs or a shared folder with mode 1777): the update program refuses to replace a bundle there, since anyone
// could put their own in its place.
bool inApplicationsFolderWritableByOthers(const QString &bundle)
{
    const QString parent = QFileInfo(QDir::cleanPath(bundle)).path();
    if (parent != QLatin1String("/Applications")
        && parent != QDir::cleanPath(QDir::homePath()) + QStringLiteral("/Applications"))
        return false;
    struct stat status;
    return ::stat(QFile::encodeName(parent).constData(), &status) == 0 && (status.st_mode & S_IWOTH) != 0;
}

} // namespace

bool installedAt(const QString &bundle)
{
    return updatingDistribution(bundle) && macupdate::trustedTarget(bundle);
}

QString notInstalledReason(const QString &bundle)
{
    if (installedAt(bundle))
        return QString();
    if (updatingDistribution(bundle) && inApplicationsFolderWritableByOthers(bundle))
        return folderWritableByOthers;
    return QStringLiteral("NotInstalled");
}

bool eligibleAt(const QString &bundle, QString *error)
{
    if (installedAt(bundle) && macupdate::signedBundle(bundle, QString(), QString(), QString(), QString()))
        return true;
    *error = notInstalledReason(bundle) == folderWritableByOthers ? folderWritableByOthers : manualRequired;
    return false;
}

bool stageWithKey(const QByteArray &publicKey, const QString &archive, const QString &folder,
                  const Manifest &manifest, QString *stagedPath, QString *error)
{
    if (!verifyInFolder(publicKey, archive, folder, manifest)) {
        *error = QStringLiteral("UpdateSignatureOrArchiveInvalid");
        return false;
    }
    // What an earlier attempt unpacked (cut short by a full disk, say) would mix with this one.
    const QString staged = stagedBundleIn(folder);
    if (!macupdate::removeTree(staged)) {
        *error = QStringLiteral("ExtractFailed");
        return false;
    }
    // The archive passed the audit as part of the verification, which is what extractZip requires.
    int systemError = 0;
    if (!macupdate::extractZip(archive, folder, &systemError)) {
        // A full disk or an I/O error passes once it is gone; an archive that cannot be unpacked never will.
        *error = systemError == ENOSPC || systemError == EDQUOT ? QStringLiteral("InsufficientSpace")
               : systemError != 0                               ? QStringLiteral("ExtractFailed")
                                                                : QStringLiteral("UpdateSignatureOrArchiveInvalid");
        return false;
    }
    return acceptStaged(folder, manifest, stagedPath, error);
}

bool integrityFailure(const QString &code)
{
    return code == QLatin1String("UpdateSignatureOrArchiveInvalid") || code == QLatin1String("BundleIdentityMismatch");
}

bool reuseStagedWithKey(const QByteArray &publicKey, const QString &folder, const Manifest &manifest,
                        QString *stagedPath, QString *error)
{
    if (!verifyInFolder(publicKey, QDir(folder).filePath(QStringLiteral("download.part")), folder, manifest)) {
        *error = QStringLiteral("UpdateSignatureOrArchiveInvalid");
        return false;
    }
    return acceptStaged(folder, manifest, stagedPath, error);
}

} // namespace installer

QString installer::inHomeForm(const QString &path, const QString &home)
{
    const QString cleanHome = QDir::cleanPath(home);
    const QString resolvedHome = QFileInfo(cleanHome).canonicalFilePath();
    if (path.isEmpty() || resolvedHome.isEmpty() || resolvedHome == cleanHome
        || !path.startsWith(resolvedHome + QLatin1Char('/')))
        return path;
    return cleanHome + path.mid(resolvedHome.size());
}

QString MacUpdateInstaller::bundlePath()
{
    // The system names the running program by its resolved path; a home reached through a link (/home ->
    // /var/home) is named as the user's home folder again, the form in which the Applications folder of the
    // home is recognised by both programs.
    return installer::inHomeForm(installer::bundleOfProgramFolder(QCoreApplication::applicationDirPath()),
                                 QDir::homePath());
}

bool MacUpdateInstaller::needsFileReauthorization(const QString &path)
{
    return installer::reauthorizationNeeded(path, QDir::homePath(), installer::runningSignatureFlagsFor(bundlePath()));
}

bool MacUpdateInstaller::installed()
{
    return installer::installedAt(bundlePath());
}

QString MacUpdateInstaller::notInstalledReason()
{
    return installer::notInstalledReason(bundlePath());
}

bool MacUpdateInstaller::eligible(QString *error)
{
    return installer::eligibleAt(bundlePath(), error);
}

bool MacUpdateInstaller::stage(const QString &archive, const QString &folder, const Manifest &manifest,
                               QString *stagedPath, QString *error)
{
    return installer::stageWithKey(macupdate::updatePublicKeyBase64(), archive, folder, manifest, stagedPath, error);
}

bool MacUpdateInstaller::reuseStaged(const QString &folder, const Manifest &manifest, QString *stagedPath,
                                     QString *error)
{
    return installer::reuseStagedWithKey(macupdate::updatePublicKeyBase64(), folder, manifest, stagedPath, error);
}

} // namespace updates
