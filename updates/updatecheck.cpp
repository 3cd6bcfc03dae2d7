#include "updates/updateservice.h"

#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"
#include "updates/updatecachefolders.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QtConcurrent>

// The feed check: the signed manifest and its signature over https, and the one request primitive both use.
namespace updates {

namespace {

using cachefolders::kManifestCap;
using cachefolders::kSignatureCap;
constexpr qint64 kMiB = 1048576;

qint64 nowSeconds()
{
    return macupdate::currentUtc().toSecsSinceEpoch();
}

// The feed address with every "{{arch}}" replaced by the architecture this program was built for. QUrl
// percent-encodes the braces when it prints a path, so both spellings are replaced.
QUrl withArchitecture(const QUrl &url)
{
    QString text = url.toString();
    const QString architecture = QSysInfo::buildCpuArchitecture();
    text.replace(QStringLiteral("{{arch}}"), architecture);
    text.replace(QStringLiteral("%7B%7Barch%7D%7D"), architecture);
    return QUrl(text);
}

} // namespace

void UpdateService::check(bool manual)
{
    if (m_busy || m_reply || m_state == Verifying || m_state == Ready || m_state == PreparingUpdate
        || m_state == Restarting || m_state == QuittingAfterUpdate)
        return;
    if (!enabled()) {
        setState(ManualRequired, QStringLiteral("Development / unconfigured distribution: manual update required"));
        return;
    }
    m_error = UpdateError();
    {
        QSettings settings;
        settings.setValue(QStringLiteral("updates/lastAttempt"), nowSeconds());
    }
    setState(Checking, QStringLiteral("Checking / 正在检查"));
    const QUrl address = withArchitecture(feedUrl(m_config.feedUrl, downloadSource(), m_config));
    request(address, kManifestCap, [this, address, manual](const QByteArray &bytes) {
        manifestStep(address, manual, bytes);
    });
}

void UpdateService::manifestStep(const QUrl &address, bool manual, const QByteArray &bytes)
{
    m_manifestBytes = bytes;
    request(QUrl(address.toString() + QStringLiteral(".sig")), kSignatureCap,
            [this, manual](const QByteArray &signature) { signatureStep(manual, signature); });
}

void UpdateService::signatureStep(bool manual, const QByteArray &signature)
{
    // The manifest may hold a changelog of up to 1 MiB: its signature check and parse, notes and changelog
    // included, run on a worker, and the release comes back whole.
    struct Parsed {
        bool releaseInformation = false;
        bool signatureOk = false;
        bool ok = false;
        Manifest manifest;
        QString error;
    };
    m_busy = true;
    auto *watcher = new QFutureWatcher<Parsed>(this);
    connect(watcher, &QFutureWatcher<Parsed>::finished, this, [this, watcher, manual, signature] {
        watcher->deleteLater();
        m_busy = false;
        if (m_state == Cancelled) {
            settleCacheLock();
            return;
        }
        const Parsed parsed = watcher->result();
        if (!parsed.releaseInformation) {
            fail(QStringLiteral("manifest"), QStringLiteral("NotReleaseInformation"), true);
            return;
        }
        if (!parsed.signatureOk) {
            fail(QStringLiteral("manifest"), QStringLiteral("SignatureMismatch"), false);
            return;
        }
        m_signatureBytes = signature;
        if (!parsed.ok) {
            fail(QStringLiteral("manifest"), parsed.error, false);
            return;
        }
        // A higher version under a build number that is not higher would be downloaded and then refused by the
        // update program, at every start again: it is refused here, before anything is fetched.
        if (parsed.manifest.newerThan(QCoreApplication::applicationVersion()) && !installable(parsed.manifest)) {
            fail(QStringLiteral("manifest"), QStringLiteral("BuildNotHigher"), false);
            return;
        }
        m_manifest = parsed.manifest;
        acceptRelease(manual);
    });
    const QByteArray bytes = m_manifestBytes;
    const QByteArray key = m_config.publicKey;
    const Manifest previous = m_manifest;
    watcher->setFuture(QtConcurrent::run([bytes, signature, key, previous] {
        Parsed parsed;
        parsed.signatureOk = verifyManifestSignature(bytes, signature, key);
        // Unsigned bytes that are not even a JSON object (a network's sign-in page answering for every address)
        // are no release information at all, rather than a release whose signature does not match.
        parsed.releaseInformation = parsed.signatureOk || QJsonDocument::fromJson(bytes).isObject();
        if (parsed.signatureOk) {
            parsed.manifest = previous;
            parsed.ok = Manifest::parse(bytes, QStringLiteral("stable"), macupdate::platformKey(), &parsed.manifest,
                                        &parsed.error);
        }
        return parsed;
    }));
}

void UpdateService::acceptRelease(bool manual)
{
    clearFailures();
    QSettings settings;
    settings.setValue(QStringLiteral("updates/lastSuccess"), nowSeconds());

    if (!m_manifest.newerThan(QCoreApplication::applicationVersion())) {
        // Right after an install the automatic check finds this very version: the update's own report says
        // more than "up to date" and stays.
        if (!manual && (m_completedThisRun || takeCompletion()))
            setState(Completed, QStringLiteral("Update completed / 更新完成"));
        else
            setState(UpToDate, QStringLiteral("Up to date / 已是最新版本"));
        return;
    }
    if (cachefolders::needsNewerSystem(m_manifest.minimumOS)) {
        setState(ManualRequired, QStringLiteral("Unsupported macOS / 系统版本不兼容"));
        return;
    }
    if (!manual && settings.value(QStringLiteral("updates/ignoredVersion")).toString() == m_manifest.version) {
        setState(UpToDate, QStringLiteral("Version ignored / 已忽略此版本"));
        return;
    }
    // The release whose install was just rolled back would only be installed and rolled back again: the
    // automatic checks leave it alone, a manual check or Retry offers it.
    if (!manual && settings.value(kRolledBackBuildKey).toLongLong() == m_manifest.build) {
        setState(UpToDate, QStringLiteral("Rolled-back release held back / 已回滚的版本暂不自动安装"));
        return;
    }
    setState(Available, QStringLiteral("%1 \u2014 %2 MB").arg(m_manifest.version).arg(m_manifest.size / kMiB));
    continueAfterCheck();
}

void UpdateService::request(const QUrl &url, qint64 maxBytes, std::function<void(QByteArray)> done)
{
    if (url.scheme() != QLatin1String("https")) {
        fail(QStringLiteral("network"), QStringLiteral("InsecureURL"), false);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("User-Agent", "Orvex-Updater/1");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    auto body = std::make_shared<QByteArray>();
    reply->setReadBufferSize(maxBytes + 1);

    // The limit covers the whole request, however steadily the bytes arrive.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, watchReply(reply));
    timer->start(m_requestTimeoutMs);

    connect(reply, &QNetworkReply::readyRead, this, [reply, body, maxBytes] {
        body->append(reply->readAll());
        if (body->size() > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, maxBytes, done] {
        if (reply == m_reply)
            m_reply = nullptr;
        body->append(reply->readAll());
        // Redirected from https to plain http (refused by the redirect policy): nothing was fetched, and a retry
        // meets the same redirect.
        const bool insecure = reply->error() == QNetworkReply::InsecureRedirectError;
        const bool good = reply->error() == QNetworkReply::NoError
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
            && body->size() <= maxBytes;
        reply->deleteLater();
        if (m_state == Cancelled)
            return;
        if (good)
            done(*body);
        else if (insecure)
            fail(QStringLiteral("network"), QStringLiteral("InsecureRedirect"), false);
        else
            fail(QStringLiteral("network"), QStringLiteral("NetworkOrSizeFailure"), true, causeOf(*reply));
    });
}

namespace {

const char *const kTimedOutProperty = "updateTimedOut";
const char *const kCertificateRefusedProperty = "updateCertificateRefused";

} // namespace

std::function<void()> UpdateService::watchReply(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        if (!errors.isEmpty())
            reply->setProperty(kCertificateRefusedProperty, true);
    });
    return [reply] {
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    };
}

RequestCause UpdateService::causeOf(const QNetworkReply &reply)
{
    RequestCause cause;
    // Ended by its own time limit: the server accepted the connection (and perhaps sent its headers) but not
    // the answer. Aborted replies carry no other cause.
    if (reply.property(kTimedOutProperty).toBool()) {
        cause.timedOut = true;
        return cause;
    }
    if (reply.error() == QNetworkReply::SslHandshakeFailedError && reply.property(kCertificateRefusedProperty).toBool()) {
        cause.untrustedCertificate = true;
        return cause;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        cause.httpStatus = status;
        return cause;
    }
    if (status != 0)
        return cause;
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::SslHandshakeFailedError: // no secure connection could be made
        cause.unreachable = true;
        break;
    default:
        break;
    }
    return cause;
}

} // namespace updates
