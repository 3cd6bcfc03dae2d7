/*
 * Writes one decoded frame as a PNG through QSaveFile and hands out the shared single-thread pool
 * for export jobs. Cancellation, a null frame, a wrong suffix and a source path given as target
 * are refused before the output is opened.
 */
#include "media/mediaexport.h"

#include "media/motionphoto.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QThreadPool>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool exportMediaFrame(const QImage &frame, const QString &outputPath, const QStringList &sourcePaths,
                      const CancelFlag &cancel, QString *error)
{
    if (error)
        error->clear();
    if (isCancelled(cancel))
        return fail(error, QStringLiteral("Cancelled"));
    if (frame.isNull())
        return fail(error, QStringLiteral("No decoded frame available"));
    if (QFileInfo(outputPath).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        return fail(error, QStringLiteral("Use the PNG extension for a frame export"));
    // sameMediaFile also compares canonical paths, so a symbolic link that leads to a source is
    // refused too.
    for (const QString &source : sourcePaths) {
        if (sameMediaFile(source, outputPath))
            return fail(error, QStringLiteral("The original media cannot be overwritten"));
    }
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(frame))
        return fail(error, writer.errorString());
    // Returning before commit() makes QSaveFile discard its temporary file, so a target that
    // already exists keeps its content.
    if (isCancelled(cancel))
        return fail(error, QStringLiteral("Cancelled"));
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

QThreadPool *mediaExportPool()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    const QString name = QStringLiteral("viewerExportPool");
    // The lookup and the creation below share no lock; two threads could both miss and create a
    // pool each, hence the GUI thread rule.
    if (auto *pool = application->findChild<QThreadPool *>(name, Qt::FindDirectChildrenOnly))
        return pool;
    auto *pool = new QThreadPool(application);
    pool->setObjectName(name);
    pool->setMaxThreadCount(1);
    return pool;
}
