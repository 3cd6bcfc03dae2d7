#pragma once

// Shared by the registry and windowed-run tests: fixtures made at test time and a window that refuses to
// close.

#include "app/widgettesthelpers.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace viewer_windows_test {

// A small PNG that every image path of the program can open.
inline QString writePhoto(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour = Qt::darkCyan)
{
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// An existing file that no decoder accepts.
inline QString writeNotes(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("plain words, no pixels\n");
    return path;
}

// The viewer windows that exist as top-level widgets (deleted ones are gone once deferred deletes ran).
inline int mainWindowCount()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MainWindow *>(widget))
            ++count;
    }
    return count;
}

// A window whose close handling keeps it open, as with unsaved edits.
class RefusingWindow : public MainWindow
{
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        event->ignore();
    }
};

} // namespace viewer_windows_test
