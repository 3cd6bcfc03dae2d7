#pragma once

#include "app/regularfile.h"

#include <QByteArray>
#include <QString>

// One version of a document: the very bytes a picture was decoded from. A version is its content, not its
// stamp: a rename, a chmod, a new hard link, a touch or a sync client delivering the same bytes again through a
// rename all move the stamp and leave the version. The stamp only answers the common case (nothing happened
// to the file) without reading it.
namespace document_version {

// The largest file whose bytes are kept with its picture. Photos are far below it; a larger file keeps only
// its stamp, and whatever needs its bytes reads them again while the file is unchanged.
constexpr qint64 kMaxKeptBytes = qint64(64) << 20;

struct Version
{
    // The file as it was when its bytes were read (documentStamp: a link's own identity included).
    regular_file::Stamp stamp;
    // Its bytes; empty when they were not kept (too large, unreadable, or changed while being read).
    QByteArray content;
    // The file the path named when it was read (a link's target), absolute and free of links.
    QString file;

    bool isKnown() const { return stamp.size >= 0; }
    bool hasContent() const { return stamp.size >= 0 && content.size() == stamp.size; }
};

// The file's bytes with the stamp of what was read: content kept up to maxBytes, or only the stamp beyond.
// A file that changed while it was read gives an unknown version. Any thread; reads the file.
Version read(const QString &path, qint64 maxBytes = kMaxKeptBytes);

// Whether the file is still the version read, by its stamp alone: for bracketing a decode that read the
// file itself, so that its picture belongs to the version read before it. Any thread; stat only.
bool unchanged(const QString &path, const Version &version);

// Whether the file at path holds the version's bytes now. The same stamp answers at once; another stamp is
// compared by content (the file is read), and when the bytes are the same the version takes the new stamp.
// A version without bytes holds only while its stamp does. Any thread; may read the file.
bool holds(const QString &path, Version *version);

// The same, for a caller on the GUI thread: a file that has to be read is read on a worker while the events
// of the program (but the user's input) go on.
bool holdsWaiting(const QString &path, Version *version);

// The version of a file the program itself wrote: the bytes written and the stamp of the file they went into.
Version written(const QByteArray &content, const regular_file::Stamp &stamp, const QString &file);

} // namespace document_version
