/*
 * Turns an application folder into a map from relative path to kind, owner's executable bit and
 * content, then stores that map as JSON or compares it with a stored one. writeSeal and
 * sealMatches share the same walk, so a rule changed there can make bundles sealed earlier stop
 * matching. Sealing walks first, refuses links that lead outside and writes last; checking reads
 * the stored map first, walks the folder and asks for equality. The seal cannot list itself, so
 * the walk leaves it out and sealMatches looks at its folder separately.
 */
#include "updatehelper/bundleseal.h"

#include "updatehelper/filedigest.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/linkchains.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

const QString kSealFolder = QStringLiteral("Contents/_CodeSignature");
// A seal of this size already lists far more entries than any application folder holds.
constexpr qint64 kMaximumSealBytes = 64 << 20;
// The name the root takes inside link-chain resolution.
const QString kRoot = QStringLiteral("Orvex.app");

// Fields that do not apply to a kind keep their defaults, in walk as in readSeal, so that one
// comparison serves all three kinds.
struct SealEntry {
    QString kind;        // "folder", "file" or "link"
    bool executable = false;
    QByteArray sha256;   // files
    QString target;      // links

    bool operator==(const SealEntry &other) const
    {
        return kind == other.kind && executable == other.executable && sha256 == other.sha256
            && target == other.target;
    }
};

using SealEntries = QMap<QString, SealEntry>;

// Invalid bytes decode to U+FFFD and so do not encode back to themselves: the single byte FF comes
// back as EF BF BD. Without this test two different names could become one key.
bool validUtf8(const QByteArray &bytes, QString *text)
{
    *text = QString::fromUtf8(bytes);
    return text->toUtf8() == bytes;
}

bool describe(const QByteArray &fullPath, const struct stat &status, SealEntry *entry)
{
    if (S_ISDIR(status.st_mode)) {
        entry->kind = QStringLiteral("folder");
        return true;
    }
    if (S_ISLNK(status.st_mode)) {
        // One byte more than lstat reported, so a link that has grown since then fills the buffer
        // and is refused instead of being cut off. A size of 12 gives 13 bytes: a result of 12
        // passes, 13 fails.
        QByteArray target(int(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(fullPath.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return false;
        target.truncate(int(length));
        entry->kind = QStringLiteral("link");
        return validUtf8(target, &entry->target);
    }
    if (!S_ISREG(status.st_mode))
        return false;
    entry->kind = QStringLiteral("file");
    entry->executable = (status.st_mode & S_IXUSR) != 0;
    // The entry may have changed since lstat; O_NOFOLLOW makes open fail if a link now stands
    // here, so its target is not hashed in its place.
    const int fd = ::open(fullPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::optional<QByteArray> digest = sha256Hex(fd);
    ::close(fd);
    if (!digest)
        return false;
    entry->sha256 = *digest;
    return true;
}

// Lists every entry below folder (never following links), keyed by its path relative to the bundle.
bool walk(const QByteArray &root, const QString &relative, SealEntries *entries)
{
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative.toUtf8();
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    // The names are gathered and the folder closed before going deeper, so nesting does not hold
    // one descriptor per level.
    QList<QByteArray> names;
    while (const dirent *item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    for (const QByteArray &name : names) {
        QString text;
        if (!validUtf8(name, &text))
            return false;
        const QString path = relative.isEmpty() ? text : relative + QLatin1Char('/') + text;
        const QByteArray fullPath = folder + '/' + name;
        struct stat status;
        if (::lstat(fullPath.constData(), &status) != 0)
            return false;
        SealEntry entry;
        // Only a regular file is passed over here; a link or folder of this name is described and
        // listed like other entries.
        if (path == sealRelativePath() && S_ISREG(status.st_mode))
            continue;
        if (!describe(fullPath, status, &entry))
            return false;
        // The seal folder may not exist until writeSeal creates it, after the walk, so listing it
        // would make a fresh bundle differ from its own seal. Its other contents are still listed
        // by the recursion below.
        if (path != kSealFolder)
            entries->insert(path, entry);
        if (S_ISDIR(status.st_mode) && !walk(root, path, entries))
            return false;
    }
    return true;
}

// Empty, absolute and ~ targets are refused outright. The rest are resolved as chains with the
// bundle named Orvex.app, whatever it is called on disk: the link Contents/A is entered as
// Orvex.app/Contents/A.
bool linksStayInside(const SealEntries &entries)
{
    QHash<QString, QString> links;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it->kind != QLatin1String("link"))
            continue;
        if (it->target.isEmpty() || it->target.startsWith(QLatin1Char('/')) || it->target.startsWith(QLatin1Char('~')))
            return false;
        links.insert(kRoot + QLatin1Char('/') + it.key(), it->target);
    }
    return paths::linkChainsStayInside(links, kRoot, [](const QString &path) { return path; });
}

QJsonObject toJson(const QString &path, const SealEntry &entry)
{
    QJsonObject object{{QStringLiteral("path"), path}, {QStringLiteral("kind"), entry.kind}};
    if (entry.kind == QLatin1String("file")) {
        object.insert(QStringLiteral("executable"), entry.executable);
        object.insert(QStringLiteral("sha256"), QString::fromLatin1(entry.sha256));
    } else if (entry.kind == QLatin1String("link")) {
        object.insert(QStringLiteral("target"), entry.target);
    }
    return object;
}

std::optional<SealEntries> readSeal(const QString &bundlePath)
{
    const QByteArray path = QFile::encodeName(bundlePath + QLatin1Char('/') + sealRelativePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat status;
    // Type and size come from the open descriptor, so they describe the very file that is read.
    // Once file.open succeeds the QFile closes the descriptor; until then it must be closed by
    // hand.
    const bool opened = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaximumSealBytes
        && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!opened) {
        ::close(fd);
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue list = document.object().value(QStringLiteral("entries"));
    if (document.object().value(QStringLiteral("format")) != QJsonValue(1) || !list.isArray())
        return std::nullopt;
    SealEntries entries;
    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject object = value.toObject();
        SealEntry entry;
        // A list value that is not an object reads as an empty one, whose empty kind is refused by
        // the last branch.
        entry.kind = object.value(QStringLiteral("kind")).toString();
        if (entry.kind == QLatin1String("file")) {
            entry.executable = object.value(QStringLiteral("executable")).toBool();
            entry.sha256 = object.value(QStringLiteral("sha256")).toString().toLatin1();
        } else if (entry.kind == QLatin1String("link")) {
            entry.target = object.value(QStringLiteral("target")).toString();
        } else if (entry.kind != QLatin1String("folder")) {
            return std::nullopt;
        }
        const QString entryPath = object.value(QStringLiteral("path")).toString();
        // Inserting a path twice would silently replace the first entry, so a duplicate rejects
        // the whole seal.
        if (entryPath.isEmpty() || entries.contains(entryPath))
            return std::nullopt;
        entries.insert(entryPath, entry);
    }
    return entries;
}

} // namespace

QString sealRelativePath()
{
    return kSealFolder + QStringLiteral("/seal.json");
}

bool writeSeal(const QString &bundlePath, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    SealEntries entries;
    if (!walk(QFile::encodeName(bundlePath), QString(), &entries))
        return fail(QStringLiteral("cannot list every entry of %1 (unreadable, not UTF-8, or not a folder, file or link)")
                        .arg(bundlePath));
    if (!linksStayInside(entries))
        return fail(QStringLiteral("a symbolic link in %1 leads outside the bundle").arg(bundlePath));
    // The map iterates in key order, so the list does not depend on the order in which readdir
    // gave the names.
    QJsonArray list;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        list.append(toJson(it.key(), it.value()));
    if (!QDir().mkpath(bundlePath + QLatin1Char('/') + kSealFolder))
        return fail(QStringLiteral("cannot create %1").arg(kSealFolder));
    const QJsonObject seal{{QStringLiteral("format"), 1}, {QStringLiteral("entries"), list}};
    if (!writeJSON(bundlePath + QLatin1Char('/') + sealRelativePath(), seal))
        return fail(QStringLiteral("cannot write %1").arg(sealRelativePath()));
    return true;
}

bool sealMatches(const QString &bundlePath)
{
    const std::optional<SealEntries> sealed = readSeal(bundlePath);
    if (!sealed)
        return false;
    struct stat status;
    const QByteArray sealFolder = QFile::encodeName(bundlePath + QLatin1Char('/') + kSealFolder);
    // The walk does not list the seal folder, so the comparison would miss a link put in its
    // place; lstat looks at the link itself.
    if (::lstat(sealFolder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    SealEntries found;
    if (!walk(QFile::encodeName(bundlePath), QString(), &found))
        return false;
    // Equality alone is not enough: a seal can itself list a link that leads outside.
    return found == *sealed && linksStayInside(found);
}

} // namespace macupdate
