#pragma once

// The picture on the clipboard as another program pastes it, and a watch on the coding of the copies that put
// it there. Header only: it uses orvex_app, which only the programs that include it link.

#include "app/clipboardimage.h"

#include <QAtomicInt>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

namespace clipboard_picture {

// The clipboard's PNG decoded, as a paste in another program reads it; null when the clipboard holds none.
inline QImage pasted()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? QImage::fromData(data->data(QStringLiteral("image/png")), "PNG") : QImage();
}

// Whether the clipboard holds a PNG, without decoding it.
inline bool holdsPicture()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasFormat(QStringLiteral("image/png"));
}

// Counts the PNG codings of clipboard copies while it lives, and those of them that ran on the GUI thread.
class CodingWatch
{
public:
    CodingWatch()
    {
        QThread *gui = QCoreApplication::instance()->thread();
        QAtomicInt *codings = &m_codings;
        QAtomicInt *onGui = &m_onGuiThread;
        clipboard_image::setCodingHookForTesting([gui, codings, onGui] {
            codings->fetchAndAddOrdered(1);
            if (QThread::currentThread() == gui)
                onGui->fetchAndAddOrdered(1);
        });
    }
    ~CodingWatch() { clipboard_image::setCodingHookForTesting(nullptr); }
    CodingWatch(const CodingWatch &) = delete;
    CodingWatch &operator=(const CodingWatch &) = delete;

    int codings() const { return m_codings.loadAcquire(); }
    int onGuiThread() const { return m_onGuiThread.loadAcquire(); }

private:
    QAtomicInt m_codings;
    QAtomicInt m_onGuiThread;
};

} // namespace clipboard_picture
