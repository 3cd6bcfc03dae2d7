#include "ocr/ocrcommandline.h"

#include "media/imagedecode.h"
#include "media/pngchunks.h"
#include "ocr/ocrerrortext.h"
#include "ocr/ocrtypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest whole picture decoded for recognition (4 bytes a pixel), the same as for editing; a larger one
// is recognised from its reduction that fits this side.
constexpr qint64 kRecognitionByteBudget = 268435456;
constexpr int kRecognitionMaxDimension = 4096;

// The mode's own messages, in the interface language the caller installed, as the window's texts are.
QString translated(const char *text)
{
    return QCoreApplication::translate("OcrCommandLine", text);
}

// The PNG check's reasons are fixed English texts; the message gives them in the installed translation.
QString chunkReasonText(const QString &reason)
{
    static const char *const reasons[] = {
        QT_TRANSLATE_NOOP("OcrCommandLine", "PNG ancillary chunk runs past the end of the file"),
        QT_TRANSLATE_NOOP("OcrCommandLine", "PNG ancillary chunk is too large"),
        QT_TRANSLATE_NOOP("OcrCommandLine", "PNG has too many chunks"),
    };
    for (const char *known : reasons) {
        if (reason == QLatin1String(known))
            return translated(known);
    }
    return reason;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when outputPath names the file at imagePath: the same canonical path (symbolic links resolved) or
// the same file under another name (a hard link).
bool isSameFile(const QString &imagePath, const QString &outputPath)
{
    const QString imageCanonical = QFileInfo(imagePath).canonicalFilePath();
    const QString outputCanonical = QFileInfo(outputPath).canonicalFilePath();
    if (!outputCanonical.isEmpty() && outputCanonical == imageCanonical)
        return true;
    struct stat image {};
    struct stat output {};
    return ::stat(QFile::encodeName(imagePath).constData(), &image) == 0
        && ::stat(QFile::encodeName(outputPath).constData(), &output) == 0 && sameFile(image, output);
}

// How the text reaches the output path.
struct OutputTarget {
    enum Kind {
        SaveFile,   // a regular file or a new one: written through a save file and renamed into place
        InPlace,    // a device, a pipe, another process's descriptor: opened and written where it is
        Descriptor, // one of this process's own descriptors: written to that descriptor
    };
    Kind kind = SaveFile;
    int descriptor = -1;
};

// Decides how to write to outputPath. /dev/stdout, /dev/fd/N and /proc/.../fd/N are links that the file
// system follows to the file behind the descriptor: renaming a new file over that (as a save file does)
// would replace the file the shell opened, and opening it again would truncate what the shell appended
// to. A descriptor of this process is written to directly, as the shell's own redirection does, and so is
// standard output when the path names the same file.
OutputTarget outputTarget(const QString &outputPath)
{
    static const QRegularExpression descriptorFolder(QStringLiteral("^/proc/(\\d+)(?:/task/\\d+)?/fd$"));
    QString current = QFileInfo(outputPath).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        const QRegularExpressionMatch match = descriptorFolder.match(folder);
        bool isNumber = false;
        const int descriptor = info.fileName().toInt(&isNumber, 10);
        if (match.hasMatch() && isNumber && descriptor >= 0) {
            if (match.captured(1).toLongLong() != ::getpid())
                return {OutputTarget::InPlace, -1};
            return {OutputTarget::Descriptor, descriptor};
        }
        if (folder.isEmpty() || !info.isSymLink())
            break;
        const QByteArray link = QFile::encodeName(folder + QLatin1Char('/') + info.fileName());
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            break;
        target.truncate(int(length));
        current = QDir::cleanPath(QDir(folder).absoluteFilePath(QFile::decodeName(target)));
    }

    struct stat output {};
    if (::stat(QFile::encodeName(outputPath).constData(), &output) != 0)
        return {};
    struct stat standardOutput {};
    if (::fstat(STDOUT_FILENO, &standardOutput) == 0 && sameFile(output, standardOutput))
        return {OutputTarget::Descriptor, STDOUT_FILENO};
    if (!S_ISREG(output.st_mode) && !S_ISDIR(output.st_mode))
        return {OutputTarget::InPlace, -1};
    return {};
}

// Writes the text: through a save file, so a failed write never leaves a truncated file behind, unless the
// path names something that must stay what it is (outputTarget).
bool writeText(const QString &outputPath, const QString &text)
{
    QByteArray data = text.toUtf8();
    if (!data.endsWith('\n'))
        data.append('\n');
    const OutputTarget target = outputTarget(outputPath);
    if (target.kind == OutputTarget::Descriptor) {
        QFile descriptor;
        return ::fcntl(target.descriptor, F_GETFD) != -1
            && descriptor.open(target.descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            && descriptor.write(data) == data.size();
    }
    if (target.kind == OutputTarget::InPlace) {
        QFile special(outputPath);
        return special.open(QIODevice::WriteOnly) && special.write(data) == data.size() && special.flush();
    }
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QList<QCommandLineOption> ocrCommandLineOptions()
{
    return {
        QCommandLineOption(QStringLiteral("ocr"), QStringLiteral("Run OCR in CLI mode for the given image."),
                           QStringLiteral("image")),
        QCommandLineOption(QStringLiteral("engine"),
                           QStringLiteral("OCR engine for CLI mode: auto, onnx, onnx-zh, onnx-en, system."),
                           QStringLiteral("engine"), QStringLiteral("auto")),
        QCommandLineOption(QStringLiteral("lang"), QStringLiteral("Comma-separated languages for system OCR."),
                           QStringLiteral("languages"), QStringLiteral("zh-Hans,en-US")),
        QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                           QStringLiteral("Write OCR text to a UTF-8 .txt file."), QStringLiteral("file")),
    };
}

QStringList ocrLanguageList(const QString &languages)
{
    return languages.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int runOcrCommandLine(const QString &imagePath, const QString &engineName, const QString &languages,
                      const QString &outputPath)
{
    const QStringList languageList = ocrLanguageList(languages);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QTextStream err(stderr);
    err.setCodec("UTF-8");

    const QFileInfo imageInfo(imagePath);
    if (!imageInfo.isFile()) {
        err << translated(QT_TRANSLATE_NOOP("OcrCommandLine", "image not found: %1"))
                   .arg(QDir::toNativeSeparators(imagePath))
            << "\n";
        return 2;
    }
    QImageReader reader(imageInfo.absoluteFilePath());
    // A PNG that declares a huge ancillary chunk would make the reader allocate and clear that much memory
    // before it finds the bytes missing; it is refused as the viewer's decoders refuse it. The format needs
    // only the signature.
    if (reader.format() == "png") {
        const QString chunkError = pngChunkLengthError(imageInfo.absoluteFilePath());
        if (!chunkError.isEmpty()) {
            err << translated(QT_TRANSLATE_NOOP("OcrCommandLine", "failed to load image: %1 (%2)"))
                       .arg(QDir::toNativeSeparators(imagePath), chunkReasonText(chunkError))
                << "\n";
            return 2;
        }
    }
    // The image is decoded as the window decodes what it shows and recognises (HEIC, AVIF, LIVP and the
    // rest of what the program opens, upright), as a whole picture up to the editor's budget.
    const LoadedImage loaded = loadViewerImage(imageInfo.absoluteFilePath(), kRecognitionMaxDimension,
                                               kRecognitionByteBudget, false, CancelFlag());
    const QImage image = loaded.image;
    if (image.isNull()) {
        err << translated(QT_TRANSLATE_NOOP("OcrCommandLine", "failed to load image: %1"))
                   .arg(QDir::toNativeSeparators(imagePath))
            << "\n";
        return 2;
    }

    std::unique_ptr<OcrEngine> engine = OcrEngine::createByName(engineName);
    if (!engine) {
        err << translated(QT_TRANSLATE_NOOP("OcrCommandLine", "unknown engine: %1")).arg(engineName) << "\n";
        return 2;
    }
    const OcrResult result = engine->recognize(image, languageList);
    engine.reset();
    if (!result.success) {
        // Worded as the window words it, in the interface language the caller installed.
        err << ocr_error_text::forUser(result.error) << "\n";
        return 1;
    }

    if (outputPath.isEmpty()) {
        out << result.text << "\n";
        return 0;
    }
    if (isSameFile(imageInfo.absoluteFilePath(), outputPath)) {
        err << translated(QT_TRANSLATE_NOOP("OcrCommandLine", "failed to write output: %1 (it is the input image)"))
                   .arg(QDir::toNativeSeparators(outputPath))
            << "\n";
        return 2;
    }
    if (!writeText(outputPath, result.text)) {
        err << translated(QT_TRANSLATE_NOOP("OcrCommandLine", "failed to write output: %1"))
                   .arg(QDir::toNativeSeparators(outputPath))
            << "\n";
        return 2;
    }
    return 0;
}
