#pragma once

#include <QStringList>

// The program-wide suffix lists: which files the viewer treats as images and which as videos.
namespace supported_media {
const QStringList &imageTypes();
const QStringList &videoTypes();
bool isImageFile(const QString &path);
bool isVideoFile(const QString &path);
} // namespace supported_media
