#pragma once

#include "support/httpsserver.h"
#include "support/testtls.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace updates {
struct UpdateConfig;
}

// What update-service tests share: an isolated settings store, secret store and cache location, a trusted
// loopback HTTPS server, and signed release feeds made with the test key.
namespace updateserver {

// Points the default settings (INI), ORVEX_TEST_SETTINGS_DIR and XDG_CACHE_HOME into folder and sets the
// application's names and version "0.1.24". Call before the first settings or secret-store use.
void isolate(const QString &folder);

// What one test row leaves behind, gone: the settings store emptied, the server's routes and requests cleared.
void startOver(HttpsServer *server);

// Makes a test authority in folder, trusts it and starts the server on it.
bool startServer(HttpsServer *server, const QString &folder, QString *error = nullptr);

// A release feed for this platform: version, build, asset size and digest, minimum system, asset address,
// published an hour before now (the update clock) and expiring in 30 days. Tests change members before
// signing.
struct Release {
    QString version = QStringLiteral("2.1.0");
    qint64 build = 300;
    qint64 size = 1000;
    QString sha256 = QString(64, QLatin1Char('a'));
    QString minimumOS = QStringLiteral("11.0");
    QString assetUrl = QStringLiteral("https://downloads.example.org/Orvex-2.1.0.zip");
    QJsonObject extraRoot; // merged into the root object

    QJsonObject root() const;
    // Compact JSON of root(); with padTo > 0, a "padding" member makes it exactly padTo bytes long.
    QByteArray bytes(int padTo = 0) const;
};

// Writes to path (unless it exists) the update archive of a sealed fixture bundle of the release's version and
// build, and sets the release's size and digest to the archive's.
bool makeArchive(const QString &workFolder, const QString &path, Release *release);

// Lays out a cache folder as a finished download leaves it: "manifest.json" (the release, signed with the key
// folder's key), "manifest.json.sig" and "download.part" (the archive).
bool writeDownload(const QString &folder, const QByteArray &manifest, const QString &archive,
                   const QString &keyFolder);

// A sealed fixture bundle at path of the given build whose update program is helperProgram, whose main program
// is programFile when given, and whose "distribution.json" holds distribution (left out when null).
bool makeInstalledBundle(const QString &path, const QByteArray &distribution, const QString &build,
                         const QString &helperProgram, const QString &programFile = QString());

// The signature of bytes with the test key (ORVEX_UPDATE_TEST_KEY_DIR of the test program).
QByteArray sign(const QByteArray &bytes, const QString &keyFolder);

// A service configuration for a feed at feedUrl on no official host, signed with the test key.
updates::UpdateConfig config(const QUrl &feedUrl, const QString &keyFolder);

// Serves bytes at path and their signature at path + ".sig".
void publish(HttpsServer *server, const QByteArray &path, const QByteArray &bytes, const QString &keyFolder);

} // namespace updateserver
