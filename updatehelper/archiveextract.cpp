#include "updatehelper/archiveaudit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace macupdate {

namespace {

struct ReadFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive *a) const { archive_write_free(a); }
};

// Copies an entry's data; false unless exactly the declared size came out. A header whose size lies would
// otherwise have the writer extend the file to the declared size (a sparse file of gigabytes) or keep a short one.
bool copyData(archive *reader, archive *writer, la_int64_t declared)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t end = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return end == declared;
        if (status != ARCHIVE_OK)
            return false;
        end = qMax<la_int64_t>(end, offset + la_int64_t(size));
        if (end > declared || archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return false;
    }
}

} // namespace

bool extractZip(const QString &archivePath, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // libarchive's symlink guard also inspects the folder's own path, so it is given without any link in it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;

    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    std::unique_ptr<archive, WriteFree> writer(archive_write_disk_new());
    if (!reader || !writer || archive_read_support_format_zip(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_all(reader.get()) != ARCHIVE_OK)
        return false;
    // Names are joined to the absolute folder below, so libarchive's own absolute-name flag would refuse every
    // entry; absolute names are refused here before the join instead.
    const int flags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS
        | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
    if (archive_write_disk_set_options(writer.get(), flags) != ARCHIVE_OK)
        return false;
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 65536) != ARCHIVE_OK)
        return false;

    const QByteArray prefix = QFile::encodeName(root) + '/';
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char *name = archive_entry_pathname(entry);
        if (!name || !*name || name[0] == '/')
            return false;
        if (QByteArray(name).startsWith("__MACOSX/")) {
            archive_read_data_skip(reader.get());
            continue;
        }
        archive_entry_set_pathname(entry, (prefix + name).constData());
        // Only the permission bits travel (no owner, no setuid, setgid or sticky bit), and never write access
        // for group or others: an archive's 0777 or 0666 must not leave the application writable by anyone.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        const bool regular = archive_entry_filetype(entry) == AE_IFREG;
        const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        if (regular && declared < 0)
            return false;
        // The writer would extend the file to a declared size on its own; the size is checked here instead.
        if (regular)
            archive_entry_unset_size(entry);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return false;
        if (regular && !copyData(reader.get(), writer.get(), declared))
            return false;
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return false;
    }
    // Folder permissions and times are applied when the writer closes.
    return status == ARCHIVE_EOF && archive_write_close(writer.get()) == ARCHIVE_OK;
}

} // namespace macupdate
