#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryevents.h"
#include "telemetry/telemetryqueue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

// Delivery: one event per batch request, oldest queued first, with a short retry schedule; feedback goes
// the same way but straight from the caller.

namespace {

constexpr int DefaultReplyTimeoutMs = 10000;
// Replies carry at most this much; anything longer is aborted, not read.
constexpr qint64 MaximumReplyBytes = 4096;

int &replyTimeoutOverride()
{
    static int ms = 0;
    return ms;
}

struct Outcome
{
    int status = 0;
    bool success = false;
};

Outcome outcomeOf(QNetworkReply *reply)
{
    Outcome outcome;
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and has nothing left to read.
    const QByteArray body = reply->isOpen() ? reply->read(MaximumReplyBytes + 1) : QByteArray();
    outcome.success =
        reply->error() == QNetworkReply::NoError && outcome.status == 200 && body.size() <= MaximumReplyBytes;
    return outcome;
}

bool retryable(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

} // namespace

void StartupTelemetry::setReplyTimeoutForTesting(int ms) { replyTimeoutOverride() = ms; }

QNetworkReply *StartupTelemetry::post(const QJsonObject &event)
{
    const QJsonObject body{{QStringLiteral("api_key"), QString::fromUtf8(m_projectKey)},
                           {QStringLiteral("batch"), QJsonArray{event}}};
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Orvex-PostHog/1"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));

    reply->setReadBufferSize(MaximumReplyBytes + 1);
    auto *timeout = new QTimer(reply);
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout->start(replyTimeoutOverride() > 0 ? replyTimeoutOverride() : DefaultReplyTimeoutMs);
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > MaximumReplyBytes)
            reply->abort();
    });
    return reply;
}

void StartupTelemetry::flush()
{
    if (!enabled()) {
        stop();
        return;
    }
    if (m_batchReply || m_sendAttempts > 2)
        return;

    // Walk the queue oldest first, dropping whatever may not be sent, until one event passes.
    const qint64 now = telemetryNowMs();
    QString name;
    QJsonObject event;
    const std::unique_ptr<telemetry_queue::Folder> folder = telemetry_queue::openQueueFolder(false);
    for (const telemetry_queue::Entry &entry : folder->entries()) {
        if (entry.link || entry.size > telemetry_queue::MaximumFileBytes || telemetry_queue::tooOld(entry, now)) {
            folder->remove(entry.name);
            continue;
        }
        // Only a regular file is opened, never through a link and without blocking; one that is (or has grown)
        // larger than the limit is not read.
        QByteArray bytes;
        if (!folder->read(entry.name, telemetry_queue::MaximumFileBytes, &bytes)) {
            folder->remove(entry.name);
            continue;
        }
        const QJsonObject candidate = QJsonDocument::fromJson(bytes).object();
        if (!isValidQueuedEvent(candidate)) {
            folder->remove(entry.name);
            continue;
        }
        name = entry.name;
        event = candidate;
        break;
    }
    // A client without a configuration has nowhere to send to.
    if (name.isEmpty() || m_endpoint.isEmpty())
        return;

    ++m_sendAttempts;
    m_batchReply = post(event);
    QNetworkReply *reply = m_batchReply;
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, name] { batchFinished(reply, name); });
}

void StartupTelemetry::batchFinished(QNetworkReply *reply, const QString &name)
{
    const Outcome outcome = outcomeOf(reply);
    reply->deleteLater();
    if (m_batchReply == reply)
        m_batchReply = nullptr;
    // Statistics were switched off meanwhile: the file stays for the client's stop to remove.
    if (!enabled())
        return;

    if (outcome.success) {
        telemetry_queue::openQueueFolder(false)->remove(name);
        m_sendAttempts = 0;
        m_flushTimer.start(1000);
    } else if (outcome.status == 400 || outcome.status == 413 || outcome.status == 422) {
        // The service will never take this event; drop it and go on with the next at once.
        telemetry_queue::openQueueFolder(false)->remove(name);
        m_sendAttempts = 0;
        m_flushTimer.start(0);
    } else if (retryable(outcome.status)) {
        if (m_sendAttempts == 1)
            m_flushTimer.start(30000);
        else if (m_sendAttempts == 2)
            m_flushTimer.start(120000);
    }
}

void StartupTelemetry::sendFeedback(const QString &category, const QString &message, const QString &contact,
                                    std::function<void(bool)> done)
{
    const auto fail = [&done] {
        if (done)
            done(false);
    };
    if (developerDisabled() || m_feedbackReply) {
        fail();
        return;
    }
    const QJsonObject event = feedbackEvent(category, message, contact);
    if (event.isEmpty() || !isValidFeedbackEvent(event) || !loadConfiguration()) {
        fail();
        return;
    }
    m_feedbackReply = post(event);
    QNetworkReply *reply = m_feedbackReply;
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        const Outcome outcome = outcomeOf(reply);
        reply->deleteLater();
        if (m_feedbackReply == reply)
            m_feedbackReply = nullptr;
        if (done)
            done(outcome.success);
    });
}
