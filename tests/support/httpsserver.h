#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>
#include <QVector>

#include <memory>

class QTcpSocket;

namespace testtls {
struct Authority;
}

// A real HTTP/1.1 server over TLS on the loopback interface for tests and benchmarks: fixed routes by path
// (query ignored), any status code, redirects, bodies from memory, from a file or generated on the fly (so a
// body of gigabytes costs no memory), "Range" requests answered with 206 and "Content-Range" (and made to
// misbehave on purpose), slow bodies, connections dropped or stalled mid-body, and lying lengths. Every connection ends after one
// response. It records each request it read.
class HttpsServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path; // as sent, query included
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    };

    struct Route {
        int status = 200;
        QByteArray body;
        qint64 generatedSize = -1; // >= 0: a body of this many bytes of pattern() in place of body
        QString file;              // not empty: the body is this file, read piece by piece
        QByteArray location;       // a "Location" header (redirects)
        QList<QPair<QByteArray, QByteArray>> headers; // further response headers
        bool ranges = false;       // answer "Range: bytes=N-[M]" with 206 (416 from the end of the body on)
        QByteArray contentRange;   // with ranges: sent in place of the true "Content-Range"; "-" sends none
        qint64 extraBytes = 0;     // bytes beyond the range (or body), counted in Content-Length
        qint64 closeAfter = -1;    // >= 0: close the connection after this many body bytes
        qint64 stallAfter = -1;    // >= 0: after this many body bytes send nothing more, the connection left open
        qint64 announcedLength = -1; // >= 0: the "Content-Length" sent in place of the true one
        int pieceBytes = 0;        // > 0 with pieceIntervalMs: a slow body, this many bytes per interval
        int pieceIntervalMs = 0;
        int delayMs = 0;           // wait before answering
    };

    // The bytes a generated body holds from offset on.
    static QByteArray pattern(qint64 offset, qint64 length);

    explicit HttpsServer(QObject *parent = nullptr);
    ~HttpsServer() override;

    // Listens on 127.0.0.1 (port 0: any free port) with the authority's server certificate.
    bool start(const testtls::Authority &authority, quint16 port = 0);
    // "https://127.0.0.1:<port><path>".
    QUrl url(const QString &path) const;

    void setRoute(const QByteArray &path, const Route &route) { m_routes.insert(path, route); }
    void clearRoutes() { m_routes.clear(); }
    static Route text(const QByteArray &body, int status = 200);
    static Route redirect(const QUrl &target, int status = 302);

    const QVector<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Response;

    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request, const Route &route);
    void pump(QTcpSocket *socket, const std::shared_ptr<Response> &response);

    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QByteArray, Route> m_routes;
    QVector<Request> m_requests;
};
