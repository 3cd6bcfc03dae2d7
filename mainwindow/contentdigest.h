#pragma once

#include "app/regularfile.h"
#include "media/cancelflag.h"

#include <QByteArray>
#include <QString>

// A file's content told by a digest of its bytes, for a shown file too large to keep its bytes (a video): a
// chmod, a desktop tag, a touch or a sync client delivering the same bytes through a rename move its stamp
// and leave its digest.
namespace content_digest {

// The largest file digested. A larger one is told only by its stamp.
constexpr qint64 kMaxDigestedBytes = qint64(1) << 30;

struct Digest
{
    // The file as it was when it was digested (documentStamp).
    regular_file::Stamp stamp;
    // The digest of its bytes; empty when none was made (too large, unreadable, changed while read, cancelled).
    QByteArray sum;

    bool isKnown() const { return stamp.size >= 0 && !sum.isEmpty(); }
};

// The digest of the file at path with the stamp of what was read. Worker threads only: reads the whole file.
Digest of(const QString &path, const CancelFlag &cancel, qint64 maxBytes = kMaxDigestedBytes);

// Whether the file at path holds the digested content now. The same stamp answers at once; another stamp of
// the same size is digested again (the file is read), and when the content is the same the digest takes the
// new stamp. Worker threads only.
bool holds(const QString &path, Digest *digest, const CancelFlag &cancel);

} // namespace content_digest
