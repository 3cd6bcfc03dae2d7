/*
 * Builds signed release feeds, update archives and installed bundles for update tests, and serves
 * or stores them. A Release starts as plain values; makeArchive gives it the size and digest of a
 * real archive, bytes() turns it into JSON, and publish or writeDownload signs that JSON and puts
 * it on the server or in a cache folder. config takes the public key and sign the private key of a
 * key folder, so both need the same folder for a signature to match. isolate has to run before
 * startOver, which empties whichever settings store is then the default.
 */
#include "support/updateserver.h"

#include "support/updatefixtures.h"
#include "support/zipwriter.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"
#include "updates/updateconfig.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

namespace updateserver {

void isolate(const QString &folder)
{
    const QString settings = QDir(folder).filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.24"));
    // setPath below registers a folder for the INI format only, so a default-constructed QSettings
    // follows it only while INI is the default format.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    qputenv("ORVEX_TEST_SETTINGS_DIR", settings.toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(folder).filePath(QStringLiteral("cache")).toUtf8());
}

void startOver(HttpsServer *server)
{
    QSettings settings;
    settings.clear();
    // Writes the emptied store out at once, so that another process reading the file finds none of
    // the old keys.
    settings.sync();
    server->clearRoutes();
    server->clearRequests();
}

bool startServer(HttpsServer *server, const QString &folder, QString *error)
{
    testtls::Authority authority;
    if (!testtls::makeAuthority(folder, &authority, error))
        return false;
    testtls::trust(authority.ca);
    return server->start(authority);
}

QJsonObject Release::root() const
{
    // One reading of the clock serves both times, so they lie exactly 30 days and one hour apart.
    const QDateTime now = macupdate::currentUtc();
    const QJsonObject asset{{QStringLiteral("url"), assetUrl},
                            {QStringLiteral("kind"), QStringLiteral("app-zip")},
                            {QStringLiteral("sha256"), sha256},
                            {QStringLiteral("minimumOS"), minimumOS},
                            {QStringLiteral("size"), double(size)}};
    QJsonObject root{{QStringLiteral("schemaVersion"), 1},
                     {QStringLiteral("product"), QStringLiteral("orvex")},
                     {QStringLiteral("channel"), QStringLiteral("stable")},
                     {QStringLiteral("version"), version},
                     {QStringLiteral("build"), double(build)},
                     {QStringLiteral("url"), QStringLiteral("https://example.org/releases/") + version},
                     {QStringLiteral("publishedAt"), now.addSecs(-3600).toString(Qt::ISODate)},
                     {QStringLiteral("expiresAt"), now.addDays(30).toString(Qt::ISODate)},
                     {QStringLiteral("assets"), QJsonObject{{macupdate::platformKey(), asset}}}};
    // Comes last, so an extra member replaces a standard one of the same name: "build": 5 turns
    // 300 into 5. The merge is not deep; an extra "assets" replaces the whole object.
    for (auto it = extraRoot.begin(); it != extraRoot.end(); ++it)
        root.insert(it.key(), it.value());
    return root;
}

QByteArray Release::bytes(int padTo) const
{
    QJsonObject object = root();
    if (padTo <= 0)
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The empty member is measured first, so its name and quotes already count. Each 'x' needs no
    // escaping and adds one byte: with a base of 600 and padTo 1000, 400 of them are added. When
    // the base is already longer than padTo, nothing is added and the result stays longer than
    // asked.
    object.insert(QStringLiteral("padding"), QString());
    const int base = QJsonDocument(object).toJson(QJsonDocument::Compact).size();
    object.insert(QStringLiteral("padding"), QString(qMax(0, padTo - base), QLatin1Char('x')));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool makeArchive(const QString &workFolder, const QString &path, Release *release)
{
    const QString bundle = QDir(workFolder).filePath(QStringLiteral("bundle-%1-%2/Orvex.app")
                                                          .arg(release->version)
                                                          .arg(release->build));
    updatefixtures::BundleSpec spec;
    spec.shortVersion = release->version;
    spec.bundleVersionXml = QStringLiteral("<string>%1</string>").arg(release->build);
    // A bundle folder that exists is taken as it stands; version and build are in its name, so
    // another release gets its own. The seal is written only after the layout has succeeded.
    if (!QFileInfo::exists(bundle) && (!updatefixtures::makeBundle(bundle, spec) || !macupdate::writeSeal(bundle)))
        return false;
    // An archive made earlier is kept, so that every release made of it carries the same digest.
    zipwriter::Archive zip;
    zip.entries = updatefixtures::zipEntriesOf(bundle, QByteArrayLiteral("Orvex.app/"));
    if (!QFileInfo::exists(path) && (!QDir().mkpath(QFileInfo(path).path()) || !zipwriter::writeFile(path, zip)))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Size and digest come from the file on disk, not from the entries above, so they also fit an
    // archive kept from an earlier call.
    const QByteArray bytes = file.readAll();
    release->size = bytes.size();
    release->sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return true;
}

bool writeDownload(const QString &folder, const QByteArray &manifest, const QString &archive,
                   const QString &keyFolder)
{
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QDir dir(folder);
    // The steps stop at the first failure. QFile::copy does not overwrite, so a folder that
    // already holds "download.part" makes a call with an archive return false. An empty archive
    // path leaves that file out.
    return QDir().mkpath(folder) && write(dir.filePath(QStringLiteral("manifest.json")), manifest)
        && write(dir.filePath(QStringLiteral("manifest.json.sig")), sign(manifest, keyFolder))
        && (archive.isEmpty() || QFile::copy(archive, dir.filePath(QStringLiteral("download.part"))));
}

bool makeInstalledBundle(const QString &path, const QByteArray &distribution, const QString &build,
                         const QString &helperProgram, const QString &programFile)
{
    updatefixtures::BundleSpec spec;
    spec.bundleVersionXml = QStringLiteral("<string>%1</string>").arg(build);
    if (!programFile.isEmpty()) {
        QFile program(programFile);
        if (!program.open(QIODevice::ReadOnly))
            return false;
        spec.program = program.readAll();
    }
    if (!updatefixtures::makeBundle(path, spec))
        return false;
    const QString helpers = path + QStringLiteral("/Contents/Helpers");
    if (!QDir().mkpath(helpers) || !QFile::copy(helperProgram, helpers + QStringLiteral("/OrvexUpdateHelper")))
        return false;
    // Tests for null, not empty: an empty but non-null array still writes a file of zero bytes.
    if (!distribution.isNull()) {
        QFile file(path + QStringLiteral("/Contents/Resources/distribution.json"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(distribution) != distribution.size())
            return false;
    }
    // Sealed last, once the helper and "distribution.json" are in place; anything added to the
    // bundle later comes after the seal.
    return macupdate::writeSeal(path);
}

QByteArray sign(const QByteArray &bytes, const QString &keyFolder)
{
    return updatefixtures::sign(bytes, keyFolder);
}

updates::UpdateConfig config(const QUrl &feedUrl, const QString &keyFolder)
{
    // Fields not set here keep the defaults of UpdateConfig.
    updates::UpdateConfig config;
    config.feedUrl = feedUrl;
    config.publicKey = updatefixtures::publicKeyBase64(keyFolder);
    return config;
}

void publish(HttpsServer *server, const QByteArray &path, const QByteArray &bytes, const QString &keyFolder)
{
    server->setRoute(path, HttpsServer::text(bytes));
    server->setRoute(path + ".sig", HttpsServer::text(sign(bytes, keyFolder)));
}

} // namespace updateserver
