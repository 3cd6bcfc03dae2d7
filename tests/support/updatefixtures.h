#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include "zipwriter.h"

// Fixtures for the update tests: signing keys and signatures made with the openssl tool at test time,
// application folders laid out like the real bundle, and update archives made from such folders.
namespace updatefixtures {

// Key pairs. A folder holds "private.pem", "public.der" (PKCS#1 RSAPublicKey) and "public.b64".
bool generateKey(const QString &folder, int bits);
QByteArray publicKeyDer(const QString &keyFolder);
QByteArray publicKeyBase64(const QString &keyFolder);
// Raw RSA PKCS#1 v1.5 SHA-256 signature of message with the folder's private key; empty on failure.
QByteArray sign(const QByteArray &message, const QString &keyFolder);

// An ELF file header naming the machine (62 x86-64, 183 AArch64): enough for the architecture check.
QByteArray elfHeader(quint16 machine);
quint16 hostMachine();

struct BundleSpec {
    QString identifier = QStringLiteral("local.quorvelind.viewer");
    QString shortVersion = QStringLiteral("0.1.24");
    QString bundleVersionXml = QStringLiteral("<string>186</string>"); // the whole value element
    QString executable = QStringLiteral("Orvex");                      // CFBundleExecutable
    QString minimumSystemXml = QStringLiteral("<string>1</string>");   // empty: key left out
    QByteArray program;                                                // default: elfHeader(hostMachine())
    bool withFramework = true; // Frameworks/Kit.framework with its Current and Kit links
};

QByteArray infoPlist(const BundleSpec &spec);
// Lays out <bundlePath>/Contents/{Info.plist, MacOS/<executable>, Resources/…, Frameworks/…}.
bool makeBundle(const QString &bundlePath, const BundleSpec &spec = BundleSpec());

// External attributes of a zip entry for a Unix mode (file type bits included).
quint32 unixAttributes(quint32 mode);
// The entries of a folder as a zip archive whose names start with prefix ("Orvex.app/"): folders, files with
// their permission bits and links with their targets, in a stable order.
QList<zipwriter::Entry> zipEntriesOf(const QString &folder, const QByteArray &prefix);

// Publishes a release made from a finished bundle folder into folder, as the download leaves it: the archive
// "download.part" (entries under "Orvex.app/") and "manifest.json" with its signature "manifest.json.sig" made
// with the key folder's private key, for version and build on the stable channel of platformKey, published an
// hour ago and expiring in 30 days. The archive's size lands in *size when given.
bool publishRelease(const QString &bundle, const QString &folder, const QString &version, qint64 build,
                    const QString &platformKey, const QString &keyFolder, qint64 *size = nullptr);
// The same for archive bytes made otherwise (a crafted or damaged archive).
bool publishArchive(const QByteArray &archive, const QString &folder, const QString &version, qint64 build,
                    const QString &platformKey, const QString &keyFolder);

// An exclusive flock on a file, held by another process: a child that takes the lock and then runs
// "sleep <arguments>" (whose command line is what the lock's holder shows; the numbers it sleeps are summed)
// until this object releases it. held() once the child runs the command with the lock taken.
class LockHolder
{
public:
    LockHolder(const QString &path, const QStringList &sleepArguments);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    bool held() const { return m_pid > 0; }
    void release();

private:
    qint64 m_pid = -1;
};

} // namespace updatefixtures
