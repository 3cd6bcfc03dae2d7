/*
 * Drives still-frame and motion-video exports from the modal save dialog through to the written
 * file or the refusal message. Each test arms a polling timer before it calls an export method,
 * because that call returns only after the dialog has been answered; the timer notes what was
 * offered and types the reply. The outcome is then read from the busy and completed signals, the
 * files in a temporary folder and the visible progress dialogs. Tests that need a job to stay
 * pending first occupy the shared export pool, act, and then release it.
 */
#include "app/mediaexportcontroller.h"
#include "app/widgettesthelpers.h"
#include "media/mediaexport.h"
#include "media/motionphoto.h"
#include "support/motionfixtures.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

// What a save dialog offered, and how the test answered it.
struct SaveDialogVisit
{
    // Stays false when no dialog appeared; the other fields are then still empty and mean nothing.
    bool seen = false;
    QString title;
    QString folder;
    // The first path selected before the answer is typed, or empty when the dialog preselects
    // nothing.
    QString offeredPath;
    QString defaultSuffix;
    QStringList filters;
};

// Answers the next modal save dialog from the event loop: records what it offered, then chooses `answer`
// (an empty answer cancels). The path is typed as a user would; acceptance skips the file dialog's
// own overwrite question, which belongs to the platform dialog and not to the export.
// Returns the poller: delete it when no dialog is expected after all.
QTimer *answerSaveDialog(SaveDialogVisit *visit, const QString &answer)
{
    // The timer has no parent. It deletes itself after meeting a dialog, but keeps ticking while
    // none shows up.
    auto *poll = new QTimer;
    poll->setInterval(10);
    // The timer is also the context object, so the connection ends with it. The answer is copied,
    // but visit is a raw pointer and must outlive the poller.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, visit, answer] {
        // The dialog's nested event loop keeps firing this timer, which is how the poll gets in
        // while the export call is still blocked. Any other modal widget fails the cast and the
        // poll goes on.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so no later tick handles it twice. Deletion is
        // deferred because this lambda is running from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        visit->seen = true;
        visit->title = dialog->windowTitle();
        visit->folder = dialog->directory().absolutePath();
        // Read before the answer is typed, since typing changes the selection.
        const QStringList selected = dialog->selectedFiles();
        visit->offeredPath = selected.isEmpty() ? QString() : selected.first();
        visit->defaultSuffix = dialog->defaultSuffix();
        visit->filters = dialog->nameFilters();
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            // Typed into the name field, as a user would: selectFile leaves a focused field alone.
            auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The field exists in Qt's own dialog widget; without it the path goes through
            // selectFile.
            if (nameField)
                nameField->setText(answer);
            else
                dialog->selectFile(answer);
            // QFileDialog declares done() protected while QDialog has it public, so the call
            // compiles only through the base type.
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
        }
    });
    poll->start();
    return poll;
}

// One flat colour in RGB32 survives a PNG round trip exactly, so a reloaded export can be compared
// pixel for pixel.
QImage sampleFrame()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#3366cc")));
    return image;
}

// Holds the export pool's only thread until released, so that a test can act while a job waits.
class PoolBlocker
{
public:
    // Returns only once the blocking job is running: the constructor waits for the token that the
    // job hands over from the pool thread. Jobs started afterwards therefore queue behind it.
    PoolBlocker()
    {
        mediaExportPool()->start([this] {
            m_started.release();
            m_release.acquire();
        });
        m_started.acquire();
    }
    // Frees the pool thread even when a failed check leaves the test early; otherwise later export
    // jobs would never start.
    ~PoolBlocker() { release(); }
    void release()
    {
        // The flag lets a test release by hand before the destructor does it again: the job takes
        // a single token, so a second one is never given.
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
    }

private:
    // Both semaphores start with no tokens, so the first acquire on either waits for the other
    // thread.
    QSemaphore m_started;
    QSemaphore m_release;
    bool m_released = false;
};

// Searches the top-level widgets of the whole process, so dialogs of different controllers are
// counted together. A dialog that is hidden but not yet deleted does not count.
QList<MediaExportProgressDialog *> progressDialogs()
{
    QList<MediaExportProgressDialog *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The name stands in for a type check: the static cast is valid only while nothing but
        // progress dialogs carries it.
        if (widget->objectName() == QLatin1String("mediaExportProgress") && widget->isVisible())
            dialogs << static_cast<MediaExportProgressDialog *>(widget);
    }
    return dialogs;
}

} // namespace

// The settings directory lasts for the whole run, while the folder, the window and the two source
// files are rebuilt for each test function and data row, so no export can affect the next one.
class MediaExportControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The directory has to exist before its path is handed on.
        QVERIFY(m_settings.isValid());
        widget_test::isolateSettings(m_settings.path());
    }

    // Leaves exactly two files in the folder, a number that progressDialogAndCancel counts on. A
    // failed check here keeps the test function from running.
    void init()
    {
        m_folder.reset(new QTemporaryDir);
        m_window.reset(new QWidget);
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
        // The extra dot checks that just the last suffix is replaced: holiday.photo.png must lead
        // to holiday.photo-frame.png.
        m_source = QDir(m_folder->path()).filePath(QStringLiteral("holiday.photo.png"));
        m_second = QDir(m_folder->path()).filePath(QStringLiteral("holiday.photo.mov"));
        QVERIFY(QImage(16, 16, QImage::Format_RGB32).save(m_source));
        // Plain text is enough, as the tests only compare these bytes. QFile closes the file on
        // leaving this function, so the data is written out before the test body starts.
        QFile second(m_second);
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write("not really a movie");
    }

    void cleanup()
    {
        // Controllers are gone by now, being locals of the test functions or deleted there, so the
        // window outlives them.
        m_window.reset();
        m_folder.reset();
    }

    // Follows one accepted export from the offered name to the pixels on disk.
    void frameExportOffersDefaultTarget()
    {
        MediaExportController controller(m_window.data());
        QSignalSpy busy(&controller, &MediaExportController::busyChanged);
        QSignalSpy completed(&controller, &MediaExportController::completed);
        SaveDialogVisit visit;
        const QString target = QDir(m_folder->path()).filePath(QStringLiteral("holiday.photo-frame.png"));
        // Has to be armed first: exportFrame blocks in the dialog, and nothing after that call
        // could answer it.
        answerSaveDialog(&visit, target);
        controller.exportFrame(sampleFrame(), m_source, m_second);

        QVERIFY(visit.seen);
        QCOMPARE(visit.title, QStringLiteral("Export current frame"));
        QCOMPARE(visit.folder, QDir(m_folder->path()).absolutePath());
        QCOMPARE(visit.offeredPath, target);
        QCOMPARE(visit.defaultSuffix, QStringLiteral("png"));
        QCOMPARE(visit.filters, QStringList{QStringLiteral("PNG (*.png)")});

        // wait() succeeds only for a signal that arrives during the call. That works because the
        // result is delivered through the event loop, after exportFrame has returned.
        QVERIFY(completed.wait(10000));
        QCOMPARE(completed.takeFirst().at(0).toString(), QStringLiteral("Exported: holiday.photo-frame.png"));
        // Busy has already ended when the message is seen: one change to true, then one to false.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QVERIFY(!controller.isBusy());
        // Loading a PNG may give another pixel format, which would make equal pictures compare as
        // different.
        QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB32), sampleFrame());
        QTRY_COMPARE(progressDialogs().size(), 0);
    }

    // The rows pair a typed name with the message it must produce. Frame.PNG passes, so the
    // extension check has to ignore case.
    void frameExportAnswers_data()
    {
        QTest::addColumn<QString>("answer");   // a file name in the test folder; empty = the user cancels
        QTest::addColumn<QString>("message");  // empty = no message at all
        QTest::newRow("capital PNG") << QStringLiteral("Frame.PNG") << QStringLiteral("Exported: Frame.PNG");
        QTest::newRow("jpg") << QStringLiteral("frame.jpg")
                             << QStringLiteral("Export failed: Use the PNG extension for a frame export");
        // Ends in .png and so gets past the extension check; only the comparison with the source
        // can refuse it.
        QTest::newRow("the shown image") << QStringLiteral("holiday.photo.png")
                                         << QStringLiteral("Export failed: The original media cannot be overwritten");
        // This file is also handed over as a source, so both refusals would fit. The expected
        // message shows that the extension is judged first.
        QTest::newRow("a source that is no PNG")
            << QStringLiteral("holiday.photo.mov")
            << QStringLiteral("Export failed: Use the PNG extension for a frame export");
        QTest::newRow("cancelled dialog") << QString() << QString();
    }

    // Success and refusal both arrive through completed; only a cancelled dialog stays silent.
    // Whatever the answer, both source files must keep the bytes read here at the start.
    void frameExportAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        const QByteArray sourceBytes = motionfixtures::readFile(m_source);
        const QByteArray secondBytes = motionfixtures::readFile(m_second);
        MediaExportController controller(m_window.data());
        QSignalSpy busy(&controller, &MediaExportController::busyChanged);
        QSignalSpy completed(&controller, &MediaExportController::completed);
        SaveDialogVisit visit;
        answerSaveDialog(&visit, answer.isEmpty() ? QString() : QDir(m_folder->path()).filePath(answer));
        controller.exportFrame(sampleFrame(), m_source, m_second);
        QVERIFY(visit.seen);
        if (message.isEmpty()) {
            // The absence of a signal cannot be waited for, so the event loop runs briefly to let
            // a late one show up.
            QTest::qWait(50);
            QCOMPARE(completed.size(), 0);
            QCOMPARE(busy.size(), 0);
        } else {
            QVERIFY(completed.wait(10000));
            QCOMPARE(completed.first().at(0).toString(), message);
            // A refused frame name still passes through a busy period, unlike the refused video
            // extension in videoExport.
            QCOMPARE(busy.size(), 2);
        }
        QCOMPARE(motionfixtures::readFile(m_source), sourceBytes);
        QCOMPARE(motionfixtures::readFile(m_second), secondBytes);
    }

    // A null image and motion data without a video must be dropped before any dialog opens or busy
    // changes.
    void nothingToExport()
    {
        MediaExportController controller(m_window.data());
        QSignalSpy busy(&controller, &MediaExportController::busyChanged);
        SaveDialogVisit visit;
        // With no dialog to meet, the poller never deletes itself, so the scoped pointer does.
        // Declared after visit, it is destroyed first and cannot write to a dead object.
        QScopedPointer<QTimer> poller(answerSaveDialog(&visit, QString()));
        controller.exportFrame(QImage(), m_source, m_second);
        controller.exportVideo(m_source, MotionPhotoInfo());
        // Gives the 10 ms poll about ten ticks to catch a dialog that opens late.
        QTest::qWait(100);
        QVERIFY(!visit.seen);
        QCOMPARE(busy.size(), 0);
    }

    // The motion video leaves in the container it is stored in, byte for byte.
    void videoExport_data()
    {
        QTest::addColumn<bool>("paired");      // a same-name QuickTime movie; else an MP4 inside the photo
        QTest::addColumn<QString>("answer");   // the file name typed; empty = take what the dialog offers
        QTest::addColumn<QString>("message");
        QTest::newRow("embedded mp4") << false << QString() << QStringLiteral("Exported: IMG_0001-live.mp4");
        QTest::newRow("paired mov") << true << QString() << QStringLiteral("Exported: IMG_0001-live.mov");
        QTest::newRow("paired mov in capitals") << true << QStringLiteral("clip.MOV") << QStringLiteral("Exported: clip.MOV");
        // This message lacks the "Exported: " prefix, which is how videoExport picks its refusal
        // branch.
        QTest::newRow("mov turned into mp4") << true << QStringLiteral("IMG_0001-live.mp4")
                                             << QStringLiteral("Keep the original video extension");
    }

    // Writes a motion photo into the test folder, probes it and exports its video. The paired rows
    // use IMG_0001.JPG beside IMG_0001.MOV with one shared content identifier; the other row puts
    // the movie inside the photo file.
    void videoExport()
    {
        QFETCH(bool, paired);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        const QDir folder(m_folder->path());
        const QByteArray identifier("5D1E5A4C-7B7B-4C42-9C8E-1A2B3C4D5E6F");
        motionfixtures::MovieSpec spec;
        spec.format = paired ? QByteArray("mov") : QByteArray("mp4");
        if (paired)
            spec.contentIdentifier = identifier;
        QString error;
        const QByteArray movie = motionfixtures::movie(spec, &error);
        // Without a movie fixture the row is reported as skipped, with the reason, and not as
        // failed.
        if (movie.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no movie fixture: ") + error));
        const QString photo = folder.filePath(QStringLiteral("IMG_0001.JPG"));
        if (paired) {
            motionfixtures::PhotoSpec photoSpec;
            photoSpec.contentIdentifier = identifier;
            QVERIFY(motionfixtures::writeFile(photo, motionfixtures::jpeg(photoSpec)));
            QVERIFY(motionfixtures::writeFile(folder.filePath(QStringLiteral("IMG_0001.MOV")), movie));
        } else {
            QVERIFY(motionfixtures::writeFile(photo, motionfixtures::sefMotionPhoto(motionfixtures::jpeg(), movie)));
        }
        // Probed after the files are written, since the result comes from them. Without a motion
        // video the export would open no dialog and the later checks would mislead.
        const MotionPhotoInfo motion = probeMotionPhoto(photo, {});
        QVERIFY(motion.hasMotionVideo());
        // The offered suffix is lower case even though the paired movie on disk is named
        // IMG_0001.MOV.
        const QString suffix = paired ? QStringLiteral("mov") : QStringLiteral("mp4");

        MediaExportController controller(m_window.data());
        QSignalSpy busy(&controller, &MediaExportController::busyChanged);
        QSignalSpy completed(&controller, &MediaExportController::completed);
        const QString offered = folder.filePath(QStringLiteral("IMG_0001-live.") + suffix);
        const QString target = answer.isEmpty() ? offered : folder.filePath(answer);
        SaveDialogVisit visit;
        answerSaveDialog(&visit, target);
        controller.exportVideo(photo, motion);

        QVERIFY(visit.seen);
        QCOMPARE(visit.title, QStringLiteral("Export original video"));
        QCOMPARE(visit.offeredPath, offered);
        QCOMPARE(visit.defaultSuffix, suffix);
        QCOMPARE(visit.filters, QStringList{QStringLiteral("Video (*.%1)").arg(suffix)});
        if (message.startsWith(QLatin1String("Exported: "))) {
            QVERIFY(completed.wait(20000));
            QCOMPARE(completed.first().at(0).toString(), message);
            QCOMPARE(busy.size(), 2);
            QCOMPARE(motionfixtures::readFile(target), movie);
        } else {
            // Refused before any job: the message comes at once, without a progress dialog.
            QCOMPARE(completed.size(), 1);
            QCOMPARE(completed.first().at(0).toString(), message);
            QCOMPARE(busy.size(), 0);
            QCOMPARE(progressDialogs().size(), 0);
            QVERIFY(!QFile::exists(target));
        }
    }

    void progressDialogAndCancel_data()
    {
        QTest::addColumn<int>("how"); // 0 the Cancel button, 1 Escape, 2 closing the dialog, 3 cancel()
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close") << 2;
        QTest::newRow("controller cancel") << 3;
    }

    // A job cancelled while it waits for the pool writes nothing and reports nothing; busy still ends.
    void progressDialogAndCancel()
    {
        // All four ways share the checks before and after the switch, so they must lead to the
        // same end.
        QFETCH(int, how);
        // Declared before the controller, so the pool thread is taken before the export is queued,
        // and on an early exit the controller goes while its job still waits.
        PoolBlocker blocker;
        MediaExportController controller(m_window.data());
        QSignalSpy busy(&controller, &MediaExportController::busyChanged);
        QSignalSpy completed(&controller, &MediaExportController::completed);
        const QString target = QDir(m_folder->path()).filePath(QStringLiteral("cancelled.png"));
        SaveDialogVisit visit;
        answerSaveDialog(&visit, target);
        controller.exportFrame(sampleFrame(), m_source, m_second);
        // Busy starts before exportFrame returns, although the job cannot have run yet.
        QVERIFY(controller.isBusy());
        QCOMPARE(busy.size(), 1);

        QTRY_COMPARE(progressDialogs().size(), 1);
        MediaExportProgressDialog *dialog = progressDialogs().first();
        QCOMPARE(dialog->parentWidget(), m_window.data());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export"));
        auto *heading = dialog->findChild<QLabel *>(QStringLiteral("messageHeading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Export"));
        bool bodyFound = false;
        // The body label is recognised by its text alone, so each label is looked at.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            bodyFound = bodyFound || label->text() == QStringLiteral("Exporting…");
        QVERIFY(bodyFound);
        auto *bar = dialog->findChild<QProgressBar *>();
        QVERIFY(bar);
        // Minimum and maximum both at 0 put a QProgressBar into its busy state, which shows
        // activity without a percentage.
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0);
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(bar->height(), 6);
        QVERIFY(bar->property("orvexDarkStyle").toString().contains(QStringLiteral("#47b571")));
        auto *cancelButton = dialog->findChild<QPushButton *>(QStringLiteral("mediaExportCancel"));
        QVERIFY(cancelButton);
        QCOMPARE(cancelButton->text(), QStringLiteral("Cancel"));
        // Return triggers Cancel because it is the default button, yet it does not carry the
        // primary mark.
        QVERIFY(cancelButton->isDefault());
        QCOMPARE(cancelButton->property("messagePrimary").toBool(), false);
        if (how == 0)
            QVERIFY(widget_test::saveScreen(dialog->grab(), QStringLiteral("app_mediaexportprogress")));

        switch (how) {
        case 0:
            QTest::mouseClick(cancelButton, Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case 2:
            dialog->close();
            break;
        default:
            controller.cancel();
            break;
        }
        // Released only after the cancel. The other way round, the job could finish first and the
        // result would be a race.
        blocker.release();
        QTRY_COMPARE_WITH_TIMEOUT(busy.size(), 2, 10000);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        // Leaves time for a message that might trail the end of busy.
        QTest::qWait(20);
        QCOMPARE(completed.size(), 0);
        QVERIFY(!QFile::exists(target));
        // The two files are those from init(). Hidden files are included so that a leftover
        // temporary file with a leading dot would be noticed.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QTRY_COMPARE(progressDialogs().size(), 0);
    }

    // The first job is held in the pool, so the second request meets a busy controller and must
    // open no dialog.
    void requestWhileBusyIsIgnored()
    {
        PoolBlocker blocker;
        MediaExportController controller(m_window.data());
        QSignalSpy busy(&controller, &MediaExportController::busyChanged);
        QSignalSpy completed(&controller, &MediaExportController::completed);
        SaveDialogVisit first;
        answerSaveDialog(&first, QDir(m_folder->path()).filePath(QStringLiteral("one.png")));
        controller.exportFrame(sampleFrame(), m_source, m_second);
        QVERIFY(first.seen);

        SaveDialogVisit second;
        QScopedPointer<QTimer> poller(answerSaveDialog(&second, QDir(m_folder->path()).filePath(QStringLiteral("two.png"))));
        controller.exportFrame(sampleFrame(), m_source, m_second);
        QTest::qWait(100);
        QVERIFY(!second.seen);
        QCOMPARE(progressDialogs().size(), 1);

        blocker.release();
        QVERIFY(completed.wait(10000));
        // One message and two busy changes in total show that the second request was dropped and
        // not queued for later.
        QCOMPARE(completed.size(), 1);
        QCOMPARE(busy.size(), 2);
        QVERIFY(!QFile::exists(QDir(m_folder->path()).filePath(QStringLiteral("two.png"))));
    }

    // Two windows share the one-thread pool: the second job runs after the first, each with its dialog.
    void twoWindowsShareThePool()
    {
        // Declared before its controller, so the window outlives it.
        QWidget otherWindow;
        otherWindow.show();
        PoolBlocker blocker;
        MediaExportController first(m_window.data());
        MediaExportController second(&otherWindow);
        QStringList order;
        // Both lambdas append to one list, which thus keeps the order in which the jobs reported.
        connect(&first, &MediaExportController::completed, this, [&order](const QString &m) { order << m; });
        connect(&second, &MediaExportController::completed, this, [&order](const QString &m) { order << m; });
        SaveDialogVisit visit;
        answerSaveDialog(&visit, QDir(m_folder->path()).filePath(QStringLiteral("first.png")));
        first.exportFrame(sampleFrame(), m_source, m_second);
        // Reusing visit works because the first poller stopped before the first export call
        // returned.
        answerSaveDialog(&visit, QDir(m_folder->path()).filePath(QStringLiteral("second.png")));
        second.exportFrame(sampleFrame(), m_source, m_second);
        QVERIFY(first.isBusy() && second.isBusy());
        QTRY_COMPARE(progressDialogs().size(), 2);
        // The pool is looked up by name under the application object; a count of one shows that
        // both controllers use the same one.
        QCOMPARE(QCoreApplication::instance()->findChildren<QThreadPool *>(QStringLiteral("viewerExportPool")).size(), 1);

        blocker.release();
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
        QCOMPARE(order, (QStringList{QStringLiteral("Exported: first.png"), QStringLiteral("Exported: second.png")}));
    }

    // A controller destroyed while its job waits cancels the job and takes its progress dialog along.
    void destroyedWhileRunning()
    {
        PoolBlocker blocker;
        // On the heap, so that it can be destroyed at a chosen moment while the blocker keeps its
        // job queued.
        auto *controller = new MediaExportController(m_window.data());
        const QString target = QDir(m_folder->path()).filePath(QStringLiteral("orphan.png"));
        SaveDialogVisit visit;
        answerSaveDialog(&visit, target);
        controller->exportFrame(sampleFrame(), m_source, m_second);
        QTRY_COMPARE(progressDialogs().size(), 1);
        // Turns null when the dialog is deleted, so the deletion can be checked without touching
        // freed memory.
        QPointer<MediaExportProgressDialog> dialog = progressDialogs().first();
        delete controller;
        blocker.release();
        QTRY_VERIFY(dialog.isNull());
        // Without this wait the file check could pass merely because the job had not run yet.
        mediaExportPool()->waitForDone(10000);
        QVERIFY(!QFile::exists(target));
    }

private:
    QTemporaryDir m_settings;
    QScopedPointer<QTemporaryDir> m_folder;
    QScopedPointer<QWidget> m_window;
    QString m_source;
    QString m_second;
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(MediaExportControllerTest)
#include "tst_mediaexportcontroller.moc"
