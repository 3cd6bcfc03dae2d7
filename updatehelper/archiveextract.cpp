#include "updatehelper/archiveaudit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace macupdate {

namespace {

struct ReadFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive *a) const { archive_write_free(a); }
};

std::atomic<ExtractWriteFault> g_writeFault{nullptr};

// Where an unpacking failed: the system (a full disk, an I/O error; its errno) or the archive (0).
struct Failure {
    int *systemError;
    bool operator()(int error) const
    {
        if (systemError)
            *systemError = error;
        return false;
    }
    // The writer reports its refusals of an entry (a link or ".." the guards stop) with libarchive's own
    // codes, which are not above zero; what the disk refused comes with the system's errno.
    bool writer(archive *a) const { return (*this)(qMax(0, archive_errno(a))); }
    // Reading our own download fails for the system only with an I/O error; anything else is the content.
    bool reader(archive *a) const
    {
        const int error = archive_errno(a);
        return (*this)(error == EIO || error == ENOMEM ? error : 0);
    }
};

// Copies an entry's data; false unless exactly the declared size came out. A header whose size lies would
// otherwise have the writer extend the file to the declared size (a sparse file of gigabytes) or keep a short one.
bool copyData(archive *reader, archive *writer, la_int64_t declared, qint64 *written, const Failure &fail)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t end = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return end == declared || fail(0);
        if (status != ARCHIVE_OK)
            return fail.reader(reader);
        end = qMax<la_int64_t>(end, offset + la_int64_t(size));
        if (end > declared)
            return fail(0);
        if (const ExtractWriteFault fault = g_writeFault.load()) {
            if (const int error = fault(*written))
                return fail(error);
        }
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return fail.writer(writer);
        *written += qint64(size);
    }
}

} // namespace

void setExtractWriteFaultForTesting(ExtractWriteFault fault)
{
    g_writeFault.store(fault);
}

bool extractZip(const QString &archivePath, const QString &folder, int *systemError)
{
    const Failure fail{systemError};
    errno = 0;
    if (!QDir().mkpath(folder))
        return fail(errno > 0 ? errno : EIO);
    // libarchive's symlink guard also inspects the folder's own path, so it is given without any link in it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return fail(EIO);

    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    std::unique_ptr<archive, WriteFree> writer(archive_write_disk_new());
    if (!reader || !writer || archive_read_support_format_zip(reader.get()) != ARCHIVE_OK
        || archive_read_support_filter_all(reader.get()) != ARCHIVE_OK)
        return fail(ENOMEM);
    // Names are joined to the absolute folder below, so libarchive's own absolute-name flag would refuse every
    // entry; absolute names are refused here before the join instead.
    const int flags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS
        | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
    if (archive_write_disk_set_options(writer.get(), flags) != ARCHIVE_OK)
        return fail(ENOMEM);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 65536) != ARCHIVE_OK)
        return fail(qMax(EIO, archive_errno(reader.get())));

    const QByteArray prefix = QFile::encodeName(root) + '/';
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    qint64 written = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char *name = archive_entry_pathname(entry);
        if (!name || !*name || name[0] == '/')
            return fail(0);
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
            return fail(0);
        // The writer would extend the file to a declared size on its own; the size is checked here instead.
        if (regular)
            archive_entry_unset_size(entry);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return fail.writer(writer.get());
        if (regular && !copyData(reader.get(), writer.get(), declared, &written, fail))
            return false;
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return fail.writer(writer.get());
    }
    if (status != ARCHIVE_EOF)
        return fail.reader(reader.get());
    // Folder permissions and times are applied when the writer closes.
    return archive_write_close(writer.get()) == ARCHIVE_OK || fail.writer(writer.get());
}

} // namespace macupdate
