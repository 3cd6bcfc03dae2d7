/*
 * Plays the server side of HTTP from a script. A new connection becomes a plain or TLS socket,
 * serve() wires its signals, readRequest() collects bytes until a request is complete and records
 * it, and answer() writes the next scripted reply and closes the connection. Replies must be
 * enqueued before their request is complete; with an empty script the answer is "{}" with status
 * 200. Everything runs from socket signals and timers, so the event loop has to turn for anything
 * to happen.
 */
#include "support/chatservice.h"

#include "support/testtls.h"

#include <QDir>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <zlib.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// gzip of the body, or of fillBytes zero bytes, compressed piece by piece.
QByteArray gzipped(const QByteArray &body, qint64 fillBytes)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // format.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray chunk(1 << 16, '\0');
    // One block of zeros serves for the whole fill, so memory grows with the compressed output and
    // not with fillBytes. A fill of 3 MiB + 5 bytes takes four rounds, the last with 5 bytes.
    const QByteArray zeros(1 << 20, '\0');
    qint64 remaining = fillBytes > 0 ? fillBytes : body.size();
    qint64 offset = 0;
    int flush = Z_NO_FLUSH;
    do {
        QByteArray input;
        if (fillBytes > 0) {
            input = zeros.left(int(qMin<qint64>(remaining, zeros.size())));
        } else {
            input = body.mid(int(offset), 1 << 20);
        }
        offset += input.size();
        remaining -= input.size();
        // The last piece carries Z_FINISH. An empty body still passes through once, which yields a
        // complete gzip stream.
        flush = remaining <= 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(input.size());
        // A completely filled chunk may mean more output is waiting, so deflate() is called again
        // until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            out.append(chunk.constData(), chunk.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray ChatService::Request::header(const QByteArray &name) const
{
    // With repeated headers the first one sent wins.
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

ChatService::Reply ChatService::json(const QByteArray &body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ChatService::Reply ChatService::html(const QByteArray &body, int status)
{
    Reply reply = json(body, status);
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

ChatService::ChatService(QObject *parent) : QTcpServer(parent) {}

ChatService::~ChatService() = default;

bool ChatService::start()
{
    return listen(QHostAddress::LocalHost);
}

bool ChatService::startTls(const QSslCertificate &certificate, const QSslKey &key)
{
    // The certificate, key and flag are stored before listening starts, so they are in place for
    // the first connection.
    m_certificate = certificate;
    m_key = key;
    m_tls = true;
    return start();
}

QUrl ChatService::baseUrl() const
{
    // The port is known once the server listens, so the URL is usable after start() or startTls()
    // has succeeded.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/v1")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(serverPort()));
}

void ChatService::incomingConnection(qintptr descriptor)
{
    // Counted before any TLS handshake, so a connection whose handshake fails is included.
    ++m_connections;
    if (!m_tls) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    // Certificate and key have to be set before startServerEncryption(), which begins the
    // handshake with them.
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // Clients are not asked for a certificate of their own.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), socket,
            [socket](const QList<QSslError> &) { socket->ignoreSslErrors(); });
    socket->startServerEncryption();
    // A QSslSocket hands out decrypted bytes, so both kinds of connection share the same reading
    // and answering code.
    serve(socket);
}

void ChatService::serve(QTcpSocket *socket)
{
    // Deletion is deferred because the signal can arrive while the socket's own code is still
    // running.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, this, [this, socket] { readRequest(socket); });
}

void ChatService::readRequest(QTcpSocket *socket)
{
    // A request may arrive in several pieces. The bytes so far are kept in a property of the
    // socket, so parallel connections do not mix.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    // Returning early means waiting for the next readyRead, when parsing starts again from the
    // beginning of the buffer.
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    // trimmed() drops the carriage return left by splitting at '\n', and value() gives an empty
    // string for a missing part, so a short request line does not read out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // With headerEnd at 100 and a length of 20, the buffer must hold 124 bytes. Without a
    // Content-Length the length stays 0 and the request is complete after its headers.
    if (buffer.size() - (headerEnd + 4) < length)
        return;
    request.body = buffer.mid(headerEnd + 4, int(length));
    socket->setProperty("buffer", buffer.mid(headerEnd + 4 + int(length)));
    m_requests.append(request);
    const Reply reply = m_script.isEmpty() ? json("{}") : m_script.takeFirst();
    // The request is already recorded and its reply taken, so a slot can inspect requests(), and a
    // reply it enqueues goes to a later request.
    emit requestReceived();
    if (reply.delayMs > 0) {
        // The client may hang up during the delay and the socket be deleted; the guarded pointer
        // then turns null and the answer is dropped.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
            if (guarded)
                answer(guarded, reply);
        });
    } else {
        answer(socket, reply);
    }
}

void ChatService::answer(QTcpSocket *socket, const Reply &reply)
{
    QByteArray body;
    // Compression goes first because it produces its fill itself, without a full uncompressed body
    // in memory.
    if (reply.gzip)
        body = gzipped(reply.body, reply.fillBytes);
    else if (reply.fillBytes > 0)
        body = QByteArray(int(reply.fillBytes), 'a');
    else
        body = reply.body;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    // The length announced below is that of the compressed bytes, since body already holds them.
    if (reply.gzip)
        head += "Content-Encoding: gzip\r\n";
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);

    // Chunked sending is tested first, so closeMidBody has no effect on a chunked reply.
    if (reply.chunked) {
        // Small pieces so that answers cross many chunk boundaries; large bodies in larger ones.
        const int piece = body.size() > (1 << 20) ? (1 << 16) : 7;
        // A 20-byte body goes out as pieces of 7, 7 and 6 bytes, each preceded by its size in
        // hexadecimal.
        for (int offset = 0; offset < body.size(); offset += piece) {
            const QByteArray part = body.mid(offset, piece);
            socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
        }
        // The zero-size chunk marks the end; for an empty body it is the only one sent.
        socket->write("0\r\n\r\n");
    } else if (reply.closeMidBody) {
        // The header has announced the full length, so the client sees the connection end too
        // early. Half is rounded down: 5 bytes become 2.
        socket->write(body.left(body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    } else {
        socket->write(body);
    }
    // Closes once the queued bytes are written, which then leads to the socket's deletion through
    // its disconnected signal.
    socket->disconnectFromHost();
}

bool ChatService::makeCertificate(const QString &folder, QSslCertificate *certificate, QSslKey *key,
                                  QString *error)
{
    const QString certPath = QDir(folder).filePath(QStringLiteral("service.crt"));
    const QString keyPath = QDir(folder).filePath(QStringLiteral("service.key"));
    // "-nodes" leaves the key unencrypted, so it can be read back below without a passphrase. The
    // error text is passed on to this call alone; the later failures return false without setting
    // it.
    if (!testtls::runOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath,
                              QStringLiteral("-out"), certPath, QStringLiteral("-days"), QStringLiteral("1"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                             error))
        return false;
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    *key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    // Content that cannot be parsed gives null objects, so success means both were really read.
    return !certificate->isNull() && !key->isNull();
}
