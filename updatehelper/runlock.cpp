#include "updatehelper/runlock.h"

#include "updatehelper/bundlechecks.h"
#include "updatehelper/installsteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

// The program file at the path is the one this process runs.
bool runningFrom(const QByteArray &program)
{
    struct stat self;
    struct stat atPath;
    return ::stat("/proc/self/exe", &self) == 0 && ::stat(program.constData(), &atPath) == 0
        && self.st_dev == atPath.st_dev && self.st_ino == atPath.st_ino;
}

} // namespace

QString runLockPath(const QString &bundlePath)
{
    const QFileInfo bundle(QDir::cleanPath(bundlePath));
    return QDir(bundle.path()).filePath(QStringLiteral(".orvex-run-") + bundle.fileName() + QStringLiteral(".lock"));
}

void enterBundle(char **argv)
{
    // The path the program was started by, not /proc/self/exe: that already names the backup folder when the
    // bundle was swapped between the start and this call.
    const auto started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
    if (!started || !argv)
        return;
    char *real = ::realpath(started, nullptr);
    if (!real)
        return;
    const QByteArray program(real);
    std::free(real);
    const QString path = QFile::decodeName(program);
    static const QString marker = QStringLiteral("/Contents/MacOS/");
    const int at = path.lastIndexOf(marker);
    if (at <= 0 || path.indexOf(QLatin1Char('/'), at + marker.size()) >= 0)
        return;
    const QString bundle = path.left(at);
    if (!trustedTarget(bundle))
        return;
    const int descriptor = lockFile(runLockPath(bundle), LOCK_SH);
    if (descriptor < 0)
        return;
    // Held from here on (the descriptor stays open for the life of the process): the bundle is not swapped until
    // this copy has ended. Unless it was swapped while this copy waited.
    if (runningFrom(program))
        return;
    ::close(descriptor);
    ::execv(program.constData(), argv);
    // Nothing runnable is at the path any more (an install that could not finish): this copy is not run from
    // wherever its bundle was moved to.
    std::fprintf(stderr, "%s: the application was being replaced while it started; start it again.\n",
                 program.constData());
    ::_exit(1);
}

int lockOutCopies(const QString &bundlePath)
{
    return lockFile(runLockPath(bundlePath), LOCK_EX | LOCK_NB);
}

void releaseRunLock(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace macupdate
