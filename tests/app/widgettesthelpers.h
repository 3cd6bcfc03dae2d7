#pragma once

// Small helpers shared by the widget tests of the application shell.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QSettings>
#include <QString>
#include <QWidget>
#include <QtTest>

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

// Keeps a grabbed image under the build's screens folder for a reviewer to look at.
inline bool saveScreen(const QPixmap &pixmap, const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
    return pixmap.save(QStringLiteral(ORVEX_SCREENS_DIR "/%1.png").arg(name));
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
