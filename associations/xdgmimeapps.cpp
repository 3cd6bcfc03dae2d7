#include "associations/xdgmimeapps.h"

#include "app/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xdg {
namespace {

const QString &desktopSuffix()
{
    static const QString suffix = QStringLiteral(".desktop");
    return suffix;
}

// Larger files are not taken for configuration; a mimeapps.list of 100,000 entries is some 4 MiB.
constexpr qint64 MaximumKeyFileBytes = 64 * 1024 * 1024;

QString homeDir(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + fallback;
}

QStringList dirList(const char *variable, const QStringList &fallback)
{
    QStringList dirs;
    const QStringList parts = qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (QDir::isAbsolutePath(part))
            dirs.append(QDir::cleanPath(part));
    }
    return dirs.isEmpty() ? fallback : dirs;
}

QStringList dataDirs()
{
    return dirList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QStringList configDirs() { return dirList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}); }

// The folders whose mimeapps.list files the desktop consults, most important first; the applications folders
// among them also hold desktop entries and a mimeinfo.cache.
struct ListFolder
{
    QString path;
    bool applications = false;
};

QVector<ListFolder> listFolders(bool withUserFiles)
{
    QVector<ListFolder> folders;
    if (withUserFiles)
        folders.append({configHome(), false});
    for (const QString &dir : configDirs())
        folders.append({dir, false});
    if (withUserFiles)
        folders.append({userApplicationsDir(), true});
    for (const QString &dir : dataDirs())
        folders.append({dir + QStringLiteral("/applications"), true});
    return folders;
}

// The desktop-specific lists of a folder first, then its plain mimeapps.list.
QStringList mimeAppsFiles(const QString &folder)
{
    QStringList files;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &desktop : desktops)
        files.append(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
    files.append(folder + QStringLiteral("/mimeapps.list"));
    return files;
}

// --- key files --------------------------------------------------------------------------------------------

struct KeyFile
{
    QHash<QString, Group> groups;
};

// Parsed as GKeyFile parses: one trailing carriage return dropped, leading blanks of a line ignored, "#"
// comments, keys without their trailing blanks, values without their leading blanks.
std::shared_ptr<const KeyFile> parseKeyFile(const QByteArray &bytes)
{
    auto file = std::make_shared<KeyFile>();
    Group *current = nullptr;
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        int stop = end;
        if (stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        int first = start;
        while (first < stop && (bytes.at(first) == ' ' || bytes.at(first) == '\t'))
            ++first;
        if (first < stop && bytes.at(first) == '[') {
            const int close = bytes.lastIndexOf(']', stop - 1);
            current = close > first ? &file->groups[QString::fromUtf8(bytes.constData() + first + 1, close - first - 1)]
                                    : nullptr;
        } else if (current && first < stop && bytes.at(first) != '#') {
            const int equals = bytes.indexOf('=', first);
            if (equals > first && equals < stop) {
                int keyEnd = equals;
                while (keyEnd > first && (bytes.at(keyEnd - 1) == ' ' || bytes.at(keyEnd - 1) == '\t'))
                    --keyEnd;
                int value = equals + 1;
                while (value < stop && (bytes.at(value) == ' ' || bytes.at(value) == '\t'))
                    ++value;
                current->insert(QString::fromUtf8(bytes.constData() + first, keyEnd - first),
                                QString::fromUtf8(bytes.constData() + value, stop - value));
            }
        }
        start = end + 1;
    }
    return file;
}

// Parsed files, kept until the file changes (another version has another stamp).
std::shared_ptr<const KeyFile> keyFile(const QString &path)
{
    struct Cached
    {
        regular_file::Stamp stamp;
        std::shared_ptr<const KeyFile> file;
    };
    static QMutex mutex;
    static QHash<QString, Cached> cache;
    static const auto empty = std::make_shared<const KeyFile>();

    const regular_file::Stamp now = regular_file::stamp(path);
    if (now.size < 0)
        return empty;
    {
        QMutexLocker locker(&mutex);
        const auto found = cache.constFind(path);
        if (found != cache.constEnd() && found->stamp == now)
            return found->file;
    }
    QByteArray bytes;
    regular_file::Stamp read;
    if (!regular_file::read(path, MaximumKeyFileBytes, &bytes, &read))
        return empty;
    std::shared_ptr<const KeyFile> parsed = parseKeyFile(bytes);
    QMutexLocker locker(&mutex);
    if (cache.size() > 512)
        cache.clear(); // desktop entries come and go; the cache only has to hold one lookup's files
    cache.insert(path, {read, parsed});
    return parsed;
}

QString findProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

bool containsDesktopFile(const QString &folder, const QString &desktopId)
{
    return regular_file::stamp(folder + QLatin1Char('/') + desktopId).size >= 0;
}

// The desktop ignores an association of a folder whose application is shadowed by an entry of the same ID
// in a more important applications folder.
bool masked(const QVector<ListFolder> &folders, int index, const QString &desktopId)
{
    for (int i = 0; i < index; ++i) {
        if (folders.at(i).applications && containsDesktopFile(folders.at(i).path, desktopId))
            return true;
    }
    return false;
}

QString withoutSuffix(const QString &desktopId) { return desktopId.left(desktopId.size() - desktopSuffix().size()); }

// The applications associated with the type: each folder's additions, less what a more important (or the
// same) folder removed, then its cache.
QStringList associated(const QString &mimeType, const QVector<ListFolder> &folders)
{
    QStringList hits;
    QSet<QString> blocked;
    for (int i = 0; i < folders.size(); ++i) {
        const ListFolder &folder = folders.at(i);
        for (const QString &file : mimeAppsFiles(folder.path)) {
            for (const QString &id : listValue(readGroup(file, QStringLiteral("Added Associations")).value(mimeType))) {
                if (!masked(folders, i, id) && !blocked.contains(id) && !hits.contains(id))
                    hits.append(id);
            }
            for (const QString &id : listValue(readGroup(file, QStringLiteral("Removed Associations")).value(mimeType))) {
                if (!masked(folders, i, id) && !hits.contains(id))
                    blocked.insert(id);
            }
        }
        if (!folder.applications)
            continue;
        const QString cache = folder.path + QStringLiteral("/mimeinfo.cache");
        for (const QString &id : listValue(readGroup(cache, QStringLiteral("MIME Cache")).value(mimeType))) {
            if (!masked(folders, i, id) && !blocked.contains(id) && !hits.contains(id))
                hits.append(id);
        }
    }
    return hits;
}

// Every application named in [Default Applications] for the type, most important first.
QStringList defaultsWritten(const QString &mimeType, const QVector<ListFolder> &folders)
{
    QStringList ids;
    for (const ListFolder &folder : folders) {
        for (const QString &file : mimeAppsFiles(folder.path))
            ids += listValue(readGroup(file, QStringLiteral("Default Applications")).value(mimeType));
    }
    return ids;
}

// The legacy defaults.list of each applications folder, most important first. Distributions still ship it,
// and GIO and xdg-mime still take its [Default Applications] as written defaults, below every mimeapps.list
// (of the same folder and of every other). Neither reads one in a configuration folder, nor a desktop-specific
// one. Where the two differ (GIO ranks a folder's defaults.list above the mimeapps.list of a less important
// data folder, xdg-mime below it), the mimeapps.list files come first here, as for xdg-mime: that is also the
// order of the files the user and the administrator write.
QStringList legacyDefaults(const QString &mimeType, const QVector<ListFolder> &folders)
{
    QStringList ids;
    for (const ListFolder &folder : folders) {
        if (folder.applications) {
            const QString file = folder.path + QStringLiteral("/defaults.list");
            ids += listValue(readGroup(file, QStringLiteral("Default Applications")).value(mimeType));
        }
    }
    return ids;
}

} // namespace

QString dataHome() { return homeDir("XDG_DATA_HOME", QStringLiteral("/.local/share")); }
QString configHome() { return homeDir("XDG_CONFIG_HOME", QStringLiteral("/.config")); }
QString userApplicationsDir() { return dataHome() + QStringLiteral("/applications"); }

QStringList applicationDirs()
{
    QStringList dirs{userApplicationsDir()};
    for (const QString &dir : dataDirs())
        dirs.append(dir + QStringLiteral("/applications"));
    return dirs;
}

Group readGroup(const QString &path, const QString &group) { return keyFile(path)->groups.value(group); }

bool hasGroup(const QString &path, const QString &group) { return keyFile(path)->groups.contains(group); }

QStringList listValue(const QString &value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

QString unescapeValue(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        default: out.append(next); break;
        }
    }
    return out;
}

QStringList execArguments(const QString &exec)
{
    // The shell's word rules, as the desktop applies them: blanks split, single quotes keep everything,
    // double quotes keep everything but a backslash before $ ` " \, and a backslash outside quotes keeps
    // the next character.
    const QString line = unescapeValue(exec);
    QStringList arguments;
    QString current;
    bool inWord = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\'')) {
            const int close = line.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return {};
            current += line.mid(i + 1, close - i - 1);
            i = close;
            inWord = true;
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            for (; j < line.size() && line.at(j) != QLatin1Char('"'); ++j) {
                const QChar d = line.at(j);
                if (d == QLatin1Char('\\') && j + 1 < line.size()
                    && QStringLiteral("$`\"\\\n").contains(line.at(j + 1))) {
                    current += line.at(++j);
                } else {
                    current += d;
                }
            }
            if (j >= line.size())
                return {};
            i = j;
            inWord = true;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < line.size())
                current += line.at(++i);
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                arguments.append(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        arguments.append(current);
    return arguments;
}

QString desktopFilePath(const QString &desktopId)
{
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) || !desktopId.endsWith(desktopSuffix()))
        return QString();
    for (const QString &dir : applicationDirs()) {
        if (containsDesktopFile(dir, desktopId))
            return dir + QLatin1Char('/') + desktopId;
    }
    return QString();
}

bool isLaunchable(const QString &desktopId)
{
    const QString path = desktopFilePath(desktopId);
    if (path.isEmpty() || !hasGroup(path, QStringLiteral("Desktop Entry")))
        return false;
    const Group entry = readGroup(path, QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return false;
    const QString tryExec = unescapeValue(entry.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty() && findProgram(tryExec).isEmpty())
        return false;
    const QString exec = entry.value(QStringLiteral("Exec"));
    if (exec.isEmpty())
        return true;
    const QStringList arguments = execArguments(exec);
    return !arguments.isEmpty() && !findProgram(arguments.first()).isEmpty();
}

QString handlerFor(const QString &mimeType, Lookup lookup, const QString &ignoredId)
{
    const QString ignored = ignoredId.isEmpty() ? QString() : ignoredId + desktopSuffix();
    const QVector<ListFolder> folders = listFolders(lookup != Lookup::SystemListsOnly);
    QStringList types{mimeType};
    if (lookup == Lookup::Everything) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
        if (type.isValid())
            types += type.allAncestors();
    }
    const bool withAssociations = lookup == Lookup::Everything || lookup == Lookup::TypeItself;
    for (const QString &type : qAsConst(types)) {
        QStringList candidates = defaultsWritten(type, folders) + legacyDefaults(type, folders);
        if (withAssociations)
            candidates += associated(type, folders);
        for (const QString &id : qAsConst(candidates)) {
            if (id != ignored && isLaunchable(id))
                return withoutSuffix(id);
        }
    }
    return QString();
}

QStringList writtenDefaults(const QString &mimeType)
{
    QStringList ids;
    for (const QString &id : defaultsWritten(mimeType, listFolders(true))) {
        if (id.endsWith(desktopSuffix()) && id.size() > desktopSuffix().size())
            ids.append(withoutSuffix(id));
    }
    return ids;
}

std::optional<QStringList> userDefaults(const QString &mimeType)
{
    std::optional<QStringList> ids;
    for (const QString &folder : {configHome(), userApplicationsDir()}) {
        for (const QString &file : mimeAppsFiles(folder)) {
            const Group defaults = readGroup(file, QStringLiteral("Default Applications"));
            const auto line = defaults.constFind(mimeType);
            if (line != defaults.constEnd())
                ids = ids.value_or(QStringList()) + listValue(*line);
        }
    }
    return ids;
}

QStringList handlersListing(const QString &mimeType)
{
    QStringList ids;
    QSet<QString> seenFiles;
    for (const QString &dir : applicationDirs()) {
        const QStringList names = QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            if (seenFiles.contains(name))
                continue; // an earlier folder's entry of the same ID shadows this one
            seenFiles.insert(name);
            const Group entry = readGroup(dir + QLatin1Char('/') + name, QStringLiteral("Desktop Entry"));
            if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            if (listValue(entry.value(QStringLiteral("MimeType"))).contains(mimeType))
                ids.append(withoutSuffix(name));
        }
    }
    for (const ListFolder &folder : listFolders(true)) {
        for (const QString &file : mimeAppsFiles(folder.path)) {
            for (const QString &id : listValue(readGroup(file, QStringLiteral("Added Associations")).value(mimeType))) {
                if (id.endsWith(desktopSuffix()) && id.size() > desktopSuffix().size())
                    ids.append(withoutSuffix(id));
            }
        }
    }
    return ids;
}

// --- writing ----------------------------------------------------------------------------------------------

QByteArray withDefaults(const QByteArray &content, const QVector<QPair<QString, QString>> &typesAndDesktopIds)
{
    // The last pair for a type wins; the new lines go in the order the types were first asked for.
    QHash<QByteArray, QByteArray> wanted;
    QVector<QByteArray> order;
    for (const auto &pair : typesAndDesktopIds) {
        const QByteArray type = pair.first.toUtf8();
        if (!wanted.contains(type))
            order.append(type);
        wanted.insert(type, type + '=' + pair.second.toUtf8() + ';');
    }
    if (wanted.isEmpty())
        return content;
    const QByteArray newline = content.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");

    struct Line
    {
        QByteArray text;
        QByteArray end; // "\n", "\r\n" or empty for a last line without one
    };
    QVector<Line> lines;
    for (int start = 0; start < content.size();) {
        int end = content.indexOf('\n', start);
        if (end < 0) {
            lines.append({content.mid(start), QByteArray()});
            break;
        }
        const bool crlf = end > start && content.at(end - 1) == '\r';
        lines.append({content.mid(start, end - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
        start = end + 1;
    }

    // Where the first [Default Applications] group's last line is, and where each asked-for type first appears
    // in any such group.
    int firstHeader = -1;
    int firstGroupLast = -1;
    int groupOrdinal = -1; // of the [Default Applications] group being read; -1 outside one
    int defaultGroups = 0;
    QHash<QByteArray, int> firstOccurrence;
    QVector<QByteArray> keys(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines.at(i).text.trimmed();
        if (trimmed.startsWith('[')) {
            groupOrdinal = trimmed == "[Default Applications]" ? defaultGroups++ : -1;
            if (groupOrdinal == 0) {
                firstHeader = i;
                firstGroupLast = i;
            }
            continue;
        }
        if (groupOrdinal < 0 || trimmed.isEmpty())
            continue;
        if (groupOrdinal == 0)
            firstGroupLast = i;
        if (trimmed.startsWith('#'))
            continue;
        const int equals = trimmed.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = trimmed.left(equals).trimmed();
        if (!wanted.contains(key))
            continue;
        keys[i] = key;
        if (!firstOccurrence.contains(key))
            firstOccurrence.insert(key, i);
    }

    const bool missing = firstOccurrence.size() < order.size();
    QByteArray out;
    out.reserve(content.size() + order.size() * 64 + 32);
    const auto appendMissing = [&] {
        for (const QByteArray &type : qAsConst(order)) {
            if (!firstOccurrence.contains(type))
                out += wanted.value(type) + newline;
        }
    };
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        if (!keys.at(i).isEmpty()) {
            // The first line of a type takes the new value in place; any other line of it goes, so that
            // readers taking the first and readers taking the last value agree.
            if (firstOccurrence.value(keys.at(i)) == i)
                out += wanted.value(keys.at(i)) + line.end;
        } else {
            out += line.text + line.end;
        }
        if (i == firstGroupLast && missing) {
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += newline;
            appendMissing();
        }
    }
    if (firstHeader < 0) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += newline;
        out += "[Default Applications]" + newline;
        appendMissing();
    }
    return out;
}

namespace {

std::atomic<int> g_writeError{0};

// Failures that are no errno value of their own.
enum Failure {
    NotRegular = -1,   // a FIFO, socket or device where the file belongs
    TooLarge = -2,     // larger than any configuration file is taken to be
    LockHeld = -3,     // another program kept its lock file
    KeptChanging = -4, // rewritten by someone else on every attempt
};

QString translated(const char *text) { return QCoreApplication::translate("AssociationActions", text); }

QString reasonText(int failure)
{
    switch (failure) {
    case NotRegular:
        return translated(QT_TRANSLATE_NOOP("AssociationActions",
                                            "it is not a regular file but a named pipe, a socket or a device"));
    case TooLarge:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "it is too large to be a settings file"));
    case LockHeld:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "another program keeps it locked"));
    case KeptChanging:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "another program kept changing it"));
    case EISDIR:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "it is a folder, not a file"));
    case ENOTDIR:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "a file stands where its folder belongs"));
    case EPERM:
        return translated(QT_TRANSLATE_NOOP("AssociationActions",
                                            "it or its folder is locked against changes (immutable)"));
    case EACCES:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "you have no permission to change it or its folder"));
    case ENOSPC:
    case EDQUOT:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "the disk is full"));
    case EROFS:
        return translated(QT_TRANSLATE_NOOP("AssociationActions", "the disk is mounted read-only"));
    default:
        return QString::fromLocal8Bit(std::strerror(failure));
    }
}

QString failureText(const QString &path, int failure)
{
    return translated(QT_TRANSLATE_NOOP("AssociationActions", "The default applications could not be saved to %1: %2."))
        .arg(QDir::toNativeSeparators(path), reasonText(failure));
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// What stands where the file belongs: 0 for a regular file of a sensible size or nothing at all.
int kindFailure(const QString &path)
{
    struct stat status;
    if (::stat(encoded(path).constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return NotRegular;
    return status.st_size > MaximumKeyFileBytes ? TooLarge : 0;
}

int makeFolders(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return 0;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder) {
        if (const int failure = makeFolders(parent))
            return failure;
    }
    if (::mkdir(encoded(folder).constData(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

// Why nothing can be created in the folder; 0 when something can.
int folderFailure(const QString &folder)
{
    QByteArray name = encoded(folder + QStringLiteral("/.orvex-probe-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}

// Writes the content to a new file beside the target and renames it over the target, so that readers see
// the old or the new file whole. A link to the file (kept in a dotfiles folder, say) is written through, not
// replaced. Returns 0 or why it failed; changedMeanwhile tells that the file no longer has the stamp it had
// when it was read, and then nothing was replaced.
int saveAtomically(const QString &path, const QByteArray &content, const regular_file::Stamp &before,
                   bool *changedMeanwhile)
{
    *changedMeanwhile = false;
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink())
        target = info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath();
    QByteArray temporary = encoded(QFileInfo(target).absolutePath() + QStringLiteral("/.mimeapps.list.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int failure = g_writeError.load();
    const char *data = content.constData();
    qint64 left = content.size();
    while (failure == 0 && left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        data += written;
        left -= written;
    }
    struct stat status;
    const mode_t mode = ::stat(encoded(target).constData(), &status) == 0 ? (status.st_mode & 07777) : 0644;
    if (failure == 0 && ::fchmod(fd, mode) != 0)
        failure = errno;
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && regular_file::stamp(path) != before)
        *changedMeanwhile = true; // someone else wrote meanwhile
    else if (failure == 0 && ::rename(temporary.constData(), encoded(target).constData()) != 0)
        failure = errno;
    if (failure != 0 || *changedMeanwhile)
        ::unlink(temporary.constData());
    return failure;
}

} // namespace

void setWriteErrorForTesting(int errorNumber) { g_writeError.store(errorNumber); }

bool writeDefaults(const QVector<QPair<QString, QString>> &typesAndDesktopIds, QString *error)
{
    const QString folder = configHome();
    const QString path = folder + QStringLiteral("/mimeapps.list");
    const auto fail = [error](const QString &where, int failure) {
        if (error)
            *error = failureText(where, failure);
        return false;
    };
    if (const int failure = makeFolders(folder))
        return fail(folder, failure);
    if (const int failure = kindFailure(path))
        return fail(path, failure);
    // Other copies of this program wait for each other here; a writer that does not take the lock is
    // detected below by the file having changed under us, and the edit is made again on the new content.
    // Writers of this process queue on a mutex (the lock file's polling is meant for other processes).
    static QMutex writers;
    const QMutexLocker queued(&writers);
    QLockFile lock(path + QStringLiteral(".orvex-lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(30000)) {
        const int failure = lock.error() == QLockFile::LockFailedError ? 0 : folderFailure(folder);
        return fail(path, failure != 0 ? failure : LockHeld);
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        QByteArray content;
        regular_file::Stamp before;
        const bool exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        if (exists && !regular_file::read(path, MaximumKeyFileBytes, &content, &before)) {
            int failure = kindFailure(path);
            if (failure == 0) {
                const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
                failure = fd < 0 ? errno : EIO;
                if (fd >= 0)
                    ::close(fd);
            }
            return fail(path, failure);
        }
        const QByteArray updated = withDefaults(content, typesAndDesktopIds);
        if (exists && updated == content)
            return true;
        bool changedMeanwhile = false;
        if (const int failure = saveAtomically(path, updated, before, &changedMeanwhile))
            return fail(path, failure);
        if (!changedMeanwhile)
            return true;
        // Edit the other writer's version.
    }
    return fail(path, KeptChanging);
}

} // namespace xdg
