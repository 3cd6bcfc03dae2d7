#pragma once

#include "app/messagedialog.h"
#include "media/cancelflag.h"
#include "media/mediarecords.h"

#include <QObject>
#include <QString>

#include <functional>

class QThreadPool;

// Saves the shown frame as a PNG file or a photo's motion video unchanged, one job at a time per window, on
// the process's one export pool. The user picks the target in a save dialog; a non-modal progress dialog
// with a Cancel button stays up while the job runs, and one line reports the result. One per main window.
class MediaExportController : public QObject
{
    Q_OBJECT

public:
    // The job: writes the file and answers true, or false with the reason in the error text.
    using Job = std::function<bool(QString *error)>;

    explicit MediaExportController(QWidget *parentWidget);
    ~MediaExportController() override;

    // mediaPath names the default target; neither it nor secondSourcePath may be chosen as the target.
    void exportFrame(const QImage &frame, const QString &mediaPath, const QString &secondSourcePath);
    // Exports the photo's motion video in the container it is stored in.
    void exportVideo(const QString &photoPath, const MotionPhotoInfo &motion);
    // Asks the running job to stop; it then ends without a message.
    void cancel();
    void start(const QString &outputPath, const Job &job, const CancelFlag &cancel);

    bool isBusy() const { return m_busy; }

signals:
    void busyChanged(bool busy);
    // One user-facing line about a finished or refused export; none for a cancelled one.
    void completed(const QString &message);

private:
    QWidget *m_parentWidget = nullptr;
    QThreadPool *m_pool = nullptr;
    CancelFlag m_cancel;
    bool m_busy = false;
};

// The small non-modal dialog shown while an export runs: "Export", "Exporting…", a busy bar and Cancel.
// Cancel, Escape and closing it all reject it.
class MediaExportProgressDialog : public MessageDialog
{
public:
    explicit MediaExportProgressDialog(QWidget *parent);
};

// A save dialog for an export target, opened in the default path's folder with its file name filled in.
// Returns the chosen path, or an empty string when the user cancelled.
QString askExportPath(QWidget *parent, const QString &title, const QString &defaultPath, const QString &defaultSuffix,
                      const QString &filter);
