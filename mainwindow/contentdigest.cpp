/*
 * Hashes a file block by block with SHA-256 and gives out the sum only if the file's stamp is the
 * same before and after the read. Every early return hands back a digest without a sum, which
 * isKnown reports as unknown. The check against a known digest compares stamps, then sizes, and
 * reads the file only when neither settles it.
 */
#include "mainwindow/contentdigest.h"

#include <QCryptographicHash>
#include <QFile>

namespace content_digest {

Digest of(const QString &path, const CancelFlag &cancel, qint64 maxBytes)
{
    Digest digest;
    const regular_file::Stamp before = regular_file::documentStamp(path);
    if (before.size < 0 || before.size > maxBytes)
        return digest;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return digest;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (isCancelled(cancel))
            return digest;
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return digest;
        if (got == 0)
            break;
        hash.addData(block.constData(), int(got));
        total += got;
    }
    // A file written while it was read is no one version.
    if (total != before.size || regular_file::documentStamp(path) != before)
        return digest;
    digest.stamp = before;
    digest.sum = hash.result();
    return digest;
}

bool holds(const QString &path, Digest *digest, const CancelFlag &cancel)
{
    if (!digest || !digest->isKnown())
        return false;
    const regular_file::Stamp now = regular_file::documentStamp(path);
    if (now.size < 0)
        return false;
    if (now == digest->stamp)
        return true;
    if (now.size != digest->stamp.size)
        return false;
    // The size already matches, so it serves as the limit: a file that grows in between is
    // refused.
    const Digest onDisk = of(path, cancel, now.size);
    if (!onDisk.isKnown() || onDisk.sum != digest->sum)
        return false;
    *digest = onDisk;
    return true;
}

} // namespace content_digest
