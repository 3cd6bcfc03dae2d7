/*
 * Chooses a command from the number of arguments and the first word, runs it and returns the
 * process exit status. Most commands are handed to functions elsewhere; the release check is done
 * here, first on the signed archive and then on the application unpacked from it. HelperSettings
 * is passed through to the commands that need the built-in key, the team or other settings.
 */
#include "updatehelper/helpercommands.h"

#include "updatehelper/archiveaudit.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/installtransaction.h"
#include "updatehelper/plistreader.h"
#include "updatehelper/recovercommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace macupdate {

namespace {

// Why the application unpacked from a verified archive is not the release the manifest describes; empty when
// it is, as an installed copy and the update program check it before they install it.
QString unpackedBundleProblem(const QString &bundle, const QString &team, const QString &version,
                              const QString &build)
{
    // This one call decides; everything after it only looks for the words to explain a refusal.
    if (releaseBundle(bundle, team, version, build))
        return QString();
    const QString inside = QStringLiteral("the Orvex.app in the archive");
    if (!QFileInfo::exists(bundle))
        return QStringLiteral("the archive holds no Orvex.app");
    // The seal comes before version and build because signedBundle also fails on a damaged bundle,
    // which would then be reported as the wrong version.
    if (!sealMatches(bundle))
        return inside + QStringLiteral(" does not match its seal (an entry was added, changed or removed after "
                                       "sealing)");
    const QVariantMap info =
        readPlistDictionary(bundle + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap());
    // Null arguments switch off the other checks, so that this call asks about the version and the
    // next about the build.
    if (!signedBundle(bundle, team, version, QString(), QString()))
        return inside + QStringLiteral(" is version %1, not %2")
                            .arg(info.value(QStringLiteral("CFBundleShortVersionString")).toString(), version);
    if (!signedBundle(bundle, team, QString(), build, QString()))
        return inside + QStringLiteral(" is build %1, not %2").arg(bundleBuild(bundle), build);
    return inside + QStringLiteral(" is not an intact Orvex application for this system (identifier, program or "
                                   "architecture)");
}

// Takes the whole argument list, with the command word at 0, then archive, manifest, signature,
// key file, version and build at 1 to 6. The caller must have checked that there are seven, as
// at() does not allow an index past the end.
int verifyUpdate(const QStringList &a, const HelperSettings &settings)
{
    // Run by hand while a release is prepared: a refusal says which check failed.
    const auto refuse = [](const QString &reason) {
        std::fprintf(stderr, "OrvexUpdateHelper: not verified: %s\n", qUtf8Printable(reason));
        return 1;
    };
    QFile keyFile(a.at(4));
    if (!keyFile.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the key file %1 cannot be read").arg(a.at(4)));
    // The key comes from the named file, not from the settings. Trimming removes the line break
    // that a text file usually ends with, which would otherwise count as part of the key.
    const QByteArray key = keyFile.readAll().trimmed();
    QString reason;
    // The archive is verified before anything is unpacked, so one that fails leaves nothing on
    // disk.
    if (!verifyArchive(a.at(1), a.at(2), a.at(3), key, QStringLiteral("stable"), a.at(5), a.at(6), &reason))
        return refuse(reason);
    // A correct signature over the wrong application is refused by every installed copy after the download:
    // the archive is unpacked as they unpack it, and the application inside checked as they check it.
    QTemporaryDir unpacked(QDir::tempPath() + QStringLiteral("/orvex-verify-XXXXXX"));
    if (!unpacked.isValid())
        return refuse(QStringLiteral("no temporary folder to unpack the archive into (%1)").arg(QDir::tempPath()));
    // Stays 0 when unpacking fails without a system error, and the message then leaves out the
    // system's explanation.
    int systemError = 0;
    if (!extractZip(a.at(1), unpacked.path(), &systemError))
        return refuse(systemError ? QStringLiteral("the archive cannot be unpacked into %1: %2")
                                        .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(systemError)))
                                  : QStringLiteral("the archive cannot be unpacked"));
    // unpacked must outlive this check, because its destructor deletes the folder; it does so on
    // every return below, whether the check passed or not.
    const QString problem = unpackedBundleProblem(QDir(unpacked.path()).filePath(QStringLiteral("Orvex.app")),
                                                  settings.team, a.at(5), a.at(6));
    if (!problem.isEmpty())
        return refuse(problem);
    return 0;
}

// The order of the words shown here is the order in which runHelperCommand reads them by index, so
// the two must change together.
const char kUsage[] =
    "Usage: OrvexUpdateHelper COMMAND\n"
    "Replaces an installed Orvex application folder with a verified update; started by Orvex itself.\n"
    "\n"
    "  TARGET STAGED PID VERSION BUILD TRANSACTION TEAM [relaunch|quit]\n"
    "                        install the staged update over TARGET (default: relaunch)\n"
    "  --complete-install TRANSACTION PID\n"
    "                        confirm an install once the new version PID runs\n"
    "  --recover TRANSACTION put the previous version back after an interrupted or failed install\n"
    "  --audit-zip ARCHIVE   check that an update archive unpacks to nothing but the application\n"
    "  --verify-bundle BUNDLE TEAM VERSION BUILD\n"
    "                        check an application folder's seal, identity, version and build\n"
    "  --verify-update ARCHIVE MANIFEST SIGNATURE KEYFILE VERSION BUILD\n"
    "                        check an update archive, and the application it unpacks to,\n"
    "                        against its signed release manifest\n"
    "  --public-key          print the built-in update-signing key\n"
    "  --help                print this text\n"
    "\n"
    "Exit status: 0 success, 1 refused or failed, 2 usage error or refused path.\n";

} // namespace

// An option counts only with its exact number of arguments: --recover without a transaction
// matches nothing and ends in status 2. The functions for recovering, completing and installing
// choose their own exit status, while the yes-or-no checks are mapped to 0 and 1.
int runHelperCommand(const QStringList &a, const HelperSettings &settings)
{
    const int count = a.size();
    const QString word = count > 0 ? a.first() : QString();
    if (count == 1 && word == QLatin1String("--public-key")) {
        std::fputs((settings.publicKey + '\n').constData(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (count == 1 && (word == QLatin1String("--help") || word == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        std::fflush(stdout);
        return 0;
    }
    if (count == 2 && word == QLatin1String("--audit-zip"))
        return auditZip(a.at(1)) ? 0 : 1;
    if (count == 2 && word == QLatin1String("--recover"))
        return runRecover(a.at(1), settings);
    if (count == 3 && word == QLatin1String("--complete-install"))
        return runCompleteInstall(a.at(1), a.at(2), settings);
    if (count == 5 && word == QLatin1String("--verify-bundle"))
        return signedBundle(a.at(1), a.at(2), a.at(3), a.at(4), buildArchitecture()) ? 0 : 1;
    // This must stand before the install form, which also has seven arguments and would otherwise
    // take the option word for TARGET.
    if (count == 7 && word == QLatin1String("--verify-update"))
        return verifyUpdate(a, settings);
    if (count == 7 || count == 8) {
        // The last value is relaunch, true unless an eighth word says otherwise. Seven arguments
        // relaunch, an eighth of "quit" does not, and "Quit" is refused with 2 before the install
        // begins.
        InstallRequest request{a.at(0), a.at(1), a.at(2), a.at(3), a.at(4), a.at(5), a.at(6), true};
        if (count == 8) {
            if (a.at(7) != QLatin1String("relaunch") && a.at(7) != QLatin1String("quit"))
                return 2;
            request.relaunch = a.at(7) == QLatin1String("relaunch");
        }
        return runInstall(request, settings);
    }
    return 2;
}

} // namespace macupdate
