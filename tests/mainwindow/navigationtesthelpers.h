#pragma once

// Shared set-up of the tests that open, list and step through folders in a viewer window.

#include "app/widgettesthelpers.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace navigation_test {

// Spins the event loop until the condition holds or the time is up; true when it held.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// No listing and no decode of the window is in flight.
inline bool idle(const MainWindow &window)
{
    return !window.isScanRunning() && !window.isImageDecodeRunning();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The bytes of a PNG of one colour, for tests that write them by other means than a save to a path.
inline QByteArray pngBytes(const QColor &color, const QSize &size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") ? png : QByteArray();
}

// A plain image of one colour; the format follows the suffix.
// A PNG stored without compression: two pictures of one size give files of one size.
inline QByteArray storedPng(const QColor &color)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(100);
    return writer.write(image) ? png : QByteArray();
}

// Every colour of the picture, opaque.
inline QSet<QRgb> pictureColours(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours;
}

inline bool writeImage(const QString &path, const QColor &color = Qt::darkCyan, const QSize &size = QSize(64, 48))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path);
}

// Moves the file's modification time a minute ahead, so that its media version surely changes.
inline bool touchLater(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
}

inline QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The run's home, settings and caches live in a throw-away folder, never in the user's.
inline void isolateHome(const QString &folder)
{
    qputenv("HOME", folder.toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (folder + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (folder + "/cache").toUtf8());
}

// Occupies the one thread of a pool until released, so that jobs started meanwhile wait in its queue.
class PoolBlocker
{
public:
    explicit PoolBlocker(QThreadPool *pool)
    {
        QSemaphore *gate = &m_gate;
        QSemaphore *started = &m_started;
        m_future = QtConcurrent::run(pool, [gate, started] {
            started->release();
            gate->acquire();
        });
        m_started.acquire();
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
        m_future.waitForFinished();
    }

private:
    QSemaphore m_gate;
    QSemaphore m_started;
    QFuture<void> m_future;
    bool m_released = false;
};

// Occupies every thread of the global pool, where the reduced first looks are decoded, so that those started
// meanwhile wait.
class GlobalPoolBlocker
{
public:
    GlobalPoolBlocker()
    {
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            m_blockers.push_back(std::make_unique<PoolBlocker>(QThreadPool::globalInstance()));
    }
    void release() { m_blockers.clear(); }

private:
    std::vector<std::unique_ptr<PoolBlocker>> m_blockers;
};

} // namespace navigation_test

#define NAVIGATION_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                              \
    {                                                                                                            \
        QTemporaryDir home;                                                                                      \
        navigation_test::isolateHome(home.path());                                                              \
        QApplication app(argc, argv);                                                                            \
        widget_test::isolateSettings(home.path() + "/settings");                                                \
        TestClass test;                                                                                          \
        return QTest::qExec(&test, argc, argv);                                                                  \
    }
