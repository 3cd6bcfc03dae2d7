#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "app/mediaexportcontroller.h"
#include "updates/updateservice.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace {

// How long a toast stays: a short one 1.6 s; a longer one a little more for each further character (about
// sixteen characters a second), so that a notice of ninety characters stays some six seconds; never more
// than ten. A toast that replaces another gets its own whole time.
constexpr int kToastMs = 1600;
constexpr int kToastShortLength = 20;
constexpr int kToastMsPerCharacter = 60;
constexpr int kToastLongestMs = 10000;

} // namespace

void MainWindow::setStartupLoading(bool on)
{
    if (on) {
        m_startupLoading = m_currentPath.isEmpty();
        if (m_startupLoading && m_mediaStack && m_imageViewer)
            m_mediaStack->setCurrentWidget(m_imageViewer);
    } else {
        m_startupLoading = false;
    }
    if (m_currentPath.isEmpty()) {
        if (ImagePreviewLabel *preview = canvas())
            preview->setImageLoading(m_startupLoading);
    }
    updateUiState(QString());
}

void MainWindow::showToast(const QString &text)
{
    if (!m_toast)
        return;
    m_toast->setText(text);
    m_toast->adjustSize();
    const int x = (width() - m_toast->width()) / 2;
    const int y = m_mediaStack ? m_mediaStack->mapTo(this, QPoint(0, 0)).y() + 14 : 16;
    m_toast->move(x, y);
    m_toast->show();
    m_toast->raise();
    if (!m_toastTimer) {
        m_toastTimer = new QTimer(m_toast);
        m_toastTimer->setObjectName(QStringLiteral("viewerToastTimer"));
        m_toastTimer->setSingleShot(true);
        connect(m_toastTimer, &QTimer::timeout, m_toast, &QWidget::hide);
    }
    m_toastTimer->start(toastDurationMs(text));
}

int MainWindow::toastDurationMs(const QString &text)
{
    const int extra = qMax(0, text.size() - kToastShortLength) * kToastMsPerCharacter;
    return qMin(kToastLongestMs, kToastMs + extra);
}

void MainWindow::showOpenFailureNotice(const std::function<QString()> &text, const QString &path)
{
    if (!text)
        return;
    m_welcomeNotice = [text, path] { return path.isEmpty() ? text() : text() + QLatin1Char('\n') + path; };
    if (m_welcomePage)
        m_welcomePage->setNotice(m_welcomeNotice());
    showToast(text());
}

void MainWindow::toggleViewMode()
{
    if (isVideoMode()) {
        m_videoPlayer->setFitToWindow(!m_videoPlayer->fitToWindow());
        return;
    }
    if (ImagePreviewLabel *preview = canvas())
        preview->toggleFitActual();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    mac_window_chrome::configure(winId(), m_titleBar ? m_titleBar->geometry() : QRect());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        mac_window_chrome::configure(winId(), m_titleBar ? m_titleBar->geometry() : QRect());
}

bool MainWindow::closeAllowed(const CloseChecks &checks)
{
    if (checks.lastWindow && checks.prepareForClose && !checks.prepareForClose())
        return false;
    if (checks.confirmDiscardEdits && !checks.confirmDiscardEdits()) {
        // The user keeps editing: a quit-mode install prepared for this close must not go on.
        if (checks.abortPreparedInstall)
            checks.abortPreparedInstall();
        return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }

    bool lastWindow = true;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        auto *other = qobject_cast<MainWindow *>(widget);
        if (other && other != this && !other->isClosed()) {
            lastWindow = false;
            break;
        }
    }

    CloseChecks checks;
    checks.lastWindow = lastWindow;
    checks.confirmDiscardEdits = [this] { return confirmDiscardEditsBeforeClosing(); };
    if (updates::UpdateService *service = updates::UpdateService::instance()) {
        QPointer<updates::UpdateService> guarded = service;
        checks.prepareForClose = [guarded] { return !guarded || guarded->prepareForClose(); };
        checks.abortPreparedInstall = [guarded] {
            if (guarded)
                guarded->abortPreparedInstall();
        };
    }
    if (!closeAllowed(checks)) {
        event->ignore();
        return;
    }
    if (lastWindow)
        saveSessionForWaitingInstall();

    cancelEditingLoad();
    ::cancel(m_wholeCopyCancel);
    if (m_mediaExport)
        m_mediaExport->cancel();
    stopImageAnimation();
    resetMotionPhoto();
    ::cancel(m_decodeCancel);
    ::cancel(m_prefetchCancel);
    if (m_directoryRefreshTimer)
        m_directoryRefreshTimer->stop();
    ::cancel(m_scanCancel);
    m_closed = true;
    ++m_openGeneration;
    ++m_scanGeneration;
    ++m_ocrGeneration;
    // A queued recognition of this window must not hold up the exit, which waits for the recognition thread.
    m_ocrFuture.cancel();
    resetImageTranslation(true);
    if (m_videoPlayer)
        m_videoPlayer->stop();
    event->accept();
}
