#pragma once

// Shared by the file-command, information and more-menu tests: answering the modal dialogs that the
// commands run, and fixtures of their own.

#include "mainwindow/navigationtesthelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace file_commands_test {

// Runs `answer` on the next modal dialog that shows within the time (optionally only one with this object
// name), once. The answer must end the dialog; a dialog still open two seconds after the answer ran is
// rejected, so a failed check cannot hang the test. Returns a flag that tells whether such a dialog showed.
inline std::shared_ptr<bool> onNextModal(const std::function<void(QDialog *)> &answer,
                                         const QString &objectName = QString(), int withinMs = 60000)
{
    auto shown = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    // A wall-clock deadline: on a loaded machine the ticks come late, and a watch that outlived its test
    // must not answer the next test's dialog.
    const QDeadlineTimer deadline(withinMs);
    *poll = [poll, shown, answer, objectName, deadline] {
        if (deadline.hasExpired())
            return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && (objectName.isEmpty() || dialog->objectName() == objectName)) {
            *shown = true;
            QPointer<QDialog> guarded = dialog;
            answer(dialog);
            QTimer::singleShot(2000, [guarded] {
                if (guarded && guarded->isVisible())
                    guarded->reject();
            });
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(10, *poll);
    return shown;
}

// Answers the next save panel with a path, as if the user had typed it and accepted.
inline std::shared_ptr<bool> chooseInNextFileDialog(const QString &path, QString *title = nullptr)
{
    return onNextModal([path, title](QDialog *dialog) {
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
        files->selectFile(path);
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

} // namespace file_commands_test
