/*
 * Plays the AI service for the self-test: a small HTTP server on the loopback address that gives
 * each complete request the same translation, whatever its method and path. Every connection has
 * its own buffer, which collects arriving bytes until the header block and the announced body are
 * in. The request is then counted and judged before the reply is written, so whoever sees the
 * answer arrive can already read both results.
 */
#include "selftest/fixtureaiservice.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QTcpSocket>

#include <memory>

namespace {

const char *const kAnsweredProperty = "answered";

// The body length announced by a header block; the last Content-Length line wins, compared in lower case.
// A missing or unreadable length reads as 0 (a negative one too: the body cannot lie before the blank line).
qint64 contentLength(const QByteArray &headers)
{
    qint64 length = 0;
    const QList<QByteArray> lines = headers.split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray lower = line.toLower();
        static const QByteArray name("content-length:");
        if (!lower.startsWith(name))
            continue;
        bool ok = false;
        // Splitting at the line feed leaves a carriage return behind; trimming removes it along
        // with the space after the colon, so "Content-Length: 12" reads as 12.
        const qint64 value = lower.mid(name.size()).trimmed().toLongLong(&ok);
        length = ok && value > 0 ? value : 0;
    }
    return length;
}

} // namespace

QString FixtureAiService::translatedText()
{
    return QStringLiteral("你好，Orvex");
}

FixtureAiService::FixtureAiService(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FixtureAiService::acceptConnections);
}

// Port 0 lets the system pick a free port, so runs side by side do not collide; port() is of use
// only after this has succeeded.
bool FixtureAiService::start()
{
    // Loopback only: the service answers anyone who connects, so nobody outside this machine may.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

// JSON within JSON: the region list is written compactly into a string, which becomes the
// message's content, so the client has to parse twice.
QByteArray FixtureAiService::answerBody()
{
    const QJsonObject region{{QStringLiteral("id"), 0}, {QStringLiteral("text"), translatedText()}};
    const QJsonObject translation{{QStringLiteral("regions"), QJsonArray{region}}};
    const QString content = QString::fromUtf8(QJsonDocument(translation).toJson(QJsonDocument::Compact));
    const QJsonObject message{{QStringLiteral("content"), content}};
    const QJsonObject answer{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Indented);
}

void FixtureAiService::acceptConnections()
{
    // Several connections may be pending at one signal, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Owned by the lambda, so the buffer lasts as long as the socket's connection to it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { handleBytes(socket, *buffer); });
    }
}

void FixtureAiService::handleBytes(QTcpSocket *socket, QByteArray &buffer)
{
    buffer.append(socket->readAll());
    const int blankLine = buffer.indexOf("\r\n\r\n");
    if (blankLine < 0)
        return;
    if (socket->property(kAnsweredProperty).toBool()) {
        // One answer per connection: whatever follows is dropped, and not kept either.
        buffer.clear();
        return;
    }
    const qint64 bodyLength = contentLength(buffer.left(blankLine));
    // With the blank line at 100 and a length of 50, the body starts at 104 and the answer waits
    // for 154 bytes.
    const qint64 bodyStart = qint64(blankLine) + 4;
    if (qint64(buffer.size()) < bodyStart + bodyLength)
        return;
    socket->setProperty(kAnsweredProperty, true);
    ++m_answered;
    judgeRequest(buffer.mid(int(bodyStart), int(bodyLength)));

    const QByteArray body = answerBody();
    QByteArray reply("HTTP/1.1 200 OK\r\n"
                     "Content-Type: application/json\r\n"
                     "Connection: close\r\n"
                     "Content-Length: ");
    reply += QByteArray::number(body.size()) + "\r\n\r\n" + body;
    buffer.clear();
    socket->write(reply);
    // Closes only after the pending reply has been written, so it is not cut off.
    socket->disconnectFromHost();
}

void FixtureAiService::judgeRequest(const QByteArray &body)
{
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    const QJsonArray messages = request.value(QStringLiteral("messages")).toArray();
    if (messages.size() < 2)
        return;
    const QJsonArray content = messages.at(1).toObject().value(QStringLiteral("content")).toArray();
    if (request.value(QStringLiteral("model")) != QJsonValue(modelName()) || content.isEmpty()) {
        m_wellFormed = false;
        return;
    }
    // A first part without text reads as an empty string and so fails.
    m_wellFormed = content.at(0).toObject().value(QStringLiteral("text")).toString().contains(QStringLiteral("OCR lines:"));
}
