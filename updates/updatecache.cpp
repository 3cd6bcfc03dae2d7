#include "updates/updateservice.h"

#include "updatehelper/buildinfo.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/updateclock.h"
#include "updates/updatecachefolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

// Updates downloaded in an earlier run: finding, re-verifying and adopting one, what a check does once it found
// a release, and removing outdated releases from the cache.
namespace updates {

namespace {

constexpr int kRestoreFolders = 64;
constexpr int kCleanupFolders = 256;
constexpr qint64 kMaximumAgeSeconds = 30 * 86400;

struct Candidate {
    QString folder;
    Manifest manifest;
    QByteArray manifestBytes;
    QByteArray signatureBytes;
};

struct RestoreResult {
    bool ok = false;
    QString folder;
    Manifest manifest;
    QByteArray manifestBytes;
    QByteArray signatureBytes;
    QString stagedBundle;
};

// Re-verifies the candidates in order and adopts the first that holds; a bundle that no longer matches its
// release (or is missing, after an unpacking that a full disk cut short) is staged afresh from the download in
// the same folder: a second folder would hold the same release twice.
RestoreResult verifyCandidates(const QVector<Candidate> &candidates, const QByteArray &key)
{
    for (const Candidate &candidate : candidates) {
        QString staged;
        QString error;
        if (installer::reuseStagedWithKey(key, candidate.folder, candidate.manifest, &staged, &error))
            return {true, candidate.folder, candidate.manifest, candidate.manifestBytes, candidate.signatureBytes,
                    staged};
        if (error != QLatin1String("BundleIdentityMismatch"))
            continue;
        if (installer::stageWithKey(key, QDir(candidate.folder).filePath(QStringLiteral("download.part")),
                                    candidate.folder, candidate.manifest, &staged, &error))
            return {true, candidate.folder, candidate.manifest, candidate.manifestBytes, candidate.signatureBytes,
                    staged};
        macupdate::removeTree(QDir(candidate.folder).filePath(QStringLiteral("Orvex.app")));
    }
    return {};
}

// Keeps the folder in hand, everything that is not a signed release of this product, the two newest signed
// releases that are newer than the running version and build (and not the release whose install was rolled
// back), and any later one younger than 30 days. Of the signed releases it also removes what failed attempts
// leave: a folder without any downloaded byte and without a staged bundle, and a second folder of the same
// signed manifest that holds fewer bytes than the first one kept.
void cleanup(const QString &cache, const QString &kept, const QString &runningVersion, qint64 runningBuild,
             qint64 rolledBackBuild, const QByteArray &key)
{
    const QDateTime now = macupdate::currentUtc();
    int valid = 0;
    QHash<QByteArray, QString> keptByManifest; // manifest bytes -> the folder kept for them
    const auto partSize = [](const QString &folder) {
        qint64 size = 0;
        return cachefolders::regularFile(QDir(folder).filePath(QStringLiteral("download.part")), &size) ? size : 0;
    };
    const QStringList folders = cachefolders::newestFolders(cache, kCleanupFolders);
    if (!kept.isEmpty() && folders.contains(kept)) {
        QByteArray bytes;
        QByteArray signature;
        if (cachefolders::readSignedManifest(kept, &bytes, &signature))
            keptByManifest.insert(bytes, kept);
    }
    for (const QString &folder : folders) {
        if (folder == kept || !cachefolders::plainFolder(folder))
            continue;
        QByteArray bytes;
        QByteArray signature;
        if (!cachefolders::readSignedManifest(folder, &bytes, &signature)
            || !verifyManifestSignature(bytes, signature, key))
            continue;
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        if (root.value(QStringLiteral("product")).toString() != QLatin1String("orvex")
            || root.value(QStringLiteral("channel")).toString() != QLatin1String("stable"))
            continue;
        Manifest manifest;
        QString error;
        if (!Manifest::parse(bytes, QStringLiteral("stable"), macupdate::platformKey(), &manifest, &error))
            continue;
        const qint64 held = partSize(folder);
        const bool staged = QFileInfo(QDir(folder).filePath(QStringLiteral("Orvex.app"))).isDir();
        const QString twin = keptByManifest.value(bytes);
        if ((held == 0 && !staged) || (!twin.isEmpty() && partSize(twin) >= held)) {
            QDir(folder).removeRecursively();
            continue;
        }
        // A release whose build is not above the running one is never installed (the update program refuses it);
        // nor, by itself, the release whose install was rolled back: a manual check fetches it again.
        const bool newer = manifest.newerThan(runningVersion) && manifest.build > runningBuild
            && (rolledBackBuild <= 0 || manifest.build != rolledBackBuild);
        const bool old = QFileInfo(folder).lastModified().toUTC() < now.addSecs(-kMaximumAgeSeconds);
        if (!newer || (valid >= 2 && old)) {
            QDir(folder).removeRecursively();
        } else if (twin.isEmpty()) {
            keptByManifest.insert(bytes, folder);
        } else if (twin != kept) {
            QDir(twin).removeRecursively(); // this one holds more of the same release
            keptByManifest.insert(bytes, folder);
        }
        ++valid;
    }
}

} // namespace

void UpdateService::continueAfterCheck()
{
    if (!enabled() || !installedCopy())
        return;
    if (!restoreCachedUpdate(false, autoCheckEnabled(), true) && autoCheckEnabled())
        startDownload();
}

bool UpdateService::restoreCachedUpdate(bool adoptAny, bool downloadOnMiss, bool onlyIfAutomatic)
{
    if (m_reply || m_busy || m_state == Ready)
        return false;
    // While another copy of the program owns the cache, nothing of it is adopted here.
    if (!claimCache())
        return false;
    const QSettings settings;
    const QString ignored = settings.value(QStringLiteral("updates/ignoredVersion")).toString();
    // What starts by itself does not install again the release that was just rolled back.
    const qint64 rolledBack = adoptAny ? settings.value(kRolledBackBuildKey).toLongLong() : 0;
    QVector<Candidate> candidates;
    for (const QString &folder : cachefolders::newestFolders(cacheRoot(), kRestoreFolders)) {
        const QDir dir(folder);
        Candidate candidate{folder, Manifest(), QByteArray(), QByteArray()};
        qint64 partSize = 0;
        QString error;
        if (!cachefolders::plainFolder(folder) || !cachefolders::regularFile(dir.filePath(QStringLiteral("manifest.json")))
            || !cachefolders::regularFile(dir.filePath(QStringLiteral("manifest.json.sig")))
            || !cachefolders::regularFile(dir.filePath(QStringLiteral("download.part")), &partSize)
            || !cachefolders::readSignedManifest(folder, &candidate.manifestBytes, &candidate.signatureBytes)
            || !verifyManifestSignature(candidate.manifestBytes, candidate.signatureBytes, m_config.publicKey)
            || !Manifest::parse(candidate.manifestBytes, QStringLiteral("stable"), macupdate::platformKey(),
                                &candidate.manifest, &error))
            continue;
        const Manifest &release = candidate.manifest;
        // A release rejected for good is not adopted from another folder that holds it either.
        if (!installable(release) || release.version == ignored || (rolledBack > 0 && release.build == rolledBack)
            || cachefolders::needsNewerSystem(release.minimumOS) || partSize != release.size
            || rejectedRelease(candidate.manifestBytes))
            continue;
        if (!adoptAny
            && (release.build != m_manifest.build || release.version != m_manifest.version
                || release.sha256 != m_manifest.sha256 || release.size != m_manifest.size))
            continue;
        candidates << candidate;
    }
    if (candidates.isEmpty()) {
        settleCacheLock();
        return false;
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return compareVersions(a.manifest.version, b.manifest.version) > 0;
    });

    const State previousState = m_state;
    const QString previousStatus = m_status;
    m_busy = true;
    setState(Verifying, QStringLiteral("Verifying cached update / 正在校验已下载更新"));
    auto *watcher = new QFutureWatcher<RestoreResult>(this);
    connect(watcher, &QFutureWatcher<RestoreResult>::finished, this,
            [=] {
                watcher->deleteLater();
                m_busy = false;
                if (m_state == Cancelled) {
                    settleCacheLock();
                    return;
                }
                const RestoreResult result = watcher->result();
                if (result.ok) {
                    m_downloadDir = result.folder;
                    m_stagedBundle = result.stagedBundle;
                    if (adoptAny) {
                        m_manifest = result.manifest;
                        m_manifestBytes = result.manifestBytes;
                        m_signatureBytes = result.signatureBytes;
                    }
                    setState(Ready, QStringLiteral("Ready to restart / 已就绪，可重启安装"));
                    return;
                }
                setState(previousState, previousStatus);
                if (adoptAny) {
                    if (autoCheckEnabled() && backOffElapsed())
                        check(false);
                } else if (downloadOnMiss && (!onlyIfAutomatic || autoCheckEnabled())) {
                    startDownload();
                }
            });
    watcher->setFuture(QtConcurrent::run(verifyCandidates, candidates, m_config.publicKey));
    return true;
}

void UpdateService::cleanupCache(std::function<void()> then)
{
    // Another copy of the program owns the cache: its folders may be in use, so nothing is removed this time.
    if (m_cleaning || !claimCache()) {
        if (then)
            QTimer::singleShot(0, this, then);
        return;
    }
    m_cleaning = true;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, then] {
        watcher->deleteLater();
        m_cleaning = false;
        settleCacheLock();
        if (then)
            then();
    });
    const QString cache = cacheRoot();
    const QString kept = m_downloadDir;
    const QString running = QCoreApplication::applicationVersion();
    const qint64 runningBuild = installedBuild();
    const qint64 rolledBack = QSettings().value(kRolledBackBuildKey).toLongLong();
    const QByteArray key = m_config.publicKey;
    watcher->setFuture(QtConcurrent::run([cache, kept, running, runningBuild, rolledBack, key] {
        cleanup(cache, kept, running, runningBuild, rolledBack, key);
    }));
}

} // namespace updates
