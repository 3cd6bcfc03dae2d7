#pragma once

#include <QString>

#include <functional>

class QImage;
class QIODevice;

// Saving a translated image beside the file it was made from: the suggested name, the test that keeps
// the shown file from being written over, and the write itself.
namespace translated_image {

// The shown file's folder, "/", its complete base name and "-translated.png".
QString suggestedPath(const QString &shownPath);

// The path the translated image is written to, which holds PNG data: the answer when its file name ends in
// ".png" (any case); the answer with ".png" added when its file name has no suffix (a file without one is
// not listed in its folder); empty when it has another suffix, which would name the data wrongly.
QString pngPath(const QString &answer);

// True when the answer names the shown file: the same absolute path, or an existing file whose canonical
// path or whose device and inode are the shown file's (a symbolic or a hard link to it).
bool namesShownFile(const QString &answer, const QString &shownPath);

// Writes the image's bytes into an open device; the PNG writer unless replaced.
using Encoder = std::function<bool(QIODevice *device, const QImage &image)>;
bool encodePng(QIODevice *device, const QImage &image);

// Writes PNG data to path through a temporary file that replaces the target only
// once it is complete, so a failed write leaves an existing file as it was. Runs on any thread.
bool writePng(const QString &path, const QImage &image, const Encoder &encoder = encodePng);

} // namespace translated_image
