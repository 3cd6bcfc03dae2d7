/*
 * Turns an export request into one background job and reports its end. exportFrame and exportVideo
 * ask for a target, pack their input into a job and hand it to start, which runs it on the pool
 * and shows the progress dialog. The job's error text comes back through a future watcher, whose
 * handler on the GUI thread clears the busy state and sends the closing line. A cancel flag,
 * shared by controller, dialog and job, is the way to stop a running export.
 */
#include "app/mediaexportcontroller.h"

#include "app/viewertheme.h"
#include "media/mediaexport.h"
#include "media/motionphoto.h"
#include "media/motionvideoextraction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

MediaExportController::MediaExportController(QWidget *parentWidget)
    : QObject(parentWidget)
    , m_parentWidget(parentWidget)
{
}

MediaExportController::~MediaExportController()
{
    // The watcher dies with the controller, so the completion handler never runs; the job stops at its next
    // check and commits nothing.
    ::cancel(m_cancel);
}

void MediaExportController::exportFrame(const QImage &frame, const QString &mediaPath, const QString &secondSourcePath)
{
    // A request made while a job runs, or without a picture, ends silently: no dialog and no
    // completed signal.
    if (m_busy || frame.isNull())
        return;
    const QFileInfo media(mediaPath);
    // Only the last extension is dropped: "trip.day1.mkv" suggests "trip.day1-frame.png" in the
    // same folder.
    const QString defaultPath = media.dir().filePath(media.completeBaseName() + QStringLiteral("-frame.png"));
    const QString target = askExportPath(m_parentWidget, tr("Export current frame"), defaultPath,
                                         QStringLiteral("png"), QStringLiteral("PNG (*.png)"));
    if (target.isEmpty())
        return;
    // Each job gets its own flag, so a late cancel of an earlier export cannot stop this one.
    const CancelFlag flag = makeCancelFlag();
    const QStringList sources{mediaPath, secondSourcePath};
    // The job captures copies, because it runs on a pool thread after this method has returned.
    start(target, [frame, target, sources, flag](QString *error) {
        return exportMediaFrame(frame, target, sources, flag, error);
    }, flag);
}

void MediaExportController::exportVideo(const QString &photoPath, const MotionPhotoInfo &motion)
{
    if (m_busy || !motion.hasMotionVideo())
        return;
    const QString suffix = motionPhotoVideoSuffix(motion);
    const QFileInfo photo(photoPath);
    const QString defaultPath = photo.dir().filePath(photo.completeBaseName() + QStringLiteral("-live.") + suffix);
    const QString target = askExportPath(m_parentWidget, tr("Export original video"), defaultPath, suffix,
                                         tr("Video (%1)").arg(QStringLiteral("*.") + suffix));
    if (target.isEmpty())
        return;
    // The save dialog adds the suffix only to a name that has none, so a typed "clip.avi" arrives
    // here unchanged when "mov" is needed and is refused. Case does not matter: "clip.MOV" passes.
    if (QFileInfo(target).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        emit completed(tr("Keep the original video extension"));
        return;
    }
    const CancelFlag flag = makeCancelFlag();
    start(target, [photoPath, motion, target, flag](QString *error) {
        return extractMotionPhotoVideo(photoPath, motion, target, flag, error);
    }, flag);
}

void MediaExportController::cancel()
{
    ::cancel(m_cancel);
}

void MediaExportController::start(const QString &outputPath, const Job &job, const CancelFlag &flag)
{
    // Set before the signal, so that a slot asking isBusy() already gets true.
    m_busy = true;
    emit busyChanged(true);
    m_cancel = flag;

    auto *dialog = new MediaExportProgressDialog(m_parentWidget);
    connect(dialog, &QDialog::rejected, this, [flag] { ::cancel(flag); });

    auto *watcher = new QFutureWatcher<QString>(this);
    // Should the controller go first, its dialog goes with the watcher.
    connect(watcher, &QObject::destroyed, dialog, &QObject::deleteLater);
    // The controller is the context object, so this runs in its thread and the members need no
    // lock.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, dialog, outputPath, flag] {
        const QString error = watcher->result();
        watcher->deleteLater();
        dialog->hide();
        dialog->deleteLater();
        // The state is cleared before the signal, so a slot may start the next export right away.
        m_busy = false;
        m_cancel.reset();
        emit busyChanged(false);
        // The captured flag is asked, since m_cancel is already reset. It comes before the error
        // test, so the text a stopped job returns is not shown as a failure.
        if (isCancelled(flag))
            return;
        if (error.isEmpty())
            emit completed(tr("Exported: ") + QFileInfo(outputPath).fileName());
        else
            emit completed(tr("Export failed: ") + error);
    });

    if (!m_pool)
        m_pool = mediaExportPool();
    // The future is set after the handlers are connected, so a job that ends at once is still
    // noticed. An empty string means success, which is why a failure without a reason gets a
    // general text.
    watcher->setFuture(QtConcurrent::run(m_pool, [job] {
        QString error;
        if (!job(&error) && error.isEmpty())
            error = QStringLiteral("Cannot write the output file");
        return error;
    }));
    dialog->show();
}

MediaExportProgressDialog::MediaExportProgressDialog(QWidget *parent)
    : MessageDialog(parent, MediaExportController::tr("Export"), MediaExportController::tr("Exporting…"))
{
    setObjectName(QStringLiteral("mediaExportProgress"));
    // Undoes the modal setting of the base class, so the main window stays usable during the
    // export.
    setModal(false);
    setWindowModality(Qt::NonModal);
    setWindowTitle(MediaExportController::tr("Export"));

    auto *bar = new QProgressBar(this);
    // An empty range makes the bar a moving busy indicator; the job reports no progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    viewer_theme::applyStyle(bar, QStringLiteral("QProgressBar { background: #1c1c1c; border: 0; border-radius: 3px; }"
                                                 "QProgressBar::chunk { background: %1; border-radius: 3px; }")
                                      .arg(viewer_theme::accentStorage().name()));
    contentLayout()->addWidget(bar);

    // Result 0 is QDialog::Rejected, so a click emits rejected, which start connects to the cancel
    // flag.
    QPushButton *cancelButton = addAction(MediaExportController::tr("Cancel"), QStringLiteral("mediaExportCancel"), 0, false);
    cancelButton->setDefault(true);
}

QString askExportPath(QWidget *parent, const QString &title, const QString &defaultPath, const QString &defaultSuffix,
                      const QString &filter)
{
    const QFileInfo info(defaultPath);
    QFileDialog dialog(parent, title, info.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(info.fileName());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
