// Measuring side of bench/update-download/run.sh. The server runs in its own process, so the memory figures of
// the client belong to the update service alone.
//
//   bench_update_download make WORK BYTES      a sealed fixture bundle 9.0.0 (build 900) with a payload of BYTES
//                                             incompressible bytes in WORK/bundle/Orvex.app, and the TLS
//                                             authority in WORK/tls
//   bench_update_download publish WORK PORT    writes WORK/version.json (+ .sig, signed with WORK/key) offering
//                                             WORK/Orvex-9.0.0.zip from the server on PORT
//   bench_update_download serve WORK           serves WORK over HTTPS on 127.0.0.1; prints the port, runs until
//                                             killed
//   bench_update_download client WORK PORT     checks the feed on PORT and lets the service download, verify
//                                             and stage the release; prints "<result> <download s> <ready s>
//                                             <peak growth KiB>"

#include "updates/updateservice.h"

#include "support/httpsserver.h"
#include "support/testtls.h"
#include "support/updatefixtures.h"
#include "support/updateserver.h"
#include "updatehelper/bundleseal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// The archive name "Orvex-9.0.0.zip" is spelled out in publish() and serve(), so a new version
// here means changing those as well.
const QString kVersion = QStringLiteral("9.0.0");
// Goes into both the bundle and the manifest, so the two name the same build.
constexpr qint64 kBuild = 900;

// Current resident memory, from a line such as "VmRSS:   12345 kB": cutting 6 characters, trimming
// and splitting at the space leaves 12345. Returns 0 when the file or the line is absent.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The high-water mark since the process started, in KiB on Linux, so residentKiB() can be
// subtracted from it directly.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes the file 1 MiB at a time, so large payloads need little memory. A short write returns
// false and leaves the partial file in place; a size of 0 gives an empty file.
bool writePayload(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A fixed start value makes the payload the same on each run, so timings of different runs
    // concern the same bytes.
    quint64 state = 0x9E3779B97F4A7C15ull;
    // The buffer may start uninitialised because its length is a multiple of 8, so the loop below
    // overwrites every byte before any is written out.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        for (int i = 0; i + 8 <= chunk.size(); i += 8) {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            const quint64 value = state * 0x2545F4914F6CDD1Dull;
            std::memcpy(chunk.data() + i, &value, 8);
        }
        const qint64 part = qMin<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), part) != part)
            return false;
        left -= part;
    }
    return true;
}

// Reads back the files that make() had created in WORK/tls. An unreadable file becomes empty bytes
// and thus a null certificate or key; no error is reported here.
testtls::Authority loadAuthority(const QString &work)
{
    const auto read = [&work](const QString &name) {
        QFile file(QDir(work).filePath(QStringLiteral("tls/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    testtls::Authority authority;
    authority.ca = QSslCertificate(read(QStringLiteral("ca.crt")));
    authority.certificate = QSslCertificate(read(QStringLiteral("server.crt")));
    authority.key = QSslKey(read(QStringLiteral("server.key")), QSsl::Rsa);
    return authority;
}

// The steps are joined with &&, so the first failure stops the rest. Their order matters: the
// payload is put into the bundle before writeSeal, so that the seal is made over the finished
// content.
int make(const QString &work, qint64 payload)
{
    const QString bundle = QDir(work).filePath(QStringLiteral("bundle/Orvex.app"));
    updatefixtures::BundleSpec spec;
    spec.shortVersion = kVersion;
    spec.bundleVersionXml = QStringLiteral("<string>%1</string>").arg(kBuild);
    spec.withFramework = false;
    testtls::Authority authority;
    QString error;
    const bool ok = updatefixtures::makeBundle(bundle, spec)
        && writePayload(bundle + QStringLiteral("/Contents/Resources/payload.bin"), payload)
        && macupdate::writeSeal(bundle, &error) && QDir().mkpath(QDir(work).filePath(QStringLiteral("tls")))
        && testtls::makeAuthority(QDir(work).filePath(QStringLiteral("tls")), &authority, &error)
        && updatefixtures::generateKey(QDir(work).filePath(QStringLiteral("key")), 3072);
    // Only writeSeal and makeAuthority are given the error string, so after a failure of another
    // step the text after the colon is empty.
    if (!ok)
        std::fprintf(stderr, "make failed: %s\n", qPrintable(error));
    return ok ? 0 : 1;
}

// Needs the archive and the key in WORK, and the port in the download address. As serve picks its
// port at start and prints it, serve has to be running before this is called.
int publish(const QString &work, quint16 port)
{
    const QString archive = QDir(work).filePath(QStringLiteral("Orvex-9.0.0.zip"));
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through to its end piece by piece, so a large archive is not held in memory.
    hash.addData(&file);
    updateserver::Release release;
    release.version = kVersion;
    release.build = kBuild;
    release.size = file.size();
    release.sha256 = QString::fromLatin1(hash.result().toHex());
    release.assetUrl = QStringLiteral("https://127.0.0.1:%1/Orvex-9.0.0.zip").arg(port);
    // Taken once and used for both signing and writing: the signature holds only for exactly these
    // bytes.
    const QByteArray manifest = release.bytes();
    const QString key = QDir(work).filePath(QStringLiteral("key"));
    QFile out(QDir(work).filePath(QStringLiteral("version.json")));
    QFile sig(QDir(work).filePath(QStringLiteral("version.json.sig")));
    const QByteArray signature = updateserver::sign(manifest, key);
    // Evaluated from left to right: version.json is written first, then the signature file is
    // opened and filled. An empty signature counts as failure and gives exit code 1.
    return out.open(QIODevice::WriteOnly) && out.write(manifest) == manifest.size() && sig.open(QIODevice::WriteOnly)
            && !signature.isEmpty() && sig.write(signature) == signature.size()
        ? 0
        : 1;
}

// Stays in the event loop until the process is killed. Port 0, which main passes, lets the system
// choose a free one.
int serve(const QString &work, quint16 port)
{
    HttpsServer server;
    if (!server.start(loadAuthority(work), port))
        return 1;
    for (const QString &name : {QStringLiteral("Orvex-9.0.0.zip"), QStringLiteral("version.json"),
                                QStringLiteral("version.json.sig")}) {
        HttpsServer::Route route;
        route.file = QDir(work).filePath(name);
        route.ranges = true;
        server.setRoute("/" + name.toLatin1(), route);
    }
    // Stdout is buffered when it goes to a pipe and exec() does not return, so without the flush a
    // script waiting for the port would never see it.
    std::printf("%d\n", server.serverPort());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int client(const QString &work, quint16 port)
{
    updateserver::isolate(QDir(work).filePath(QStringLiteral("client")));
    // Removes what an earlier run left in the cache, so that the release is downloaded again and
    // the time is that of a full download.
    QDir(updates::UpdateService::cacheRoot()).removeRecursively();
    // The server's certificate comes from the test authority made in WORK, so trust is set up
    // before the service makes its first request.
    testtls::trust(loadAuthority(work).ca);
    // Taken after the certificates are loaded and before the service exists, so memory already
    // resident at this point is not counted as the service's growth.
    const long baseline = residentKiB();
    updates::UpdateService service(
        updateserver::config(QUrl(QStringLiteral("https://127.0.0.1:%1/version.json").arg(port)),
                             QDir(work).filePath(QStringLiteral("key"))),
        nullptr);
    service.setInstalledProbe([] { return true; });
    QElapsedTimer clock;
    // -1 means "not reached yet". If neither state is seen, both stay at -1 and the printed
    // download time is 0.000.
    qint64 downloadStart = -1;
    qint64 downloadEnd = -1;
    // The signal can come many times in one state; the checks for a negative value keep the first
    // moment of each. Download time therefore runs from the first Downloading to the first
    // Verifying.
    QObject::connect(&service, &updates::UpdateService::changed, [&] {
        const auto state = service.state();
        if (state == updates::UpdateService::Downloading && downloadStart < 0)
            downloadStart = clock.nsecsElapsed();
        if (state == updates::UpdateService::Verifying && downloadStart >= 0 && downloadEnd < 0)
            downloadEnd = clock.nsecsElapsed();
        // All four states end the run, but just Ready counts as success. Without the other three,
        // a refused or missing update would leave the event loop running.
        if (state == updates::UpdateService::Ready || state == updates::UpdateService::Failed
            || state == updates::UpdateService::UpToDate || state == updates::UpdateService::ManualRequired)
            QCoreApplication::exit(state == updates::UpdateService::Ready ? 0 : 1);
    });
    // Started before the check, so the ready time includes fetching the feed as well as download,
    // verification and staging.
    clock.start();
    service.check(true);
    const int result = QCoreApplication::exec();
    const qint64 ready = clock.nsecsElapsed();
    // Spaces in the status text become underscores, so the result stays one field and a script can
    // split the line at spaces.
    std::printf("%s %.3f %.3f %ld\n", result == 0 ? "ok" : qPrintable(service.statusText().replace(' ', '_')),
                (downloadEnd - downloadStart) / 1e9, ready / 1e9, peakKiB() - baseline);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // The server and the update service work through the event loop, which needs this object to
    // exist first.
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // value() returns an empty string for a missing argument, so no check is needed before the
    // modes are compared; each mode then tests the exact count.
    const QString mode = arguments.value(1);
    const QString work = arguments.value(2);
    if (mode == QLatin1String("make") && arguments.size() == 4)
        return make(work, arguments.value(3).toLongLong());
    if (mode == QLatin1String("publish") && arguments.size() == 4)
        return publish(work, quint16(arguments.value(3).toUInt()));
    if (mode == QLatin1String("serve") && arguments.size() == 3)
        return serve(work, 0);
    if (mode == QLatin1String("client") && arguments.size() == 4)
        return client(work, quint16(arguments.value(3).toUInt()));
    std::fprintf(stderr, "usage: see the head of bench/update-download/main.cpp\n");
    return 2;
}
