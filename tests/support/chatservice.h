#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>
#include <QVector>

class QTcpSocket;

// A Chat Completions service on the loopback interface for tests: an HTTP/1.1 server (optionally behind
// TLS) that records every request as it came and answers from a script of replies, one per request, in
// order. Each reply can be delayed, cut off mid-body, sent chunked or gzip-compressed, and be very large
// without the test building it in memory first.
class ChatService : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // names as sent
        QByteArray body;                              // raw, as received
        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    };

    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        qint64 fillBytes = 0;     // when > 0: a body of this many "a" bytes in place of body
        int delayMs = 0;          // wait before answering
        bool closeMidBody = false; // announce the full length, send half, close
        bool chunked = false;     // Transfer-Encoding: chunked
        bool gzip = false;        // Content-Encoding: gzip over the body (fillBytes: zero bytes)
    };

    static Reply json(const QByteArray &body, int status = 200);
    static Reply html(const QByteArray &body, int status);

    explicit ChatService(QObject *parent = nullptr);
    ~ChatService() override;

    // Listens on 127.0.0.1 on a free port. With a certificate and key, every connection speaks TLS.
    bool start();
    bool startTls(const QSslCertificate &certificate, const QSslKey &key);

    // "http://127.0.0.1:<port>/v1" (https with TLS).
    QUrl baseUrl() const;

    void enqueue(const Reply &reply) { m_script.append(reply); }
    const QVector<Request> &requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }

    // Writes a self-signed certificate for 127.0.0.1 and its key with openssl into folder.
    static bool makeCertificate(const QString &folder, QSslCertificate *certificate, QSslKey *key,
                                QString *error = nullptr);

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QSslCertificate m_certificate;
    QSslKey m_key;
    bool m_tls = false;
    QVector<Reply> m_script;
    QVector<Request> m_requests;
    int m_connections = 0;
};
