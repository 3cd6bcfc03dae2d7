/*
 * Fills the error card shown on the canvas when a picture could not be decoded.
 * updateImageLoadFailureText hands the path and the stored failure to imageLoadFailureReason,
 * which looks at the file on disk first and at the decoder's verdict afterwards. The first reason
 * that fits is returned, so the order of the checks decides the message.
 */
#include "mainwindow/mainwindow.h"

#include "mainwindow/imageloaddiagnosis.h"
#include "media/jpegdecode.h"
#include "viewer/imagepreviewlabel.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The diagnosis reads no more than the signatures need.
constexpr qint64 kSignatureBytes = 512;

// A function-local static, so one probe serves the whole process; while it is empty, only open()
// decides whether the file is readable.
std::function<bool(const QString &)> &readableProbe()
{
    static std::function<bool(const QString &)> probe;
    return probe;
}

} // namespace

void MainWindow::setFileReadableProbeForTest(std::function<bool(const QString &path)> probe)
{
    readableProbe() = std::move(probe);
}

// The error card of a failed decode: the file's name and why it is not shown.
void MainWindow::updateImageLoadFailureText()
{
    if (!m_imageLoadFailure || isVideoMode())
        return;
    const QString title = uiText(QStringLiteral("cannotOpen")).arg(QFileInfo(m_currentPath).fileName());
    const QString detail = imageLoadFailureReason(m_currentPath, *m_imageLoadFailure);
    if (ImagePreviewLabel *label = canvas())
        label->setLoadError(title, detail, QString());
}

// Worked out again from the file as it is now: it may have gone or changed since the decode failed.
QString MainWindow::imageLoadFailureReason(const QString &path, const LoadedImage &failure) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return tr("The file no longer exists. It may have been moved or deleted.");
    if (info.size() == 0)
        return tr("The file is empty (0 bytes).");

    QFile file(path);
    // The probe can only add a refusal: when it answers true, the open below must still succeed.
    const bool readable = readableProbe() ? readableProbe()(path) : true;
    if (!readable || !file.open(QIODevice::ReadOnly))
        return tr("The file cannot be read. Check its permissions or whether another app is using it.");
    const ImageSignature signature = detectImageSignature(file.read(kSignatureBytes));
    const QString suffix = info.suffix().toLower();

    // A misleading extension is reported ahead of the decoder's verdict. For photo.JPG the suffix
    // compared is "jpg"; if the detected signature does not list it, the message names both ".jpg"
    // and the detected format.
    if (signature.formatName && !signature.extensions.contains(suffix)) {
        const QString claimed = suffix.isEmpty() ? tr("no extension") : QStringLiteral(".") + suffix;
        return tr("The extension is %1, but the content is actually %2.")
            .arg(claimed, QString::fromLatin1(signature.formatName));
    }
    if (failure.error.contains(QLatin1String("too large"), Qt::CaseInsensitive))
        return tr("The image is too large to decode.");
    // Has to stand before the switch, whose Unsupported case would otherwise return the general
    // message.
    if (failure.failureKind == LoadedImage::Unsupported && failure.error == jpeg_decode::precisionError(12))
        return tr("This JPEG uses 12-bit precision, which is not supported.");
    switch (failure.failureKind) {
    case LoadedImage::Damaged:
        return tr("The file may be damaged or incomplete.");
    case LoadedImage::Unsupported:
        return tr("This image uses a format or feature that is not supported.");
    case LoadedImage::DecoderUnavailable:
        return tr("The decoder for this image format is unavailable.");
    default:
        break;
    }
    // Reached only for failure kinds the switch does not name: recognized content under a fitting
    // extension is taken as damaged.
    if (signature.formatName)
        return tr("The file may be damaged or incomplete.");
    return tr("The content is not a recognized image. The file may not be an image, or it is damaged.");
}
