// Start to "ready" of the update program's install of a large release, the time the application's hand-over
// waits for (run.sh).
//
//   bench_update_program [--work DIR] [--runs N] [--bytes N]
//
// The release is a sealed fixture bundle that carries one file of N incompressible bytes (default 1 GiB), made
// into "download.part" with its signed manifest and unpacked beside it as the staged bundle, the way the
// download leaves it; it is kept in the work folder for later runs. Each run installs a fresh old version with
// the stand-in application running from it, starts the program with the install arguments, times the "ready"
// marker, then writes "cancel" so the program removes its stage and ends. Beside it: the same passes over the
// same files by coreutils and unzip.

#include "updatehelper/archiveaudit.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/updaterroot.h"

#include "support/updatefixtures.h"
#include "updates/macupdateinstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kHelper = QStringLiteral(ORVEX_TEST_UPDATE_HELPER);
const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const char *const kPayload = "Contents/Resources/payload.bin";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// xorshift64*: incompressible, and far faster than the disk.
bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    quint64 state = 0x9E3779B97F4A7C15ull;
    std::vector<quint64> chunk(1 << 17);
    for (qint64 left = size; left > 0;) {
        for (quint64 &value : chunk) {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            value = state * 0x2545F4914F6CDD1Dull;
        }
        const qint64 part = qMin<qint64>(left, qint64(chunk.size() * sizeof(quint64)));
        if (file.write(reinterpret_cast<const char *>(chunk.data()), part) != part)
            return false;
        left -= part;
    }
    return true;
}

// A sealed bundle of the given version whose program is the stand-in application and which carries the
// update program in Contents/Helpers, as the shipped bundle does; payloadBytes > 0 adds the large file.
bool makeSealed(const QString &path, const QString &version, const QString &build, qint64 payloadBytes)
{
    updatefixtures::BundleSpec spec;
    spec.shortVersion = version;
    spec.bundleVersionXml = QStringLiteral("<string>%1</string>").arg(build);
    spec.program = readAll(QStringLiteral(ORVEX_FIXTURE_APPLICATION));
    if (spec.program.isEmpty() || !updatefixtures::makeBundle(path, spec))
        return false;
    const QString helpers = path + QStringLiteral("/Contents/Helpers");
    if (!QDir().mkpath(helpers) || !QFile::copy(kHelper, helpers + QStringLiteral("/OrvexUpdateHelper")))
        return false;
    if (payloadBytes > 0 && !writeRandomFile(QDir(path).filePath(QLatin1String(kPayload)), payloadBytes))
        return false;
    return macupdate::writeSeal(path);
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Bench
{
public:
    Bench(const QString &work, qint64 bytes) : m_work(work), m_bytes(bytes) {}

    bool prepare();
    double install();   // seconds to "ready", -1 on failure
    double peerPasses(); // seconds for the same passes by the standard tools, -1 on failure

private:
    bool freshInstall();
    qint64 startApplication();
    void stopApplication();

    QString m_work;
    qint64 m_bytes;
    QString m_home;
    QString m_target;
    QString m_cache;
    QProcessEnvironment m_environment;
    QProcess m_application;
};

bool Bench::prepare()
{
    m_home = m_work + QStringLiteral("/home");
    if (!QDir().mkpath(m_home + QStringLiteral("/Applications")))
        return false;
    m_home = QFileInfo(m_home).canonicalFilePath();
    ::chmod(QFile::encodeName(m_home + QStringLiteral("/Applications")).constData(), 0755);
    // The program finds its updater folder through these; this process uses the same one.
    qputenv("HOME", m_home.toUtf8());
    qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
    m_environment = QProcessEnvironment::systemEnvironment();
    m_target = m_home + QStringLiteral("/Applications/Orvex.app");

    // The release: kept while its archive matches the asked size class.
    m_cache = m_work + QStringLiteral("/cache");
    const QString marker = m_cache + QStringLiteral("/payload-bytes");
    if (readAll(marker) == QByteArray::number(m_bytes) && QFileInfo::exists(m_cache + QStringLiteral("/Orvex.app")))
        return true;
    QDir(m_cache).removeRecursively();
    const QString source = m_work + QStringLiteral("/source/Orvex.app");
    QDir(source).removeRecursively();
    std::fprintf(stderr, "making the release fixture (%lld payload bytes)...\n", m_bytes);
    if (!makeSealed(source, QStringLiteral("1.4.0"), QStringLiteral("210"), m_bytes)
        || !updatefixtures::publishRelease(source, m_cache, QStringLiteral("1.4.0"), 210, macupdate::platformKey(),
                                           kKeyFolder)
        || !macupdate::extractZip(m_cache + QStringLiteral("/download.part"), m_cache))
        return false;
    QDir(m_work + QStringLiteral("/source")).removeRecursively();
    QFile file(marker);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(m_bytes)) > 0;
}

bool Bench::freshInstall()
{
    stopApplication();
    const QDir applications(m_home + QStringLiteral("/Applications"));
    for (const QString &name : applications.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        macupdate::removeTree(applications.filePath(name));
    QDir(macupdate::updaterRoot()).removeRecursively();
    return QDir().mkpath(macupdate::updaterRoot())
        && makeSealed(m_target, QStringLiteral("0.1.24"), QStringLiteral("186"), 0);
}

qint64 Bench::startApplication()
{
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("1"));
    m_application.setProcessEnvironment(environment);
    m_application.start(m_target + QStringLiteral("/Contents/MacOS/Orvex"), QStringList());
    return m_application.waitForStarted() ? m_application.processId() : 0;
}

void Bench::stopApplication()
{
    if (m_application.state() == QProcess::NotRunning)
        return;
    m_application.kill();
    m_application.waitForFinished();
}

double Bench::install()
{
    if (!freshInstall())
        return -1;
    const qint64 pid = startApplication();
    const QString transaction =
        QDir(macupdate::updaterRoot()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!pid || !QDir().mkpath(transaction))
        return -1;
    ::chmod(QFile::encodeName(transaction).constData(), 0700);
    const QDir folder(transaction);

    QProcess helper;
    helper.setProcessEnvironment(m_environment);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    helper.start(kHelper, {m_target, m_cache + QStringLiteral("/Orvex.app"), QString::number(pid),
                           QStringLiteral("1.4.0"), QStringLiteral("210"), transaction, QString(),
                           QStringLiteral("relaunch")});
    double ready = -1;
    while (clock.elapsed() < 600000) {
        if (folder.exists(QStringLiteral("ready"))) {
            ready = clock.nsecsElapsed() / 1e9;
            break;
        }
        if (folder.exists(QStringLiteral("failed")) || helper.state() == QProcess::NotRunning)
            break;
        QThread::usleep(1000);
    }
    if (ready < 0)
        std::fprintf(stderr, "the update program never answered ready: %s\n",
                     readAll(folder.filePath(QStringLiteral("failed"))).constData());
    // Called off: the program removes its stage, records "cancelled" and ends.
    QFile cancel(folder.filePath(QStringLiteral("cancel")));
    cancel.open(QIODevice::WriteOnly);
    cancel.close();
    if (!helper.waitForFinished(120000))
        helper.kill();
    stopApplication();
    return ready;
}

double Bench::peerPasses()
{
    const QString scratch = m_work + QStringLiteral("/peer");
    QDir(scratch).removeRecursively();
    if (!QDir().mkpath(scratch))
        return -1;
    const QString script = QStringLiteral(
        "set -e; sha256sum \"$1/Orvex.app/%1\" >/dev/null; cp \"$1/download.part\" \"$2/update.zip\"; "
        "sha256sum \"$2/update.zip\" >/dev/null; unzip -q \"$2/update.zip\" -d \"$2/x\"; "
        "sha256sum \"$2/x/Orvex.app/%1\" >/dev/null")
                               .arg(QLatin1String(kPayload));
    QElapsedTimer clock;
    clock.start();
    const int code = QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"),
                                                                    m_cache, scratch});
    const double seconds = clock.nsecsElapsed() / 1e9;
    QDir(scratch).removeRecursively();
    return code == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString work = QDir::temp().filePath(QStringLiteral("orvex-bench-update-program"));
    int runs = 3;
    // Deflate adds about 0.5 % to incompressible bytes: the archive stays within 1 GiB, one started GiB of the
    // application's wait.
    qint64 bytes = (1LL << 30) - (8LL << 20);
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--work"))
            work = arguments.at(i + 1);
        else if (arguments.at(i) == QLatin1String("--runs"))
            runs = qMax(1, arguments.at(i + 1).toInt());
        else if (arguments.at(i) == QLatin1String("--bytes"))
            bytes = qMax<qint64>(1, arguments.at(i + 1).toLongLong());
    }
    ::signal(SIGPIPE, SIG_IGN);
    QDir().mkpath(work);
    Bench bench(QFileInfo(work).absoluteFilePath(), bytes);
    if (!bench.prepare()) {
        std::fprintf(stderr, "cannot make the release fixture in %s\n", qPrintable(work));
        return 1;
    }
    const qint64 archive = QFileInfo(QFileInfo(work).absoluteFilePath() + QStringLiteral("/cache/download.part")).size();

    QVector<double> ours, peers;
    for (int run = 0; run < runs; ++run) {
        const double peer = bench.peerPasses();
        const double ready = bench.install();
        if (peer < 0 || ready < 0)
            return 1;
        peers.append(peer);
        ours.append(ready);
    }
    const double o = median(ours), p = median(peers);
    std::printf("update program, start to \"ready\" for a %.2f GiB archive, %d runs (warm page cache)\n",
                archive / double(1LL << 30), runs);
    std::printf("  OrvexUpdateHelper  median %7.2f s   best %7.2f s\n", o, *std::min_element(ours.begin(), ours.end()));
    std::printf("  coreutils + unzip  median %7.2f s   best %7.2f s   (hash stage, copy, hash, unpack, hash)\n", p,
                *std::min_element(peers.begin(), peers.end()));
    std::printf("  Orvex/peers %.2f; the application waits for \"ready\" up to %.0f s for this archive\n",
                p > 0 ? o / p : 0.0, updates::installer::handshakePolls(archive) * 0.1);
    return 0;
}
