#pragma once

#include "media/cancelflag.h"

#include <QCollator>
#include <QStringList>

// Turning a folder's raw file list into the media list the viewer shows.
namespace album_files {
// A stamp that changes whenever the file (or, for photos that can have a same-name video, that video
// or the folder) changes; the key of every cache of decoded media.
QString mediaFileVersion(const QString &path);
// The list without the videos that a photo of the same list claims as its motion video; the input list
// unchanged when cancelled.
QStringList withoutPairedVideos(const QStringList &paths, const CancelFlag &cancel);
// Natural, case-insensitive order by file name; equal names fall back to the full paths.
void sortMediaFiles(QStringList &paths, QCollator collator);
} // namespace album_files
