#include "app/framelessdialogtitlebar.h"

#include "app/macwindowchrome.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

FramelessDialogTitleBar::FramelessDialogTitleBar(QDialog *dialog, const QString &title)
    : QWidget(dialog)
    , m_dialog(dialog)
{
    setObjectName(QStringLiteral("settingsTitleBar"));
    if (m_dialog)
        m_dialog->installEventFilter(this);
    setFixedHeight(kHeight);

    const QString plain = QStringLiteral("background: transparent; border: none;");
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("settingsTitleIcon"));
    icon->setFixedSize(18, 18);
    icon->setStyleSheet(plain);
    icon->setPixmap(QIcon(QStringLiteral(":/branding/app.png")).pixmap(18, 18, QIcon::Normal, QIcon::Off));
    icon->hide();

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("settingsWindowTitle"));
    m_titleLabel->setStyleSheet(plain);

    auto *close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("settingsTitleCloseButton"));
    close->setFixedSize(46, kHeight);
    close->setCursor(Qt::PointingHandCursor);
    // Return in a field must not close the dialog through this button.
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    close->hide();
    m_closeButton = close;

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(8);
    layout->addSpacing(90);
    layout->addStretch();
    layout->addWidget(m_titleLabel);
    layout->addStretch();
    layout->addSpacing(90);

    if (m_dialog)
        connect(close, &QPushButton::clicked, m_dialog, &QDialog::reject);
}

FramelessDialogTitleBar::~FramelessDialogTitleBar() = default;

namespace {

// Whether the dialog's window has a frame drawn around it, with a close button of its own.
bool hasNativeFrame(const QDialog *dialog)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("cocoa") || platform == QLatin1String("windows"))
        return true;
    // Platforms without a window manager at all.
    static const QStringList bare = {QStringLiteral("offscreen"), QStringLiteral("minimal"), QStringLiteral("eglfs"),
                                     QStringLiteral("linuxfb"), QStringLiteral("vnc")};
    if (bare.contains(platform))
        return false;
    // X11 and Wayland: a window manager (or Qt's client-side decoration) gives the window frame margins.
    // The margins are asked of the X server up the window's parent chain; a window that is being unmapped or
    // destroyed has a frame the window manager may already have destroyed, and asking about it draws a
    // BadWindow error. Only a window on screen is asked.
    const QWindow *window = dialog->windowHandle();
    if (!window || !window->isVisible() || !window->isExposed())
        return false;
    return !window->frameMargins().isNull();
}

} // namespace

void FramelessDialogTitleBar::updateCloseButton()
{
    const bool needed = m_dialog && m_dialog->isVisible() && !hasNativeFrame(m_dialog);
    m_closeButton->setVisible(needed);
    if (needed) {
        m_closeButton->move(width() - m_closeButton->width(), 0);
        m_closeButton->raise();
    }
}

void FramelessDialogTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_closeButton->isVisible())
        m_closeButton->move(width() - m_closeButton->width(), 0);
}

void FramelessDialogTitleBar::configureChrome()
{
    mac_window_chrome::configure(m_dialog->winId(), QRect(0, 0, m_dialog->width(), height()));
}

bool FramelessDialogTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_dialog && watched == m_dialog) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::WindowStateChange)
            configureChrome();
        // A window manager frames the window a moment after it is shown, moves it while doing so and then
        // activates it; the frame's size may be known only at the last of these.
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::WindowActivate)
            updateCloseButton();
        if (type == QEvent::Show || type == QEvent::WindowStateChange) {
            // The native frame settles only after the window system has handled the change: once more a turn
            // of the event loop later, with the sizes of that moment.
            QPointer<FramelessDialogTitleBar> bar(this);
            QDialog *dialog = m_dialog;
            QTimer::singleShot(0, dialog, [bar, dialog] {
                if (!bar)
                    return;
                bar->configureChrome();
                bar->updateCloseButton();
                mac_window_chrome::refreshTitlebarAppearance(dialog->winId());
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FramelessDialogTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dialog) {
        m_dragOffset = event->globalPos() - m_dialog->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FramelessDialogTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && !m_dragOffset.isNull() && m_dialog) {
        m_dialog->move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FramelessDialogTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset = QPoint();
    QWidget::mouseReleaseEvent(event);
}
