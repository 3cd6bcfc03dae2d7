/*
 * Answers two questions about bundles on disk: whether one is the expected build and can run on
 * this system, and whether an installed one lies where it may be replaced. signedBundle works from
 * the outside in, from the seal through Info.plist to the executable's header, and stops at the
 * first mismatch. trustedTarget judges the path as text first, then compares it with its link-free
 * form, and last asks a TargetProbe about the volume and write access, so those two answers can be
 * supplied by the caller. Nothing is cached between calls, and a fact that cannot be read counts
 * as a refusal.
 */
#include "updatehelper/bundlechecks.h"

#include "updatehelper/buildinfo.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/plistreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QVariant>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace macupdate {

namespace {

// Folders pass as well as files; only links and missing entries fail. A caller that also needs the
// type or mode passes status and reads it after a true result.
bool isPlainEntry(const QString &path, struct stat *status = nullptr)
{
    struct stat local;
    struct stat *target = status ? status : &local;
    return ::lstat(QFile::encodeName(path).constData(), target) == 0 && !S_ISLNK(target->st_mode);
}

bool isString(const QVariant &value)
{
    return value.userType() == QMetaType::QString;
}

// CFBundleVersion as text: a string unchanged, a number in decimal.
QString versionText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The bound keeps the cast within the range where a double holds whole numbers exactly, so
        // 412.0 reads "412", the same text a string or integer entry would give.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.007199254740992e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    default:
        return QString();
    }
}

// Major, minor and patch, each the leading decimal digits of its dot-separated part (missing or not
// numeric: 0).
std::array<qint64, 3> systemVersionParts(const QString &text)
{
    std::array<qint64, 3> parts{0, 0, 0};
    const QStringList pieces = text.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        qint64 value = 0;
        for (const QChar c : pieces.at(i)) {
            // The cap stops long digit runs before they overflow: value is at most 100,000,000
            // when multiplied, so it ends at 1,000,000,009 or less. "14.2b.1" gives 14, 2 and 1.
            if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 100000000)
                break;
            value = value * 10 + (c.unicode() - '0');
        }
        parts[size_t(i)] = value;
    }
    return parts;
}

bool systemAtLeast(const QString &minimum)
{
    // Arrays compare element by element as numbers, so 14.10 is above 14.9 and 13.6 is below 14.0.
    // A system version without leading digits counts as 0.0.0.
    return systemVersionParts(QSysInfo::productVersion()) >= systemVersionParts(minimum);
}

// The ELF machine of the executable, which names the one architecture it runs on.
bool executableRunsOn(const QString &executable, const QString &architecture)
{
    constexpr quint16 kMachineX86_64 = 62;
    constexpr quint16 kMachineAarch64 = 183;
    quint16 wanted = 0;
    if (architecture == QLatin1String("x86_64"))
        wanted = kMachineX86_64;
    else if (architecture == QLatin1String("arm64"))
        wanted = kMachineAarch64;
    else
        return false;
    const int fd = ::open(QFile::encodeName(executable).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Twenty bytes reach just past the machine field at offsets 18 and 19; a shorter file cannot
    // be a program and is refused.
    unsigned char header[20];
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (n != ssize_t(sizeof header) || header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
        return false;
    quint16 machine = 0;
    // Byte 5 of an ELF header gives the byte order, 1 for little-endian and 2 for big-endian.
    // Little-endian bytes 0x3e 0x00 therefore read as 62, the x86_64 machine.
    if (header[5] == 1)
        machine = quint16(header[18] | (header[19] << 8));
    else if (header[5] == 2)
        machine = quint16((header[18] << 8) | header[19]);
    else
        return false;
    return machine == wanted;
}

QString standardised(const QString &path)
{
    QString expanded = path;
    // Only the current user's "~" is expanded: "~/Applications" becomes the home path plus
    // "/Applications", while "~name/x" stays as it is.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return QDir::cleanPath(expanded);
}

QString resolved(const QString &path)
{
    // With a null buffer realpath allocates the result, which must be freed here after it is
    // copied. It fails when any component is missing, and the caller then gets an empty string.
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString result = QFile::decodeName(real);
    std::free(real);
    return result;
}

} // namespace

bool signedBundle(const QString &bundlePath, const QString &teamIdentifier, const QString &version,
                  const QString &build, const QString &architecture)
{
    if (!isPlainEntry(bundlePath))
        return false;
    // A team identifier that is not empty refuses the bundle before the seal is read. The seal is
    // checked ahead of Info.plist, so the values below come from a bundle whose seal matched.
    if (!teamIdentifier.isEmpty() || !sealMatches(bundlePath))
        return false;
    const QVariantMap info =
        readPlistDictionary(bundlePath + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap());
    const QVariant identifier = info.value(QStringLiteral("CFBundleIdentifier"));
    if (!isString(identifier) || identifier.toString() != bundleIdentifier())
        return false;
    // A null version, build or architecture means "do not check"; an empty string that is not null
    // is still compared.
    if (!version.isNull()) {
        const QVariant shortVersion = info.value(QStringLiteral("CFBundleShortVersionString"));
        if (!isString(shortVersion) || shortVersion.toString() != version)
            return false;
    }
    if (!build.isNull() && versionText(info.value(QStringLiteral("CFBundleVersion"))) != build)
        return false;
    const QVariant executableName = info.value(QStringLiteral("CFBundleExecutable"));
    const QString name = isString(executableName) ? executableName.toString() : QString();
    // A slash could lead out of Contents/MacOS. The name ".." has none, but it leads to a folder,
    // which the regular-file test below refuses.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString executable = bundlePath + QStringLiteral("/Contents/MacOS/") + name;
    struct stat status;
    // A folder would pass the execute test too; the program is a regular file.
    if (!isPlainEntry(executable, &status) || !S_ISREG(status.st_mode)
        || ::access(QFile::encodeName(executable).constData(), X_OK) != 0)
        return false;
    const QVariant minimum = info.value(QStringLiteral("LSMinimumSystemVersion"));
    // A minimum that is missing, empty or not a string sets no requirement.
    if (isString(minimum) && !minimum.toString().isEmpty() && !systemAtLeast(minimum.toString()))
        return false;
    if (!architecture.isNull() && !executableRunsOn(executable, architecture))
        return false;
    return true;
}

bool releaseBundle(const QString &bundlePath, const QString &teamIdentifier, const QString &version,
                   const QString &build)
{
    // With a team identifier the bundle would also need the platform's assessment; signedBundle already
    // refuses that case here.
    return signedBundle(bundlePath, teamIdentifier, version, build, buildArchitecture());
}

TargetProbe systemTargetProbe()
{
    TargetProbe probe;
    probe.volumeReadOnly = [](const QString &folder, bool *readOnly) {
        struct statvfs volume;
        if (::statvfs(QFile::encodeName(folder).constData(), &volume) != 0)
            return false;
        *readOnly = (volume.f_flag & ST_RDONLY) != 0;
        return true;
    };
    probe.writable = [](const QString &folder) {
        return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    };
    return probe;
}

bool trustedTarget(const QString &bundlePath)
{
    return trustedTarget(bundlePath, systemTargetProbe());
}

bool trustedTarget(const QString &bundlePath, const TargetProbe &probe)
{
    const QString path = standardised(bundlePath);
    if (path.isEmpty())
        return false;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The last dot must belong to the last component, so "/x.app/Orvex" fails, and the ending is
    // compared with regard to case, so "Orvex.App" fails too.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0 || path.mid(dot + 1) != QLatin1String("app"))
        return false;
    if (!isPlainEntry(path))
        return false;
    const QString parent = QFileInfo(path).path();
    const QString home = QDir::cleanPath(QDir::homePath());
    // The bundle must lie directly in one of the two folders; "/Applications/Tools/Orvex.app" is
    // refused.
    if (parent != QLatin1String("/Applications") && parent != home + QStringLiteral("/Applications"))
        return false;
    // The home folder may itself be reached through a link (/home -> /var/home on image-based systems); it is
    // resolved once, and below it no component may be a link.
    if (resolved(path) != resolvedBelowRoot(path, parent == QLatin1String("/Applications") ? QStringLiteral("/") : home))
        return false;
    // Starts as true so that a probe which reports success without setting it still leads to a
    // refusal.
    bool readOnly = true;
    if (!probe.volumeReadOnly || !probe.volumeReadOnly(parent, &readOnly) || readOnly)
        return false;
    struct stat status;
    // A parent of mode 0755 passes and one of 0777 does not, even with the sticky bit set.
    if (::stat(QFile::encodeName(parent).constData(), &status) != 0 || (status.st_mode & S_IWOTH))
        return false;
    return probe.writable && probe.writable(parent);
}

QString resolvedBelowRoot(const QString &path, const QString &root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    // The closing slash keeps "/home/u2/x" from counting as below "/home/u".
    const QString prefix = cleanRoot == QLatin1String("/") ? cleanRoot : cleanRoot + QLatin1Char('/');
    if (cleanPath != cleanRoot && !cleanPath.startsWith(prefix))
        return QString();
    const QString resolvedRoot = resolved(cleanRoot);
    if (resolvedRoot.isEmpty())
        return QString();
    // Only the root is resolved and the rest is appended as text. With /home linked to /var/home,
    // "/home/u/Applications/Orvex.app" below "/home/u" gives "/var/home/u/Applications/Orvex.app";
    // a link further down makes the real path differ from this. cleanPath removes the doubled
    // slash.
    return QDir::cleanPath(resolvedRoot + QLatin1Char('/') + cleanPath.mid(cleanRoot.size()));
}

QString resolvedBundlePath(const QString &bundlePath)
{
    // Resolves the containing folder only, so the bundle need not exist yet and a link in its
    // place is not followed.
    const QFileInfo info(QDir::cleanPath(bundlePath));
    const QString folder = resolved(info.path());
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
}

} // namespace macupdate
