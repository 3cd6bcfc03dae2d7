#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "app/mediaexportcontroller.h"
#include "app/textfitting.h"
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
// A Chinese, Japanese or Korean character says about what a short word says, and is read at some seven
// characters a second: it counts at its own pace, not at the Latin one.
constexpr int kToastMsPerCjkCharacter = 150;

// The toast keeps this far from the window's sides and bottom.
constexpr int kToastMargin = 16;

bool isCjk(uint character)
{
    // CJK symbols and punctuation, and the full-width forms, belong to those sentences too.
    if ((character >= 0x3000 && character <= 0x303f) || (character >= 0xff00 && character <= 0xffef))
        return true;
    switch (QChar::script(character)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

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
    showFileToast(text, QString());
}

void MainWindow::showFileToast(const QString &text, const QString &path)
{
    if (!m_toast)
        return;
    m_toastText = text;
    m_toastAboutPath = path;
    placeToast();
    m_toast->show();
    m_toast->raise();
    if (!m_toastTimer) {
        m_toastTimer = new QTimer(m_toast);
        m_toastTimer->setObjectName(QStringLiteral("viewerToastTimer"));
        m_toastTimer->setSingleShot(true);
        connect(m_toastTimer, &QTimer::timeout, m_toast, &QWidget::hide);
    }
    m_toastTimer->start(toastDurationMs(m_toast->text()));
}

void MainWindow::hideToastAboutAnotherFile(const QString &path)
{
    if (!m_toast || m_toastAboutPath.isEmpty() || m_toastAboutPath == path)
        return;
    m_toastAboutPath.clear();
    m_toast->hide();
}

// One line as wide as its text when the window has room for it; otherwise as wide as the window allows, the
// text wrapped to it and a name too long for a line cut in its middle. Centred, 14 px below the top of the
// media area, and inside the window.
void MainWindow::placeToast()
{
    m_toast->ensurePolished();
    const QMargins margins = m_toast->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * m_toast->margin();
    const int room = qMax(frame + 1, width() - 2 * kToastMargin);
    m_toast->setText(text_fitting::elideLongRuns(m_toastText, m_toast->fontMetrics(), room - frame));
    // The label measures its one-line width only while it does not wrap.
    m_toast->setWordWrap(false);
    const int natural = m_toast->sizeHint().width();
    m_toast->setWordWrap(true);
    const int toastWidth = qMin(natural, room);
    m_toast->resize(toastWidth, m_toast->heightForWidth(toastWidth));
    const int x = (width() - m_toast->width()) / 2;
    const int top = m_mediaStack ? m_mediaStack->mapTo(this, QPoint(0, 0)).y() + 14 : 16;
    const int y = qMax(0, qMin(top, height() - kToastMargin - m_toast->height()));
    m_toast->move(x, y);
}

int MainWindow::toastDurationMs(const QString &text)
{
    int readingMs = 0;
    for (const uint character : text.toUcs4())
        readingMs += isCjk(character) ? kToastMsPerCjkCharacter : kToastMsPerCharacter;
    const int extra = qMax(0, readingMs - kToastShortLength * kToastMsPerCharacter);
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
    // A toast stays where it was put while it still fits; a window made too narrow for it fits it again.
    if (m_toast && m_toast->isVisible() && !rect().contains(m_toast->geometry()))
        placeToast();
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
    ::cancel(m_clipboardCopy);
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
