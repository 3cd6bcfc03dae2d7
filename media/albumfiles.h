#pragma once

#include "media/cancelflag.h"

#include <QCollator>
#include <QHash>
#include <QStringList>

// Turning a folder's raw file list into the media list the viewer shows.
namespace album_files {
// A stamp that changes whenever the file (or, for photos that can have a same-name video, that video
// or the folder) changes; the key of every cache of decoded media.
QString mediaFileVersion(const QString &path);
// Whether two stamps of one file describe the same file and the same same-name videos beside it, whatever
// else changed in its folder: a photo's stamp carries its folder's modification time, which any file
// written into the folder moves while the photo itself stays as it was.
bool sameFileAndVideos(const QString &before, const QString &after);
// Whether two stamps of one file describe the same same-name videos beside it, whatever happened to the file
// itself and its folder (the file's own content is told otherwise).
bool sameVideosBeside(const QString &before, const QString &after);
// The list without the videos that a photo of the same list claims as its motion video; the input list
// unchanged when cancelled.
QStringList withoutPairedVideos(const QStringList &paths, const CancelFlag &cancel);
// Natural, case-insensitive order by file name; equal names fall back to the full paths.
void sortMediaFiles(QStringList &paths, QCollator collator);

// One listing of a folder's media: its readable regular files (symbolic links to them included, hidden
// entries not) with an image or video suffix, as absolute paths in display order, and, when asked for, the
// mediaFileVersion of each. The folder is read once and each media entry examined once, so a folder of ten
// thousand files lists in a fraction of the time per-file queries take.
struct FolderListing {
    QStringList files;
    QHash<QString, QString> versions;
    int error = 0; // errno of opening the folder; 0 when it was listed
};
// A cancelled listing is the empty record.
FolderListing listMediaFolder(const QString &folder, bool withVersions, const CancelFlag &cancel);
} // namespace album_files
