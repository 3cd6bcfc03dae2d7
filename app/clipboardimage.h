#pragma once

#include "media/cancelflag.h"

#include <QByteArray>
#include <QImage>

#include <functional>

class QMimeData;
class QObject;

// A picture on the clipboard as bytes coded before anybody asks for them, the one way the canvas, the window and
// the editor copy a picture.
//
// QClipboard::setImage hands Qt the pixels and leaves the coding to the moment a program asks for the data:
// Qt then codes on the GUI thread, and a clipboard manager asks at once on every copy, so a 24 MP photo held
// the window for seconds after each Ctrl+C. Here the PNG is coded on workers as soon as the copy is asked for,
// in strips side by side at a fast compression, and only then does the clipboard get mime data that holds the
// finished bytes. It offers no format that Qt would make when asked: without "application/x-qt-image" Qt's
// clipboard neither lists nor codes image/bmp and the like. Nothing in this program reads a picture back from
// the clipboard; a reader inside the process takes the PNG as any other program does.
namespace clipboard_image {

struct Picture
{
    // The whole picture, before `rotation`.
    QImage image;
    // Clockwise degrees (0, 90, 180 or 270) as the canvas shows the picture; turned on the worker, since a
    // quarter turn of a large photo takes a while too.
    int rotation = 0;
    // The bytes of the file the picture was decoded from, when the picture is that decode unedited; else
    // empty. They go on the clipboard beside the PNG as "image/jpeg" only when the picture is not turned and
    // `showsAsDecoded` holds for them, so that a program that prefers them pastes the very same picture.
    QByteArray fileBytes;
};

// Copies the picture. The bytes go on the clipboard on the GUI thread once they are coded, unless by then a
// later copy has started, the clipboard has changed (another copy here or in another program), the returned
// token has been set (a window that closes drops its copy) or `owner` is gone; `done(true)` runs right after.
// `done(false)` when the picture could not be coded, and the clipboard is left as it was. Nothing runs for a
// copy that was dropped. GUI thread.
CancelFlag copy(QObject *owner, Picture picture, std::function<void(bool copied)> done = {});

// The clipboard's contents for ready bytes: "image/png", and "image/jpeg" when `jpeg` is not empty.
QMimeData *readyMimeData(const QByteArray &png, const QByteArray &jpeg);

// The PNG of an image as QImage::save writes it for the display formats (8 bits a sample, RGB, or RGBA when
// the image has an alpha channel, not premultiplied; the colour space as an ICC profile; the resolution), but
// compressed at zlib's fastest level, in strips deflated side by side on the global pool when the image is
// large. Wider samples come down to 8 bits. Empty for a null image, when cancelled, or when memory runs out.
// Any thread; blocks until done.
QByteArray encodePng(const QImage &image, const CancelFlag &cancel = {});

// Whether a JPEG's bytes show as the picture this program shows for them in any program that pastes them: a
// JPEG of one or three components (a CMYK one is converted), without an ICC profile (the shown pixels would
// have been converted from it), without an Exif orientation that turns it, and with nothing after the picture
// (a motion photo's video, a second picture) and nothing missing. Any thread.
bool showsAsDecoded(const QByteArray &jpeg);

// Test seam: called at the start of every PNG coding, on the thread that codes. Set it while no copy runs;
// null removes it.
void setCodingHookForTesting(std::function<void()> hook);

} // namespace clipboard_image
