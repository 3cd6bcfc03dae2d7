#include "updatehelper/archiveaudit.h"

#include "updatehelper/linkchains.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace macupdate {

namespace {

constexpr int kMaximumNameLength = 4096;
constexpr qint64 kMaximumEntries = 200000;
constexpr qint64 kMaximumTotalSize = 17179869184LL; // 16 GiB
// Deflate cannot expand more than 1,032 times (a 258-byte match in two bits at best); an archive that declares
// more content than that factor of its own size holds sizes that lie, such as a ZIP64 entry that would unpack
// into a sparse file of gigabytes from a few bytes.
constexpr qint64 kMaximumExpansion = 1032;
constexpr qint64 kExpansionAllowance = 1 << 20;
const QString kBundle = QStringLiteral("Orvex.app");
const QString kBundleFolder = QStringLiteral("Orvex.app/");
const QString kMetadataFolder = QStringLiteral("__MACOSX/");

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};

// A name as libarchive hands it over, when it is valid UTF-8.
bool utf8Text(const char *bytes, QString *text)
{
    if (!bytes)
        return false;
    const QByteArray raw(bytes);
    *text = QString::fromUtf8(raw);
    return text->toUtf8() == raw;
}

// A link target resolved as text against the folder that holds the link (names as stored) must stay inside
// the bundle folder.
bool targetInsideBundle(const QString &name, const QString &target)
{
    QStringList resolved = paths::components(paths::parent(name));
    for (const QString &component : paths::components(target)) {
        if (component == QLatin1String(".."))  {
            if (resolved.size() <= 1)
                return false;
            resolved.removeLast();
        } else if (!component.isEmpty() && component != QLatin1String(".")) {
            resolved << component;
        }
    }
    return !resolved.isEmpty() && resolved.first() == kBundle;
}

// The key set holds a 128-bit digest of each key: equal keys always give equal digests, so no duplicate is
// missed, and 200,000 names stay a few megabytes. The distinct ancestors of all keys are kept as text, since
// nothing may lie beneath a link.
struct KeyDigest {
    quint64 high = 0;
    quint64 low = 0;
    bool operator<(const KeyDigest &other) const { return high != other.high ? high < other.high : low < other.low; }
    bool operator==(const KeyDigest &other) const { return high == other.high && low == other.low; }
};

struct AuditState {
    std::vector<KeyDigest> keys;
    QSet<QString> ancestors;
    QHash<QString, QString> links;
    qint64 entries = 0;
    qint64 totalSize = 0;
};

KeyDigest digestOf(const QString &key)
{
    const QByteArray bytes = key.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    KeyDigest result;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) == 1 && length >= 16) {
        memcpy(&result.high, digest, 8);
        memcpy(&result.low, digest + 8, 8);
    }
    return result;
}

// True when a component of the name, split at "/", is "." or "..".
bool hasDotComponent(const QString &name)
{
    int start = 0;
    while (start <= name.size()) {
        int end = name.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = name.size();
        const int length = end - start;
        if ((length == 1 || length == 2) && name.at(start) == QLatin1Char('.')
            && (length == 1 || name.at(start + 1) == QLatin1Char('.')))
            return true;
        start = end + 1;
    }
    return false;
}

void addAncestors(const QString &key, QSet<QString> *ancestors)
{
    for (QString ancestor = paths::parent(key); !ancestor.isEmpty() && !ancestors->contains(ancestor);
         ancestor = paths::parent(ancestor)) {
        ancestors->insert(ancestor);
        if (ancestor == QLatin1String("/"))
            break;
    }
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Steps through one entry header; false rejects the archive, with the reason in *reason.
bool acceptEntry(archive *reader, archive_entry *entry, AuditState *state, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        *reason = why;
        return false;
    };
    QString name;
    if (!utf8Text(archive_entry_pathname_utf8(entry), &name) || name.size() > kMaximumNameLength)
        return refuse(QStringLiteral("an entry's name is not UTF-8 text of at most 4,096 characters"));
    if (name.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("the entry %1 is an absolute path").arg(quoted(name)));
    if (name.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("the entry %1 has a backslash in its name").arg(quoted(name)));
    if (hasDotComponent(name))
        return refuse(QStringLiteral("the entry %1 has a \".\" or \"..\" component and could be unpacked outside "
                                     "Orvex.app").arg(quoted(name)));
    const bool metadata = name.startsWith(kMetadataFolder);
    if (!metadata && name != kBundleFolder && !name.startsWith(kBundleFolder))
        return refuse(QStringLiteral("the archive holds %1 beside Orvex.app").arg(quoted(name)));
    const QString key = entryKey(name);
    // A folder "X/" and a file or link "X" unpack to the same path: they collide like equal names.
    state->keys.push_back(digestOf(key.endsWith(QLatin1String("//")) ? key.chopped(2) : key));
    addAncestors(key, &state->ancestors);
    if (state->entries >= kMaximumEntries)
        return refuse(QStringLiteral("the archive has more than 200,000 entries"));
    const qint64 size = archive_entry_size(entry);
    if (size < 0)
        return refuse(QStringLiteral("the entry %1 declares no size").arg(quoted(name)));
    state->totalSize += size;
    if (state->totalSize > kMaximumTotalSize)
        return refuse(QStringLiteral("the archive declares more than 16 GiB of content"));
    if (archive_entry_hardlink(entry))
        return refuse(QStringLiteral("the entry %1 is a hard link").arg(quoted(name)));

    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFDIR || type == AE_IFREG) {
        archive_read_data_skip(reader);
        ++state->entries;
        return true;
    }
    if (type != AE_IFLNK)
        return refuse(QStringLiteral("the entry %1 is neither a folder, a file nor a link").arg(quoted(name)));
    QString target;
    // An empty target cannot be created on disk: unpacking would fail after the audit passed.
    if (!utf8Text(archive_entry_symlink_utf8(entry), &target) || target.isEmpty())
        return refuse(QStringLiteral("the link %1 has no target").arg(quoted(name)));
    if (metadata)
        return refuse(QStringLiteral("the link %1 lies in __MACOSX").arg(quoted(name)));
    if (target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('~')) || target.contains(QLatin1Char('\\'))
        || !targetInsideBundle(name, target))
        return refuse(QStringLiteral("the link %1 points outside Orvex.app (to %2)").arg(quoted(name), quoted(target)));
    state->links.insert(key, target);
    archive_read_data_skip(reader);
    ++state->entries;
    return true;
}

bool keysDistinct(std::vector<KeyDigest> *keys)
{
    std::sort(keys->begin(), keys->end());
    return std::adjacent_find(keys->begin(), keys->end()) == keys->end();
}

bool nothingBeneathALink(const AuditState &state)
{
    for (auto link = state.links.cbegin(); link != state.links.cend(); ++link) {
        if (state.ancestors.contains(link.key()))
            return false;
    }
    return true;
}

} // namespace

QString entryKey(const QString &path)
{
    // paths::join(paths::components(path)) in one pass: repeated separators collapse, a leading or trailing
    // "/" stays a component of its own.
    QString key;
    key.reserve(path.size() + 2);
    if (path.startsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    bool ascii = true;
    bool segments = false;
    int start = 0;
    while (start < path.size()) {
        int end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        if (end > start) {
            if (!key.isEmpty())
                key += QLatin1Char('/');
            const QStringRef segment = path.midRef(start, end - start);
            for (const QChar c : segment)
                ascii = ascii && c.unicode() < 0x80;
            key += segment;
            segments = true;
        }
        start = end + 1;
    }
    if (segments && path.size() > 1 && path.endsWith(QLatin1Char('/')))
        key += QStringLiteral("//");
    // ASCII text is its own composition.
    if (!ascii)
        key = key.normalized(QString::NormalizationForm_C);
    return key.toLower();
}

bool auditZip(const QString &zipPath, QString *reason)
{
    QString why;
    const auto refuse = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    // What the reader says of an archive it cannot walk: cut short, or not a ZIP archive at all.
    const auto damaged = [&refuse](archive *reader) {
        const char *detail = reader ? archive_error_string(reader) : nullptr;
        return refuse(detail ? QStringLiteral("the archive is damaged or incomplete (%1)").arg(QString::fromUtf8(detail))
                             : QStringLiteral("the archive is damaged or incomplete"));
    };
    AuditState state;
    {
        std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
        if (!reader || archive_read_support_format_zip(reader.get()) != ARCHIVE_OK
            || archive_read_support_filter_all(reader.get()) != ARCHIVE_OK)
            return refuse(QStringLiteral("the archive reader cannot be set up"));
        if (archive_read_open_filename(reader.get(), QFile::encodeName(zipPath).constData(), 65536) != ARCHIVE_OK)
            return damaged(reader.get());
        archive_entry *entry = nullptr;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
            if (!acceptEntry(reader.get(), entry, &state, &why))
                return refuse(why);
        }
        if (status != ARCHIVE_EOF)
            return damaged(reader.get());
        if (state.entries == 0)
            return refuse(QStringLiteral("the archive is empty"));
    }
    const qint64 archiveSize = QFileInfo(zipPath).size();
    if (state.totalSize > archiveSize * kMaximumExpansion + kExpansionAllowance)
        return refuse(QStringLiteral("the archive declares more content than it could hold"));
    if (!keysDistinct(&state.keys))
        return refuse(QStringLiteral("two entries unpack to the same path"));
    if (!nothingBeneathALink(state))
        return refuse(QStringLiteral("an entry lies beneath a link"));
    if (!paths::linkChainsStayInside(state.links, QStringLiteral("orvex.app"), entryKey))
        return refuse(QStringLiteral("a chain of links leads outside Orvex.app, or is longer than 64 links"));
    return true;
}

} // namespace macupdate
