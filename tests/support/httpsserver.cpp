/*
 * Serves prepared routes over TLS on the loopback address and can delay, slow, cut, stall or
 * mislabel an answer on request. incomingConnection wraps each connection in a QSslSocket,
 * readRequest collects the header and picks a route, answer writes the response head, and pump
 * sends the body in pieces. pump is driven by the socket's write signals or by a timer, so nothing
 * blocks the event loop. Each connection answers one request and is then finished.
 */
#include "support/httpsserver.h"

#include "support/testtls.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTimer>

namespace {

// Largest single write, so a big file or generated body is never held in memory whole.
constexpr qint64 kPiece = 64 * 1024;
constexpr qint64 kWindow = 1024 * 1024; // bytes queued on a socket before the server waits for it to drain

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// A TLS socket has two queues: plain bytes not yet encrypted and encrypted bytes not yet sent.
// Counting only the first would make the window look empty while data piles up in the second.
qint64 queued(QTcpSocket *socket)
{
    auto *ssl = qobject_cast<QSslSocket *>(socket);
    return socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
}

} // namespace

// Progress of one body. The signal handlers share it and keep it alive as long as the socket's
// connections exist. It holds its own copy of the route, so changing the server's routes does not
// disturb an answer under way.
struct HttpsServer::Response {
    Route route;
    std::unique_ptr<QFile> file;
    qint64 sourceSize = 0; // bytes the route's body holds
    qint64 position = 0;   // next source offset to send
    qint64 end = 0;        // source offset after the last byte to send
    qint64 sent = 0;       // body bytes sent
    bool closed = false;

    QByteArray read(qint64 offset, qint64 length)
    {
        QByteArray bytes;
        // With a source of 100 bytes, offset 90 and length 20, 10 bytes come from the source and
        // the other 10 are pattern from offset 100 on. An offset past the end takes nothing from
        // the source.
        const qint64 inSource = qBound<qint64>(0, sourceSize - offset, length);
        if (file) {
            file->seek(offset);
            bytes = file->read(inSource);
        } else if (route.generatedSize >= 0) {
            bytes = pattern(offset, inSource);
        } else {
            bytes = route.body.mid(int(offset), int(inSource));
        }
        // Bytes past the end of the source: more of the pattern, so an over-long body is not all zeros.
        if (bytes.size() < length)
            bytes += pattern(offset + bytes.size(), length - bytes.size());
        return bytes;
    }
};

// Header names compare without regard to case, as HTTP requires. The first match wins, and a
// missing header gives a null array.
QByteArray HttpsServer::Request::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

// Each byte depends only on its absolute offset, so pattern(100, 10) equals bytes 100 to 109 of
// pattern(0, 200). A test can therefore check a range or a resumed transfer without keeping the
// whole body.
QByteArray HttpsServer::pattern(qint64 offset, qint64 length)
{
    QByteArray bytes(int(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i) {
        const quint64 at = quint64(offset + i);
        bytes[int(i)] = char((at * 2654435761u) >> 13 ^ (at >> 20));
    }
    return bytes;
}

HttpsServer::Route HttpsServer::text(const QByteArray &body, int status)
{
    Route route;
    route.status = status;
    route.body = body;
    return route;
}

HttpsServer::Route HttpsServer::redirect(const QUrl &target, int status)
{
    Route route;
    route.status = status;
    route.location = target.toEncoded();
    return route;
}

HttpsServer::HttpsServer(QObject *parent)
    : QTcpServer(parent)
{
}

HttpsServer::~HttpsServer() = default;

bool HttpsServer::start(const testtls::Authority &authority, quint16 port)
{
    // Set before listening, since each incoming connection copies them to its socket. Port 0 lets
    // the system choose a free port, which url() then picks up through serverPort().
    m_certificate = authority.certificate;
    m_key = authority.key;
    return listen(QHostAddress::LocalHost, port);
}

QUrl HttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void HttpsServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // The socket deletes itself once disconnected, which also ends its timer and the handlers tied
    // to it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, this, [this, socket] { readRequest(socket); });
    socket->startServerEncryption();
}

void HttpsServer::readRequest(QTcpSocket *socket)
{
    // Anything sent after the first complete header is read and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // A header may arrive in several parts, so they are gathered in a property of the socket until
    // the blank line is there.
    const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Recorded before any delay, so a test sees the request while its answer is still held back.
    m_requests.append(request);
    emit requestReceived();

    // The query is ignored for the lookup but stays in the recorded request: "/a?x=1" is served by
    // route "/a".
    const QByteArray path = request.path.left(request.path.indexOf('?') < 0 ? request.path.size()
                                                                            : request.path.indexOf('?'));
    const Route route = m_routes.value(path, text("not found", 404));
    if (route.delayMs > 0) {
        // The client may hang up during the delay and the socket be deleted; the guarded pointer
        // is then null and no answer is tried.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(route.delayMs, this, [this, guarded, request, route] {
            if (guarded)
                answer(guarded, request, route);
        });
        return;
    }
    answer(socket, request, route);
}

void HttpsServer::answer(QTcpSocket *socket, const Request &request, const Route &route)
{
    auto response = std::make_shared<Response>();
    response->route = route;
    if (!route.file.isEmpty()) {
        response->file = std::make_unique<QFile>(route.file);
        if (!response->file->open(QIODevice::ReadOnly))
            response->file.reset();
        response->sourceSize = response->file ? response->file->size() : 0;
    } else {
        response->sourceSize = route.generatedSize >= 0 ? route.generatedSize : route.body.size();
    }

    int status = route.status;
    QByteArray contentRange;
    qint64 first = 0;
    qint64 last = response->sourceSize - 1;
    // Matches one range with a start. A suffix form such as "bytes=-500" or a list of ranges does
    // not match and gets the whole body.
    static const QRegularExpression rangePattern(QStringLiteral("^bytes=([0-9]+)-([0-9]*)$"));
    const QRegularExpressionMatch range = rangePattern.match(QString::fromLatin1(request.header("Range")));
    if (route.ranges && status == 200 && range.hasMatch()) {
        first = range.captured(1).toLongLong();
        // For 1000 bytes, "bytes=200-" gives 200 to 999, and "bytes=990-2000" is trimmed to 990 to
        // 999.
        if (!range.captured(2).isEmpty())
            last = qMin(last, range.captured(2).toLongLong());
        if (first >= response->sourceSize) {
            status = 416;
            contentRange = "bytes */" + QByteArray::number(response->sourceSize);
            // These values make position and end both 0, so a 416 has no body unless extraBytes
            // adds one.
            first = 0;
            last = -1;
        } else {
            status = 206;
            contentRange = "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                + QByteArray::number(response->sourceSize);
        }
        // A route's own value replaces the computed header, and "-" leaves the header out.
        if (!route.contentRange.isEmpty())
            contentRange = route.contentRange == "-" ? QByteArray() : route.contentRange;
    }
    response->position = first;
    // last is inclusive, hence the 1. Bytes added past the source are filled with pattern by
    // read().
    response->end = last + 1 + route.extraBytes;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    // An announced length, 0 included, overrides the real one, so the header may disagree with
    // what is sent.
    head += "Content-Length: "
        + QByteArray::number(route.announcedLength >= 0 ? route.announcedLength : response->end - response->position)
        + "\r\n";
    if (!contentRange.isEmpty())
        head += "Content-Range: " + contentRange + "\r\n";
    if (route.ranges)
        head += "Accept-Ranges: bytes\r\n";
    if (!route.location.isEmpty())
        head += "Location: " + route.location + "\r\n";
    for (const auto &header : route.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);

    if (route.pieceBytes > 0 && route.pieceIntervalMs > 0) {
        // As a child of the socket the timer goes with it. The first piece leaves after one
        // interval, not at once.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, response] { pump(socket, response); });
        timer->start(route.pieceIntervalMs);
        return;
    }
    auto *ssl = qobject_cast<QSslSocket *>(socket);
    connect(socket, &QIODevice::bytesWritten, socket, [this, socket, response] { pump(socket, response); });
    if (ssl)
        connect(ssl, &QSslSocket::encryptedBytesWritten, socket, [this, socket, response] { pump(socket, response); });
    // Starts the body; later calls come from the signals above. An empty body is closed right
    // here.
    pump(socket, response);
}

void HttpsServer::pump(QTcpSocket *socket, const std::shared_ptr<Response> &response)
{
    // Write signals still arrive while the last bytes drain, and the connection must not be closed
    // a second time.
    if (response->closed)
        return;
    const Route &route = response->route;
    const bool slow = route.pieceBytes > 0 && route.pieceIntervalMs > 0;
    // A slow route sends one piece per tick. Otherwise the budget is the room left in the window:
    // with 700 KiB queued, 324 KiB. At zero or below, the loop is skipped until more has drained.
    qint64 budget = slow ? route.pieceBytes : kWindow - queued(socket);
    while (budget > 0 && response->position < response->end) {
        qint64 length = qMin(qMin(kPiece, budget), response->end - response->position);
        // Both limits count body bytes sent, not source offsets. With closeAfter at 100000, pieces
        // of 65536 and 34464 go out, then the length is 0 and the loop ends.
        if (route.closeAfter >= 0)
            length = qMin(length, route.closeAfter - response->sent);
        if (route.stallAfter >= 0)
            length = qMin(length, route.stallAfter - response->sent);
        if (length <= 0)
            break;
        socket->write(response->read(response->position, length));
        response->position += length;
        response->sent += length;
        budget -= length;
    }
    // Tested before the closing step, so a stalled answer keeps its connection open even when the
    // whole body has been sent.
    if (route.stallAfter >= 0 && response->sent >= route.stallAfter)
        return; // silent from here on; the client ends the connection
    const bool cut = route.closeAfter >= 0 && response->sent >= route.closeAfter;
    if (response->position >= response->end || cut) {
        response->closed = true;
        socket->flush();
        // Qt closes the connection only after the queued bytes are written, so a cut body still
        // delivers everything counted in sent.
        socket->disconnectFromHost();
    }
}
