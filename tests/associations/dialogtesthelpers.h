#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Driving the modal dialogs of the association code: the code under test waits in exec meanwhile.
namespace dialog_test {

// Runs action on the next visible modal dialog (of the given object name, when one is given). A check in the
// action that fails returns from it before it answers the dialog: the dialog is rejected then, so the test
// fails instead of waiting on it.
inline void onNextDialog(std::function<void(QDialog *)> action, const QString &name = QString())
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || (!name.isEmpty() && dialog->objectName() != name))
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QDialog> guarded(dialog);
        action(dialog);
        if (QTest::currentTestFailed() && guarded && guarded->isVisible())
            guarded->reject();
    });
    poll->start();
}

inline QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace dialog_test
