#pragma once

// Shared by the file-command, information and more-menu tests: answering the modal dialogs that the
// commands run, and fixtures of their own.

#include "mainwindow/navigationtesthelpers.h"
#include "support/modalwatch.h"
#include "support/motionfixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace file_commands_test {

// Runs `answer` on the next modal dialog that shows within the time (optionally only one with this object name),
// once, under the row's watch. The answer must end the dialog; one that a failed check left open is rejected.
// Any other dialog, and this one if it shows after the time, is closed unanswered by the watch, which fails the
// row then, as it does when this one never shows. Returns a flag that tells whether it showed in time.
inline std::shared_ptr<const bool> onNextModal(ModalWatch &watch, const std::function<void(QDialog *)> &answer,
                                               const QString &objectName = QString(), int withinMs = 60000)
{
    return watch.expect(objectName, answer, withinMs);
}

// Answers the next save panel with a path, as if the user had typed it and accepted.
inline std::shared_ptr<const bool> chooseInNextFileDialog(ModalWatch &watch, const QString &path,
                                                         QString *title = nullptr)
{
    return onNextModal(watch, [path, title](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        if (title)
            *title = files->windowTitle();
        if (path.isEmpty()) {
            files->reject();
            return;
        }
        // The panel lists its folder on a thread and, once listed, selects the name it was opened with; a
        // selected row wins over the typed name. Type the name and clear the rows, as a user typing would.
        files->selectFile(path);
        const QList<QAbstractItemView *> views = files->findChildren<QAbstractItemView *>();
        for (QAbstractItemView *view : views) {
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        }
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(path).fileName());
        // done() skips the panel's own overwrite question; the command decides what a target means.
        static_cast<QDialog *>(files)->done(QDialog::Accepted);
    });
}

// A shown window of the size the file-command tests use.
inline bool showWindow(MainWindow &window)
{
    window.resize(900, 600);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Opens a file and waits until its image is shown and nothing of the window runs any more.
inline bool openAndSettle(MainWindow &window, const QString &file)
{
    return window.openImageFile(file)
        && navigation_test::waitUntil([&] { return !window.currentImage().isNull() && navigation_test::idle(window); });
}

// The toast's text while it shows; empty otherwise.
inline QString toastText(const MainWindow &window)
{
    return window.toastLabel()->isVisible() ? window.toastLabel()->text() : QString();
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the file-command tests share: a fresh folder per test function, in the run's home so that it is on
// the file system of the trash there; a shown window; a settled open; a photo with its live-photo video.
class Fixture
{
protected:
    std::unique_ptr<QTemporaryDir> m_dir;

    bool makeFolder()
    {
        m_dir.reset(new QTemporaryDir(QDir::homePath() + QStringLiteral("/files-XXXXXX")));
        return m_dir->isValid();
    }
    QString path(const QString &name) const { return navigation_test::absolute(m_dir->filePath(name)); }
    void show(MainWindow &window) { QVERIFY(showWindow(window)); }
    void open(MainWindow &window, const QString &file) { QVERIFY(openAndSettle(window, file)); }
    void writeLivePair(const QString &photo, const QString &video)
    {
        QString error;
        const QByteArray movie = motionfixtures::movie(motionfixtures::MovieSpec(), &error);
        QVERIFY2(!movie.isEmpty(), qPrintable(error));
        QVERIFY(navigation_test::writeBytes(photo, motionfixtures::jpeg()));
        QVERIFY(navigation_test::writeBytes(video, movie));
    }
};

} // namespace file_commands_test
