#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

// TLS material for loopback test servers, made at test time with the openssl tool.
namespace testtls {

// Runs openssl with arguments; false with its error output in *error when it fails.
bool runOpenssl(const QStringList &arguments, QString *error = nullptr);

// A test certificate authority and a server certificate it signed for 127.0.0.1 and localhost.
struct Authority {
    QSslCertificate ca;
    QSslCertificate certificate;
    QSslKey key;
};

// Writes "ca.key", "ca.crt", "server.key" and "server.crt" into folder and loads them.
bool makeAuthority(const QString &folder, Authority *out, QString *error = nullptr);

// Adds the authority to the process's default TLS configuration, which every QNetworkAccessManager request
// uses (Qt 5 reads no SSL_CERT_FILE). Adding the same authority twice changes nothing.
void trust(const QSslCertificate &ca);

} // namespace testtls
