#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// The signed release manifest ("version.json") and the semantic versions by which releases compare. Every
// function is pure: no state, no files (apart from the compiled-in release history), callable on any thread.
namespace updates {

// One acceptable release for this platform.
struct Manifest {
    QString version;
    QString channel;
    qint64 build = 0;
    QJsonObject notes;       // language code -> release-notes text
    QJsonArray changelog;    // fullReleaseChangelog of the feed's changelog
    QUrl pageUrl;
    QDateTime expiresAt;     // 9999-12-31 23:59 UTC when the manifest names no expiry
    QUrl assetUrl;
    QString kind;
    QString sha256;          // lower case
    QString minimumOS;
    qint64 size = 0;

    // True when both versions are valid and this one has the higher precedence.
    bool newerThan(const QString &version) const;

    // Fills out from the manifest bytes when they describe an acceptable release of channel for platformKey;
    // otherwise sets error to one failure code ("FeedInvalid", "UnsupportedPlatform", "VersionInvalid",
    // "FeedExpiredOrInvalid", "AssetInvalid") and leaves out untouched.
    static bool parse(const QByteArray &data, const QString &channel, const QString &platformKey, Manifest *out,
                      QString *error);
};

// Semantic Versioning 2.0.0 grammar, with numeric pre-release identifiers free of leading zeros.
bool validVersion(const QString &version);
// -1, 0 or 1 by precedence; build metadata never counts.
int compareVersions(const QString &a, const QString &b);

// The asset's "version" when the asset has that key, else the root's.
QString platformReleaseVersion(const QJsonObject &root, const QJsonObject &asset);
// The asset's "build" when the asset has that key, else the root's: a whole JSON number from 1 to 2^53 - 1,
// otherwise 0.
qint64 platformReleaseBuild(const QJsonObject &root, const QJsonObject &asset);
// Language code -> notes text of the given release.
QJsonObject releaseNotesForVersion(const QJsonObject &root, const QString &version, qint64 build);

// Verifies the detached signature of the manifest bytes with publicKey (base64 of the DER key), or with the
// configured update-signing key when publicKey is empty.
bool verifyManifestSignature(const QByteArray &manifest, const QByteArray &signature, const QByteArray &publicKey);

} // namespace updates
