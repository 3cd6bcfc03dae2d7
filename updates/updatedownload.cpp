#include "updates/updateservice.h"

#include "updatehelper/installsteps.h"
#include "updatehelper/updateclock.h"
#include "updates/updatecachefolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStorageInfo>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <sys/stat.h>

// The archive download: its cache folder, resume from a partial file, the range checks on every response, the
// running digest, and verification and unpacking on a worker until the update is ready.
namespace updates {

namespace {

constexpr qint64 kBlock = 1048576;
// How long a response that has delivered every signed byte may take to end by itself.
constexpr int kWholeGraceMs = 2000;
const QString kPart = QStringLiteral("download.part");

struct StageResult {
    bool ok = false;
    QString stagedPath;
    QString error;
};

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Feeds the whole partial file to the digest; its size, or -1 when it cannot be read.
qint64 hashPartialFile(const QString &path, const std::shared_ptr<Sha256Digest> &hash)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    while (true) {
        const QByteArray block = file.read(kBlock);
        if (file.error() != QFileDevice::NoError)
            return -1;
        if (block.isEmpty())
            return total;
        hash->addData(block);
        total += block.size();
    }
}

// The response carries its body in a content coding other than "identity" (gzip, br, …).
bool encodedBody(const QNetworkReply &reply)
{
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !coding.isEmpty() && coding != "identity";
}

// A release whose complete, intact download failed its integrity checks fails again with the same bytes: it is
// remembered by the digest of its signed manifest and not fetched again by itself until the feed offers another
// one; the user's Retry forgets it and fetches once more.
const QString kRejectedManifest = QStringLiteral("updates/rejectedManifest");
const QString kRejectedCode = QStringLiteral("updates/rejectedCode");

QString manifestDigest(const QByteArray &manifest)
{
    return QString::fromLatin1(QCryptographicHash::hash(manifest, QCryptographicHash::Sha256).toHex());
}

void rememberRejected(const QString &digest, const QString &code)
{
    QSettings settings;
    settings.setValue(kRejectedManifest, digest);
    settings.setValue(kRejectedCode, code);
    settings.sync();
}

} // namespace

struct UpdateService::Transfer {
    bool headersAccepted = false;
    qint64 lastByte = 0;
    QString error;
    QTimer *stall = nullptr; // restarted by everything received; a child of the reply
    bool ending = false;     // every signed byte has arrived; the response is given a moment to end
    bool received = false;   // some of the archive arrived in this response
};

QStringList UpdateService::candidateFolders() const
{
    QStringList candidates;
    if (!m_downloadDir.isEmpty())
        candidates << m_downloadDir;
    for (const QString &folder : cachefolders::newestFolders(cacheRoot(), 64)) {
        if (!candidates.contains(folder))
            candidates << folder;
    }
    return candidates;
}

QString UpdateService::resumeFolder() const
{
    const QStringList candidates = candidateFolders();
    for (const QString &folder : candidates) {
        qint64 partSize = 0;
        QByteArray manifest;
        QByteArray signature;
        if (cachefolders::plainFolder(folder)
            && cachefolders::regularFile(QDir(folder).filePath(kPart), &partSize) && partSize >= 1
            && partSize < m_manifest.size && cachefolders::readSignedManifest(folder, &manifest, &signature)
            && manifest == m_manifestBytes && signature == m_signatureBytes)
            return folder;
    }
    return QString();
}

QString UpdateService::emptyFolderOfRelease() const
{
    // An attempt that got no byte leaves its folder with the signed manifest: the next attempt of the same
    // release starts there again instead of adding one folder per failure.
    const QStringList candidates = candidateFolders();
    for (const QString &folder : candidates) {
        const QString part = QDir(folder).filePath(kPart);
        qint64 partSize = 0;
        QByteArray manifest;
        QByteArray signature;
        if (cachefolders::plainFolder(folder)
            && (cachefolders::regularFile(part, &partSize) ? partSize == 0 : !QFileInfo::exists(part))
            && !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Orvex.app")))
            && cachefolders::readSignedManifest(folder, &manifest, &signature) && manifest == m_manifestBytes
            && signature == m_signatureBytes)
            return folder;
    }
    return QString();
}

void UpdateService::startDownload()
{
    if (m_busy || m_reply || m_state != Available)
        return;
    if (!claimCache()) {
        // Another copy of the program is downloading, staging or installing: its folders are left alone.
        fail(QStringLiteral("download"), QStringLiteral("CacheInUse"), true);
        return;
    }
    if (m_manifest.expiresAt < macupdate::currentUtc()) {
        fail(QStringLiteral("download"), QStringLiteral("ManifestExpired"), true);
        return;
    }
    if (rejectedRelease(m_manifestBytes)) {
        fail(QStringLiteral("verify"), QSettings().value(kRejectedCode).toString(), false);
        return;
    }
    const QString root = cacheRoot();
    QDir().mkpath(root);
    // The space is measured before a new folder is made: a refused attempt leaves no empty folder behind.
    const qint64 available = m_freeSpace ? m_freeSpace(root) : QStorageInfo(root).bytesAvailable();
    if (available < 3 * m_manifest.size) {
        fail(QStringLiteral("download"), QStringLiteral("InsufficientSpace"), true);
        return;
    }
    const QString resume = resumeFolder();
    const QString empty = resume.isEmpty() ? emptyFolderOfRelease() : QString();
    const bool fresh = resume.isEmpty() && empty.isEmpty();
    m_downloadDir = !resume.isEmpty() ? resume
                  : !empty.isEmpty()  ? empty
                                      : QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(m_downloadDir) || ::chmod(QFile::encodeName(m_downloadDir).constData(), 0700) != 0) {
        fail(QStringLiteral("download"), QStringLiteral("FileOpenFailed"), true);
        return;
    }
    const QDir dir(m_downloadDir);
    if (!writeWhole(dir.filePath(QStringLiteral("manifest.json")), m_manifestBytes)
        || !writeWhole(dir.filePath(QStringLiteral("manifest.json.sig")), m_signatureBytes)) {
        // A folder made for this attempt holds nothing of use: it goes again.
        if (fresh) {
            QDir(m_downloadDir).removeRecursively();
            m_downloadDir.clear();
        }
        fail(QStringLiteral("download"), QStringLiteral("ManifestWriteFailed"), true);
        return;
    }
    m_hash = std::make_shared<Sha256Digest>();
    if (resume.isEmpty()) {
        beginDownload(0);
        return;
    }

    // The bytes already held enter the digest on a worker; the fetch then asks for the rest.
    m_busy = true;
    setState(Verifying, QStringLiteral("Preparing resume / 正在准备续传"));
    auto *watcher = new QFutureWatcher<qint64>(this);
    connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_busy = false;
        if (m_state == Cancelled) {
            settleCacheLock();
            return;
        }
        const qint64 size = watcher->result();
        if (size >= 0)
            beginDownload(size);
        else
            fail(QStringLiteral("download"), QStringLiteral("FileOpenFailed"), true);
    });
    watcher->setFuture(QtConcurrent::run(hashPartialFile, dir.filePath(kPart), m_hash));
}

void UpdateService::beginDownload(qint64 offset)
{
    m_partFile.close();
    m_partFile.setFileName(QDir(m_downloadDir).filePath(kPart));
    // Unbuffered: the blocks are large already, and what was received is on disk for a resume even when the
    // program is killed.
    const bool opened = offset == 0
        ? m_partFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        : m_partFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered) && m_partFile.seek(offset);
    if (!opened) {
        m_partFile.close();
        fail(QStringLiteral("download"), QStringLiteral("FileOpenFailed"), true);
        return;
    }
    m_received = offset;

    bool mirrorInvalid = false;
    const QUrl address =
        archiveAddress(m_manifest.assetUrl, m_config.feedUrl, downloadSource(),
                       QSettings().value(QStringLiteral("updates/assetMirror")).toString(), m_config, &mirrorInvalid);
    if (mirrorInvalid) {
        m_partFile.close();
        fail(QStringLiteral("download"), QStringLiteral("MirrorInvalid"), false);
        return;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("User-Agent", "Orvex-Updater/1");
    if (offset != 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(kBlock);
    m_reply = reply;
    setState(Downloading, QStringLiteral("Downloading / 正在下载"));
    emit progress(m_received, m_manifest.size);

    auto transfer = std::make_shared<Transfer>();
    // However fast it goes, one fetch ends after the limit; a later start resumes it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    const auto timeOut = watchReply(reply);
    connect(timer, &QTimer::timeout, reply, timeOut);
    timer->start(m_downloadTimeoutMs);
    // A server that stops sending without closing would hold the download forever: nothing received for the
    // stall limit ends it, and a retry resumes from what arrived.
    transfer->stall = new QTimer(reply);
    transfer->stall->setSingleShot(true);
    connect(transfer->stall, &QTimer::timeout, reply, timeOut);
    transfer->stall->start(m_stallTimeoutMs);
    connect(reply, &QNetworkReply::metaDataChanged, transfer->stall, [transfer] { transfer->stall->start(); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, offset, transfer] {
        transfer->stall->start();
        receive(reply, offset, transfer);
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, offset, transfer] { completeDownload(reply, offset, transfer); });
}

void UpdateService::receive(QNetworkReply *reply, qint64 offset, const std::shared_ptr<Transfer> &transfer)
{
    if (!transfer->error.isEmpty())
        return;
    QString error;
    if (!transfer->headersAccepted) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0)
            return;
        if ((status == 200 || status == 206) && encodedBody(*reply)) {
            // Asked for "identity" and sent compressed all the same: these bytes are not the archive, and
            // appended to the partial file they would spoil every later resume.
            error = QStringLiteral("EncodedResponse");
        } else if (status == 200) {
            // The server ignored the range: start over from the first byte.
            if (offset != 0) {
                if (!m_partFile.resize(0) || !m_partFile.seek(0)) {
                    error = QStringLiteral("FileWriteFailed");
                } else {
                    m_received = 0;
                    m_hash = std::make_shared<Sha256Digest>();
                }
            }
            transfer->lastByte = m_manifest.size - 1;
        } else if (status == 206) {
            static const QRegularExpression pattern(QStringLiteral("^bytes ([0-9]+)-([0-9]+)/([0-9]+)$"));
            const QRegularExpressionMatch match =
                pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
            bool firstOk = false;
            bool lastOk = false;
            bool totalOk = false;
            const qint64 first = match.captured(1).toLongLong(&firstOk);
            const qint64 last = match.captured(2).toLongLong(&lastOk);
            const qint64 total = match.captured(3).toLongLong(&totalOk);
            if (match.hasMatch() && firstOk && lastOk && totalOk && first == offset && last >= offset
                && last < m_manifest.size && total == m_manifest.size)
                transfer->lastByte = last;
            else
                error = QStringLiteral("InvalidContentRange");
        } else {
            error = QStringLiteral("NetworkFailure");
        }
        if (error.isEmpty())
            transfer->headersAccepted = true;
    }
    while (error.isEmpty() && reply->bytesAvailable() > 0) {
        const QByteArray block = reply->read(kBlock);
        if (block.isEmpty())
            break;
        if (m_received + block.size() > transfer->lastByte + 1) {
            error = QStringLiteral("InvalidContentRange");
        } else if (m_partFile.write(block) != block.size()) {
            error = QStringLiteral("FileWriteFailed");
        } else {
            m_received += block.size();
            transfer->received = true;
            m_hash->addData(block);
            emit progress(m_received, m_manifest.size);
        }
    }
    if (error.isEmpty() && transfer->headersAccepted && m_received == m_manifest.size && !reply->isFinished()
        && !transfer->ending) {
        // Every signed byte is here. A server that announced more than it sends (or keeps the connection open)
        // would end this response only with an error or never: the signed size and digest decide, not the
        // header. A short grace lets bytes beyond the archive, which fail the download, still show.
        transfer->ending = true;
        QTimer::singleShot(kWholeGraceMs, reply, [reply] {
            if (!reply->isFinished())
                reply->abort();
        });
    }
    if (!error.isEmpty()) {
        transfer->error = error;
        // A reply that already carries an error of its own ends by itself.
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
            reply->abort();
    }
}

void UpdateService::completeDownload(QNetworkReply *reply, qint64 offset, const std::shared_ptr<Transfer> &transfer)
{
    receive(reply, offset, transfer);
    if (m_reply == reply)
        m_reply = nullptr;
    const bool flushed = m_partFile.flush();
    m_partFile.close();
    // Whatever the response said about its own length or end, the archive is complete when it holds the signed
    // number of bytes; the digest below decides whether they are the right ones.
    const bool complete =
        transfer->headersAccepted && flushed && transfer->error.isEmpty() && m_received == m_manifest.size;
    const bool good = complete && QString::fromLatin1(m_hash->result().toHex()) == m_manifest.sha256;
    reply->deleteLater();

    const bool discard = (complete && !good) || !flushed || transfer->error == QLatin1String("HashOrSizeMismatch")
        || transfer->error == QLatin1String("InvalidContentRange") || transfer->error == QLatin1String("FileWriteFailed")
        || transfer->error == QLatin1String("EncodedResponse");
    // A response that brought no byte (a refused redirect, a server that never answered) leaves no empty
    // partial file behind either.
    if (discard || m_received == 0)
        QFile::remove(QDir(m_downloadDir).filePath(kPart));
    if (m_state == Cancelled)
        return;
    if (!good) {
        QString code = QStringLiteral("NetworkFailure");
        if (discard)
            code = transfer->error.isEmpty() ? QStringLiteral("HashOrSizeMismatch") : transfer->error;
        // Redirected from https to plain http, which the redirect policy refuses: nothing arrived to resume, and
        // a retry meets the same redirect.
        if (!discard && reply->error() == QNetworkReply::InsecureRedirectError) {
            fail(QStringLiteral("download"), QStringLiteral("InsecureRedirect"), false);
            return;
        }
        // A fetch that got nowhere names its cause: the server's error answer, no connection at all, no answer
        // in time. One that stalled after part of the archive arrived was interrupted, and resumes.
        RequestCause cause = discard ? RequestCause() : causeOf(*reply);
        if (transfer->received)
            cause.timedOut = false;
        fail(QStringLiteral("download"), code, true, cause);
        return;
    }

    setState(Verifying, QStringLiteral("Verifying / 正在校验"));
    if (m_state == Cancelled)
        return;
    m_busy = true;
    const QString folder = m_downloadDir;
    const Manifest manifest = m_manifest;
    const QByteArray key = m_config.publicKey;
    const QString digest = manifestDigest(m_manifestBytes);
    auto *watcher = new QFutureWatcher<StageResult>(this);
    connect(watcher, &QFutureWatcher<StageResult>::finished, this, [this, watcher, folder, digest] {
        watcher->deleteLater();
        m_busy = false;
        if (m_state == Cancelled) {
            settleCacheLock();
            return;
        }
        const StageResult result = watcher->result();
        if (result.ok) {
            m_stagedBundle = result.stagedPath;
            setState(Ready, QStringLiteral("Ready to restart / 已就绪，可重启安装"));
            return;
        }
        if (!installer::integrityFailure(result.error)) {
            // A full disk or an I/O error while unpacking: the verified download stays, and a retry stages it
            // again once the disk has room.
            fail(QStringLiteral("verify"), result.error, true);
            return;
        }
        QDir(folder).removeRecursively();
        rememberRejected(digest, result.error);
        fail(QStringLiteral("verify"), result.error, false);
    });
    watcher->setFuture(QtConcurrent::run([key, folder, manifest] {
        StageResult result;
        result.ok = installer::stageWithKey(key, QDir(folder).filePath(kPart), folder, manifest, &result.stagedPath,
                                            &result.error);
        // What a cut-short unpacking left would only fill the disk further.
        if (!result.ok)
            macupdate::removeTree(QDir(folder).filePath(QStringLiteral("Orvex.app")));
        return result;
    }));
}

bool UpdateService::rejectedRelease(const QByteArray &manifestBytes)
{
    return QSettings().value(kRejectedManifest).toString() == manifestDigest(manifestBytes);
}

void UpdateService::rejectRelease(const QString &code)
{
    if (!m_downloadDir.isEmpty())
        QDir(m_downloadDir).removeRecursively();
    m_downloadDir.clear();
    m_stagedBundle.clear();
    rememberRejected(manifestDigest(m_manifestBytes), code);
}

void UpdateService::forgetRejectedRelease()
{
    QSettings settings;
    settings.remove(kRejectedManifest);
    settings.remove(kRejectedCode);
    settings.sync();
}

} // namespace updates
