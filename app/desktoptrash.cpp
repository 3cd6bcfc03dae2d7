// The freedesktop trash, written here rather than through QFile::moveToTrash: Qt 5.15 leaves its loop over
// unique names only when the entry file opens, so a name too long for an entry, or an entry folder that
// cannot be written, keeps it trying for ever. Here every step has one outcome and every failure ends the
// attempt with the file where it was.
//
// Layout of a trash: "files" holds the trashed files, "info" one entry per file, "<name>.trashinfo", naming
// the origin. The entry is made first, exclusively, so that the name is claimed before the file moves.

#include "app/desktopfiles.h"

#include "media/platformfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop_files {
namespace {

// How many names a file may try in the trash: its own, then numbered ones.
constexpr int kNameAttempts = 1000;
// A suffix up to this many bytes (with its dot) stays on a shortened name, so the trash shows the file's type.
constexpr int kLongestKeptSuffix = 16;
constexpr char kEntrySuffix[] = ".trashinfo";
constexpr int kEntrySuffixBytes = sizeof(kEntrySuffix) - 1;

std::atomic<TrashCheckFunction> checkOverride{nullptr};
std::atomic<TrashFunction> moveOverride{nullptr};
std::atomic<TrashAccessFunction> accessOverride{nullptr};

// access(2), or what a test has put in its place.
int accessPath(const char *path, int mode)
{
    if (const TrashAccessFunction function = accessOverride.load())
        return function(path, mode);
    return ::access(path, mode);
}

QString translated(const char *text)
{
    return QCoreApplication::translate("DesktopFiles", text);
}

QString goneText()
{
    return translated(QT_TRANSLATE_NOOP("DesktopFiles", "the file is no longer there"));
}
QString trashUnwritableText()
{
    return translated(QT_TRANSLATE_NOOP("DesktopFiles", "the trash folder cannot be written"));
}
QString noTrashText()
{
    return translated(QT_TRANSLATE_NOOP("DesktopFiles", "this drive has no trash folder that can be used"));
}
QString notMovableText()
{
    return translated(QT_TRANSLATE_NOOP("DesktopFiles", "the file cannot be taken out of its folder; check the "
                                                        "folder's permissions"));
}

// The reason for the user behind a system error: on the trash's side (its folders, its entries) or on the
// file's side (taking the file out of its folder).
QString reasonFor(int code, bool trashSide)
{
    switch (code) {
    case ENOENT:
        return trashSide ? trashUnwritableText() : goneText();
    case ENAMETOOLONG:
        return translated(QT_TRANSLATE_NOOP("DesktopFiles", "the name is too long"));
    case ENOSPC:
    case EDQUOT:
        return translated(QT_TRANSLATE_NOOP("DesktopFiles", "the disk is full"));
    case EXDEV:
        return noTrashText();
    case EROFS:
        // Nothing on a read-only drive can change, whatever the permissions say: on either side it is the
        // drive that is in the way.
        return translated(QT_TRANSLATE_NOOP("DesktopFiles", "the drive is read-only"));
    case EACCES:
    case EPERM:
        return trashSide ? trashUnwritableText() : notMovableText();
    case ENOTDIR:
    case EEXIST:
    case ELOOP:
    case EISDIR:
        return trashUnwritableText();
    default:
        return qt_error_string(code);
    }
}

TrashMove failure(const QString &reason)
{
    TrashMove move;
    move.error = reason;
    return move;
}

// The freedesktop trash format keeps the origin of a trashed file as a URL-escaped path: every byte of the
// file system's name other than unreserved characters and "/" written as %XX. Linux names are bytes, so the
// bytes are escaped, not a Unicode form of them.
QByteArray escapedPath(const QByteArray &bytes)
{
    return bytes.toPercentEncoding("/");
}

QByteArray parentOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A trash: its folder, and for a volume's trash the top of the volume, to which its entries' paths are
// relative. `error` is set when there is none the file can go to.
struct TrashLocation {
    QByteArray folder;
    QByteArray topDirectory;
    QString error;
};

// The folder exists (or, when `create`, has been made) as a directory this user can write; links are
// followed only when `followLinks`. A missing folder counts when `create` is false and its parent could
// take it.
bool usableFolder(const QByteArray &folder, bool create, bool followLinks, bool ownedByUser, int *code)
{
    struct stat st;
    const int found = followLinks ? ::stat(folder.constData(), &st) : ::lstat(folder.constData(), &st);
    if (found != 0) {
        if (errno != ENOENT) {
            *code = errno;
            return false;
        }
        if (!create) {
            if (accessPath(parentOf(folder).constData(), W_OK | X_OK) == 0)
                return true;
            *code = errno;
            return false;
        }
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
            *code = errno;
            return false;
        }
        if ((followLinks ? ::stat(folder.constData(), &st) : ::lstat(folder.constData(), &st)) != 0) {
            *code = errno;
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        *code = ENOTDIR;
        return false;
    }
    if (ownedByUser && st.st_uid != ::geteuid()) {
        *code = EPERM;
        return false;
    }
    if (accessPath(folder.constData(), W_OK | X_OK) != 0) {
        *code = errno;
        return false;
    }
    return true;
}

// The trash's own folder and its "files" and "info" folders are there, or (without `create`) could be made.
bool usableTrash(const QByteArray &folder, bool create, bool followLinks, bool ownedByUser, int *code)
{
    if (!usableFolder(folder, create, followLinks, ownedByUser, code))
        return false;
    struct stat st;
    if (!create && ::stat(folder.constData(), &st) != 0)
        return true; // made whole with its sub-folders when the file moves
    return usableFolder(joined(folder, "files"), create, true, false, code)
        && usableFolder(joined(folder, "info"), create, true, false, code);
}

// The device of a path that may not exist yet: that of its nearest existing ancestor.
bool deviceOf(QByteArray path, dev_t *device)
{
    struct stat st;
    while (::stat(path.constData(), &st) != 0) {
        if (path == "/")
            return false;
        path = parentOf(path);
    }
    *device = st.st_dev;
    return true;
}

// The top of the volume a folder is on: its highest ancestor on the same device.
QByteArray volumeTop(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray parent = parentOf(folder);
        struct stat st;
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// The trash a file on `device` in `folder` (a real path, no links) goes to: the home trash on the home's
// volume; elsewhere the volume's shared ".Trash/<uid>" when its administrator made ".Trash" a sticky folder,
// else the volume's ".Trash-<uid>". Without `create` nothing is made: it only tells whether one could be.
TrashLocation locateTrash(const QByteArray &folder, dev_t device, bool create)
{
    TrashLocation location;
    int code = 0;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty()) {
        const QByteArray home = QFile::encodeName(QDir::cleanPath(dataHome)) + "/Trash";
        dev_t homeDevice = 0;
        if (deviceOf(home, &homeDevice) && homeDevice == device) {
            location.folder = home;
            if (create && !QDir().mkpath(dataHome))
                code = EACCES;
            if (code == 0 && usableTrash(home, create, true, false, &code))
                return location;
            location.error = reasonFor(code, true);
            return location;
        }
    }

    const QByteArray top = volumeTop(folder, device);
    const QByteArray uid = QByteArray::number(static_cast<qulonglong>(::geteuid()));
    const QByteArray shared = joined(top, ".Trash");
    struct stat st;
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)
        && usableTrash(joined(shared, uid), create, false, true, &code)) {
        location.folder = joined(shared, uid);
        location.topDirectory = top;
        return location;
    }
    const QByteArray own = joined(top, ".Trash-" + uid);
    if (usableTrash(own, create, false, true, &code)) {
        location.folder = own;
        location.topDirectory = top;
        return location;
    }
    location.error = noTrashText();
    return location;
}

// What the trash needs to know of a file, or why it cannot be moved.
struct Source {
    QByteArray path;     // absolute, as the caller named it
    QByteArray realPath; // with the folder's links resolved
    QByteArray folder;   // the real folder
    QByteArray name;
    dev_t device = 0;
    QString error;
};

Source examine(const QString &path)
{
    Source source;
    source.path = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    struct stat file;
    if (path.isEmpty() || ::lstat(source.path.constData(), &file) != 0) {
        source.error = reasonFor(path.isEmpty() ? ENOENT : errno, false);
        return source;
    }
    source.device = file.st_dev;
    source.name = source.path.mid(source.path.lastIndexOf('/') + 1);
    char resolved[PATH_MAX];
    if (!::realpath(parentOf(source.path).constData(), resolved)) {
        source.error = reasonFor(errno, false);
        return source;
    }
    source.folder = resolved;
    source.realPath = joined(source.folder, source.name);

    // Taking a file out of a folder needs the folder to be writable, and in a sticky folder (a shared one)
    // the file or the folder to be this user's.
    struct stat folder;
    if (::stat(source.folder.constData(), &folder) != 0 || accessPath(source.folder.constData(), W_OK | X_OK) != 0) {
        source.error = reasonFor(errno, false);
        return source;
    }
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) && user != 0 && file.st_uid != user && folder.st_uid != user)
        source.error = notMovableText();
    return source;
}

// The longest prefix of `bytes` of at most `limit` bytes that does not cut a UTF-8 character.
QByteArray cutAtCharacter(const QByteArray &bytes, int limit)
{
    if (bytes.size() <= limit)
        return bytes;
    int end = qMax(0, limit);
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xc0) == 0x80)
        --end;
    return bytes.left(end);
}

// The file's name in the trash for one attempt: its own name, then with a number before the suffix, each
// cut to `room` bytes (before the number and the suffix, so both stay).
QByteArray trashName(const QByteArray &name, int attempt, int room)
{
    const int dot = name.lastIndexOf('.');
    const bool keepSuffix = dot > 0 && name.size() - dot <= kLongestKeptSuffix;
    const QByteArray stem = keepSuffix ? name.left(dot) : name;
    const QByteArray suffix = keepSuffix ? name.mid(dot) : QByteArray();
    const QByteArray counter = attempt ? '.' + QByteArray::number(attempt) : QByteArray();
    return cutAtCharacter(stem, room - counter.size() - suffix.size()) + counter + suffix;
}

// The longest file name the folder takes.
int longestName(const QByteArray &folder)
{
    const long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return longest > 0 && longest < 4096 ? static_cast<int>(longest) : 255;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

TrashMove realMoveToTrash(const QString &path)
{
    const Source source = examine(path);
    if (!source.error.isEmpty())
        return failure(source.error);
    const TrashLocation trash = locateTrash(source.folder, source.device, true);
    if (!trash.error.isEmpty())
        return failure(trash.error);

    // A volume's trash names the origin relative to the volume's top, so the volume may be mounted elsewhere.
    QByteArray origin = source.path;
    if (!trash.topDirectory.isEmpty()) {
        origin = source.realPath.mid(trash.topDirectory.size());
        while (origin.startsWith('/'))
            origin.remove(0, 1);
    }
    const QByteArray entry = "[Trash Info]\nPath=" + escapedPath(origin) + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';

    const QByteArray infoFolder = joined(trash.folder, "info");
    const QByteArray filesFolder = joined(trash.folder, "files");
    const int room = qMin(longestName(infoFolder) - kEntrySuffixBytes, longestName(filesFolder));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = trashName(source.name, attempt, room);
        const QByteArray infoPath = joined(infoFolder, name + kEntrySuffix);
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failure(reasonFor(errno, true));
        }
        const QByteArray trashedPath = joined(filesFolder, name);
        struct stat st;
        if (::lstat(trashedPath.constData(), &st) == 0) {
            // A file without an entry holds this name: it is not ours to replace.
            ::close(fd);
            ::unlink(infoPath.constData());
            continue;
        }
        const bool written = writeAll(fd, entry);
        const int writeCode = errno;
        if (::close(fd) != 0 || !written) {
            const int code = written ? errno : writeCode;
            ::unlink(infoPath.constData());
            return failure(reasonFor(code, true));
        }
        platform_files::RenameFailure renameFailure = platform_files::RenameFailure::None;
        int code = 0;
        if (platform_files::renameNoReplace(QFile::decodeName(source.path), QFile::decodeName(trashedPath),
                                            &renameFailure, nullptr, &code)) {
            TrashMove moved;
            moved.ok = true;
            moved.trashedPath = QFile::decodeName(trashedPath);
            moved.infoPath = QFile::decodeName(infoPath);
            return moved;
        }
        ::unlink(infoPath.constData());
        if (renameFailure == platform_files::RenameFailure::TargetExists && ::lstat(trashedPath.constData(), &st) == 0)
            continue;
        return failure(reasonFor(code, code == ENOTDIR || code == EXDEV));
    }
    return failure(translated(QT_TRANSLATE_NOOP("DesktopFiles", "the trash already holds too many files with this "
                                                                "name")));
}

QString realTrashRefusal(const QString &path)
{
    const Source source = examine(path);
    if (!source.error.isEmpty())
        return source.error;
    return locateTrash(source.folder, source.device, false).error;
}

} // namespace

TrashMove moveToTrash(const QString &path)
{
    if (const TrashFunction function = moveOverride.load())
        return function(path);
    return realMoveToTrash(path);
}

QString trashRefusal(const QString &path)
{
    if (const TrashCheckFunction function = checkOverride.load())
        return function(path);
    return realTrashRefusal(path);
}

bool restoreFromTrash(const TrashMove &moved, const QString &originalPath, QString *error)
{
    QString reason;
    if (moved.trashedPath.isEmpty() || !platform_files::renameNoReplace(moved.trashedPath, originalPath, nullptr, &reason)) {
        if (error)
            *error = reason.isEmpty() ? qt_error_string(ENOENT) : reason;
        return false;
    }
    if (!moved.infoPath.isEmpty() && !QFile::remove(moved.infoPath))
        qWarning("The trash entry %s stays behind its restored file", qUtf8Printable(moved.infoPath));
    return true;
}

void setTrashFunctionsForTesting(TrashCheckFunction check, TrashFunction move)
{
    checkOverride.store(check);
    moveOverride.store(move);
}

void setTrashAccessForTesting(TrashAccessFunction access)
{
    accessOverride.store(access);
}

} // namespace desktop_files
