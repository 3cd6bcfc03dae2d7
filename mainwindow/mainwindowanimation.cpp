#include "mainwindow/mainwindow.h"

#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"

#include <QMovie>

#include <algorithm>

// An animated image plays in the canvas from a QMovie that keeps no decoded frames: each new frame replaces the
// shown image with zoom, pan and rotation kept. Recognition only ever looks at a still frame, so playing drops
// the recognised lines and pausing, stepping or seeking asks for the frame then shown.

void MainWindow::startImageAnimation()
{
    // An empty format: the reader tells the format from the content, whatever the suffix says.
    auto *movie = new QMovie(m_currentPath, QByteArray(), this);
    movie->setObjectName(QStringLiteral("imageAnimation"));
    movie->setCacheMode(QMovie::CacheNone);
    m_imageMovie = movie;
    connect(movie, &QMovie::frameChanged, this, &MainWindow::showImageAnimationFrame);
    connect(movie, &QMovie::stateChanged, this,
            [this](QMovie::MovieState state) { onImageAnimationStateChanged(state); });
    connect(movie, &QMovie::error, this, &MainWindow::onImageAnimationError);
    movie->start();
}

void MainWindow::stopImageAnimation()
{
    if (m_imageViewer)
        m_imageViewer->setAnimationState(false, false, 0, 0);
    if (!m_imageMovie)
        return;
    QMovie *movie = m_imageMovie;
    m_imageMovie = nullptr;
    disconnect(movie, nullptr, this, nullptr);
    movie->stop();
    movie->deleteLater();
}

void MainWindow::syncImageAnimation()
{
    if (!m_imageMovie || !m_imageViewer)
        return;
    m_imageViewer->setAnimationState(true, m_imageMovie->state() == QMovie::Running,
                                     std::max(m_imageMovie->currentFrameNumber(), 0), m_imageMovie->frameCount());
}

void MainWindow::showImageAnimationFrame()
{
    if (!m_imageMovie)
        return;
    const QImage frame = m_imageMovie->currentImage();
    if (frame.isNull())
        return;
    m_currentImage = viewerSrgbImage(frame);
    if (ImagePreviewLabel *label = canvas())
        label->replaceImagePreservingView(m_currentImage);
    syncImageAnimation();
}

void MainWindow::onImageAnimationStateChanged(int state)
{
    if (!m_imageMovie)
        return;
    syncImageAnimation();
    if (state == QMovie::Running) {
        m_ocrRerunRequested = false;
        dropAnimationFrameRecognition();
    }
}

void MainWindow::onImageAnimationError()
{
    const QString text = m_imageMovie ? m_imageMovie->lastErrorString() : QString();
    // The frame last shown stays on the canvas.
    stopImageAnimation();
    showFileToast(tr("Cannot play animation: ") + text, m_currentPath);
}

// The lines and text of the frame that was shown no longer apply.
void MainWindow::dropAnimationFrameRecognition()
{
    ++m_ocrGeneration;
    m_ocrFuture.cancel();
    if (m_imageViewer)
        m_imageViewer->setOcrLines(QVector<OcrLine>());
    clearOcrText();
    syncAssistantText();
}

void MainWindow::toggleImageAnimation()
{
    if (!m_imageMovie)
        return;
    switch (m_imageMovie->state()) {
    case QMovie::NotRunning:
        m_imageMovie->start();
        break;
    case QMovie::Paused:
        m_imageMovie->setPaused(false);
        break;
    case QMovie::Running:
        m_imageMovie->setPaused(true);
        recognizeCurrentImageSilently();
        break;
    }
}

void MainWindow::previousImageAnimationFrame()
{
    if (!m_imageMovie)
        return;
    const int current = m_imageMovie->currentFrameNumber();
    const int count = m_imageMovie->frameCount();
    if (current > 0)
        seekImageAnimationFrame(current - 1);
    else
        seekImageAnimationFrame(count >= 2 ? count - 1 : 0);
}

void MainWindow::nextImageAnimationFrame()
{
    // A failed start or jump reports an error whose handler ends the animation; the movie is checked again
    // after each of them.
    QMovie *movie = m_imageMovie;
    if (!movie)
        return;
    const int current = movie->currentFrameNumber();
    const int count = movie->frameCount();
    if (movie->state() == QMovie::NotRunning)
        movie->start();
    if (m_imageMovie != movie)
        return;
    movie->setPaused(true);

    int target = current + 1;
    if (count >= 1)
        target %= count;
    if (!movie->jumpToFrame(target) && m_imageMovie == movie)
        movie->jumpToFrame(0);
    if (m_imageMovie != movie)
        return;

    dropAnimationFrameRecognition();
    recognizeCurrentImageSilently();
}

void MainWindow::seekImageAnimationFrame(int frame)
{
    QMovie *movie = m_imageMovie;
    if (!movie)
        return;
    const int count = movie->frameCount();
    const int target = count >= 1 ? std::clamp(frame, 0, count - 1) : std::max(frame, 0);
    if (movie->state() == QMovie::NotRunning)
        movie->start();
    if (m_imageMovie != movie)
        return;
    movie->setPaused(true);

    if (target != movie->currentFrameNumber()) {
        // Without cached frames the player only moves forward one frame at a time or back to the first; the
        // frames on the way are not shown.
        const bool wasBlocked = movie->blockSignals(true);
        if (target < movie->currentFrameNumber())
            movie->jumpToFrame(0);
        // A file whose frame count promises more than it holds wraps to the first frame instead of moving on;
        // the walk ends there rather than going round for ever.
        while (movie->currentFrameNumber() < target) {
            const int before = movie->currentFrameNumber();
            if (!movie->jumpToFrame(before + 1) || movie->currentFrameNumber() <= before)
                break;
        }
        movie->blockSignals(wasBlocked);
    }

    showImageAnimationFrame();
    dropAnimationFrameRecognition();
    recognizeCurrentImageSilently();
}
