/*
 * Creates a throwaway certificate authority and a server certificate with the openssl command-line
 * tool, then loads them into Qt's TLS types. makeAuthority writes the extension file, runs three
 * openssl commands whose last step signs with the files of the first two, and reads the results
 * back from disk. trust is a separate step on process-wide state, so it has to run before the
 * requests that are meant to accept the server.
 */
#include "support/testtls.h"

#include "support/fixtureprogram.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>

namespace testtls {

namespace {

// An unreadable file gives the same empty array as an empty one. A certificate or key built from
// it is null, which makeAuthority tests at its end.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool runOpenssl(const QStringList &arguments, QString *error)
{
    return fixture_program::run(QStringLiteral("openssl"), arguments, error);
}

bool makeAuthority(const QString &folder, Authority *out, QString *error)
{
    const QDir dir(folder);
    const QString caKey = dir.filePath(QStringLiteral("ca.key"));
    const QString caCert = dir.filePath(QStringLiteral("ca.crt"));
    const QString serverKey = dir.filePath(QStringLiteral("server.key"));
    const QString request = dir.filePath(QStringLiteral("server.csr"));
    const QString serverCert = dir.filePath(QStringLiteral("server.crt"));
    const QString extensions = dir.filePath(QStringLiteral("server.ext"));
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly)
        || ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n")
            < 0)
        return false;
    // Closing flushes QFile's buffer, so that openssl, a separate process, finds the whole text.
    ext.close();
    // The chain stops at the first command that fails, so a later one cannot replace its message
    // in error. -nodes leaves the keys unencrypted, which lets QSslKey read server.key without a
    // passphrase.
    const bool made =
        runOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), caCert,
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Orvex Test CA"), QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   error)
        && runOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), serverKey, QStringLiteral("-out"), request,
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                      error)
        && runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                       QStringLiteral("-CA"), caCert, QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"),
                       QStringLiteral("-out"), serverCert, QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-extfile"), extensions},
                      error);
    if (!made)
        return false;
    out->ca = QSslCertificate(readFile(caCert), QSsl::Pem);
    out->certificate = QSslCertificate(readFile(serverCert), QSsl::Pem);
    out->key = QSslKey(readFile(serverKey), QSsl::Rsa, QSsl::Pem);
    // Catches output that openssl reported as written but Qt could not read or parse.
    return !out->ca.isNull() && !out->certificate.isNull() && !out->key.isNull();
}

void trust(const QSslCertificate &ca)
{
    // This is a copy: the added authority takes effect only when the configuration is set as the
    // default again.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    if (authorities.contains(ca))
        return;
    authorities.append(ca);
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace testtls
