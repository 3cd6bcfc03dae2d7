#include "ocr/ocrcommandline.h"

#include "ocr/ocrtypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTextStream>

#include <sys/stat.h>

namespace {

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
        && ::stat(QFile::encodeName(outputPath).constData(), &output) == 0 && image.st_dev == output.st_dev
        && image.st_ino == output.st_ino;
}

// Writes the text through a save file, so a failed write never leaves a truncated file behind. A device or
// a pipe cannot be replaced that way (and must not be: it would turn into a plain file), so it is written
// directly.
bool writeText(const QString &outputPath, const QString &text)
{
    QByteArray data = text.toUtf8();
    if (!data.endsWith('\n'))
        data.append('\n');
    const QFileInfo info(outputPath);
    if (info.exists() && !info.isFile() && !info.isDir()) {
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
        err << "image not found: " << QDir::toNativeSeparators(imagePath) << "\n";
        return 2;
    }
    QImageReader reader(imageInfo.absoluteFilePath());
    // Photos are recognised the way they are shown, upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        err << "failed to load image: " << QDir::toNativeSeparators(imagePath) << "\n";
        return 2;
    }

    std::unique_ptr<OcrEngine> engine = OcrEngine::createByName(engineName);
    if (!engine) {
        err << "unknown engine: " << engineName << "\n";
        return 2;
    }
    const OcrResult result = engine->recognize(image, languageList);
    engine.reset();
    if (!result.success) {
        err << result.error << "\n";
        return 1;
    }

    if (outputPath.isEmpty()) {
        out << result.text << "\n";
        return 0;
    }
    if (isSameFile(imageInfo.absoluteFilePath(), outputPath)) {
        err << "failed to write output: " << QDir::toNativeSeparators(outputPath)
            << " (it is the input image)\n";
        return 2;
    }
    if (!writeText(outputPath, result.text)) {
        err << "failed to write output: " << QDir::toNativeSeparators(outputPath) << "\n";
        return 2;
    }
    return 0;
}
