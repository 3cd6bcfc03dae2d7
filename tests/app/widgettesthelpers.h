#pragma once

// Small helpers shared by the widget tests of the application shell.

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace widget_test {

// Points the default settings store at a throw-away folder before any theme cache is filled.
inline void isolateSettings(const QString &folder)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// The same, and the program's own settings store (ORVEX_TEST_SETTINGS_DIR) in that folder too: what a test
// that builds whole windows needs.
inline void isolateProgramSettings(const QString &folder)
{
    qputenv("ORVEX_TEST_SETTINGS_DIR", QFile::encodeName(folder));
    isolateSettings(folder);
}

// Keeps a grabbed image under the build's screens folder for a reviewer to look at; false when it was not
// written, which a test checks.
[[nodiscard]] inline bool saveScreen(const QPixmap &pixmap, const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
    return pixmap.save(QStringLiteral(ORVEX_SCREENS_DIR "/%1.png").arg(name));
}

// Runs `check` on the modal dialog that the next call opens, from inside the event loop the dialog runs, then
// ends the dialog with `close` (by default a reject) whatever the check found: a failed check returns from
// `check` only, so the test fails instead of hanging on an open dialog. Afterwards `*passed` tells whether a
// dialog showed and every check passed.
inline void whenModalDialogShows(QObject *context, const std::function<void(QDialog *)> &check, bool *passed,
                                 const std::function<void(QDialog *)> &close = {})
{
    *passed = false;
    QTimer::singleShot(0, context, [check, passed, close] {
        QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        check(dialog);
        *passed = !QTest::currentTestFailed();
        if (close)
            close(dialog);
        else
            dialog->reject();
    });
}

inline QColor pixel(const QImage &image, const QPoint &point)
{
    return image.pixelColor(point);
}

// Equal within a small tolerance per channel (anti-aliasing, blending).
inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

inline QByteArray describe(const QColor &actual, const QColor &expected)
{
    return QStringLiteral("got %1, want %2").arg(actual.name(), expected.name()).toUtf8();
}

// Sends a mouse event straight to a widget with an explicit global position.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace widget_test
