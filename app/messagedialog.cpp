/*
 * Builds a message window as a column of title strip, content and footer, which callers extend
 * with addText and addAction before showing it. The final width is settled in showEvent, because
 * only then are all buttons and texts known. An event filter on the backgrounds and paragraphs
 * turns a left press into a window drag. The style sheet finds its widgets by object names and
 * dynamic properties, so these must stay in step with the selectors.
 */
#include "app/messagedialog.h"

#include "app/framelessdialogtitlebar.h"
#include "app/macwindowchrome.h"
#include "app/viewertheme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text with its placeholders is built once, but the accent colour is filled in on each call,
// so a dialog opened after an accent change gets the new colour. %1 is the accent, %2 the text
// colour on it and %3 a slightly lighter accent for hovering.
QString messageSheet()
{
    // Written for the dark theme; applyStyle derives the light one.
    static const QString sheet = QStringLiteral(
        "QDialog[messageSurface=\"true\"], QWidget#messageContent, QWidget#messageFooter, QWidget#settingsTitleBar "
        "{ background: #242424; color: #eeeeee; border: 0; }"
        "QLabel { background: transparent; border: 0; color: #aaaaaa; font-size: 13px; }"
        "QLabel#messageHeading { color: #f0f0f0; font-size: 17px; font-weight: 600; }"
        "QScrollArea { background: transparent; border: 0; }"
        "QPushButton { background: #373737; color: #f0f0f0; border: 1px solid #505052; border-radius: 6px; "
        "padding: 0 12px; font-size: 13px; }"
        "QPushButton:hover { background: #454545; }"
        "QPushButton:focus { border-color: %1; }"
        "QPushButton:disabled { color: #888888; background: #303030; }"
        "QPushButton[messagePrimary=\"true\"] { background: %1; color: %2; border-color: %1; }"
        "QPushButton[messagePrimary=\"true\"]:hover { background: %3; }"
        "QPushButton[messageQuiet=\"true\"] { background: transparent; border-color: transparent; color: #aaaaaa; }"
        "QPushButton#settingsTitleCloseButton { background: transparent; border: 0; border-radius: 0; padding: 0; "
        "color: #eeeeee; font-size: 16px; }"
        "QPushButton#settingsTitleCloseButton:hover { background: #e81123; color: white; }");
    const QColor accent = viewer_theme::accentStorage();
    return sheet.arg(accent.name(), viewer_theme::foreground(accent), accent.lighter(110).name())
        + viewer_theme::scrollbars();
}

} // namespace

MessageDialog::MessageDialog(QWidget *parent, const QString &title, const QString &text)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("messageDialog"));
    setProperty("messageSurface", true);
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/branding/app.png")));
    setModal(true);
    // The native frame stays; the chrome layer makes its title bar transparent over the blank strip.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The strip gets no title, and its icon and label are hidden below, because the heading in the
    // content shows the title instead.
    auto *titleBar = new FramelessDialogTitleBar(this, QString());
    root->addWidget(titleBar);
    if (auto *icon = titleBar->findChild<QLabel *>(QStringLiteral("settingsTitleIcon")))
        icon->hide();
    if (auto *label = titleBar->findChild<QLabel *>(QStringLiteral("settingsWindowTitle")))
        label->hide();

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("messageContent"));
    m_content->installEventFilter(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(24, 12, 24, 22);
    m_contentLayout->setSpacing(10);
    root->addWidget(m_content);

    // The heading is an ordinary paragraph with its own object name, so it wraps, stays plain text
    // and can be dragged like the rest.
    addText(title)->setObjectName(QStringLiteral("messageHeading"));
    if (!text.isEmpty())
        addText(text);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("messageFooter"));
    footer->installEventFilter(this);
    m_footerLayout = new QHBoxLayout(footer);
    m_footerLayout->setContentsMargins(24, 2, 24, 22);
    m_footerLayout->setSpacing(8);
    // The stretch comes first and takes the spare width, which pushes the buttons added later to
    // the right.
    m_footerLayout->addStretch();
    root->addWidget(footer);

    viewer_theme::applyStyle(this, messageSheet());
    setFixedWidth(480);
    // winId() creates the native window, so the window flags and the fixed width are set before
    // it; the title bar area is then 480 wide.
    mac_window_chrome::configure(winId(), QRect(0, 0, width(), titleBar->height()));
}

MessageDialog::~MessageDialog() = default;

// The click passes the result to done(), which ends exec() with it; 1 also emits accepted and 0
// rejected. The dialog owns the button, and the caller may adjust it further.
QPushButton *MessageDialog::addAction(const QString &text, const QString &objectName, int result, bool primary)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setProperty("messagePrimary", primary);
    // Lays the button out by its real rectangle, without the extra margins some platform styles
    // add, so buttons line up with the footer's margins.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Push buttons in a dialog are auto-default from the start, and the focused one would then
    // take the Enter key from the button chosen with setDefault.
    button->setAutoDefault(false);
    button->setMinimumHeight(34);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    m_footerLayout->addWidget(button);
    return button;
}

QLabel *MessageDialog::addText(const QString &text)
{
    auto *label = new QLabel(text, m_content);
    // With automatic detection, a text such as a file name containing "<b>" could be shown as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->installEventFilter(this);
    m_contentLayout->addWidget(label);
    return label;
}

void MessageDialog::information(QWidget *parent, const QString &title, const QString &text)
{
    MessageDialog dialog(parent, title, text);
    // The class has no Q_OBJECT macro and so no translation context of its own; the context is
    // named explicitly.
    QPushButton *ok = dialog.addAction(QCoreApplication::translate("MessageDialog", "OK"),
                                       QStringLiteral("messageOk"), 1, true);
    ok->setDefault(true);
    dialog.exec();
}

bool MessageDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Watched: the content and footer backgrounds and every paragraph; buttons are not, so pressing one
    // never starts a drag.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left press with no other button held starts a drag.
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton) {
            m_dragging = true;
            // The offset is taken from the frame's corner because move() places the frame. With
            // the frame at (100, 50) and a press at (130, 90) it is (30, 40); a pointer at (200,
            // 120) then moves the window to (170, 80).
            m_dragOffset = mouse->globalPos() - frameGeometry().topLeft();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            move(mouse->globalPos() - m_dragOffset);
            return true;
        }
        // The button is up although no release arrived here, so the drag ends instead of following
        // the pointer.
        m_dragging = false;
        return false;
    }
    case QEvent::MouseButtonRelease:
        // Releasing any button ends the drag, and the event still goes on to its widget.
        m_dragging = false;
        return false;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void MessageDialog::showEvent(QShowEvent *event)
{
    // The width is fixed (480, or what the caller set), but never below what the buttons and texts need: a
    // translation may be much longer than the English text, and a button must show its whole text.
    for (int i = 0; i < m_footerLayout->count(); ++i) {
        // The stretch item has no widget, so the cast gives null and it is skipped.
        if (auto *button = qobject_cast<QPushButton *>(m_footerLayout->itemAt(i)->widget()))
            button->setMinimumWidth(button->sizeHint().width());
    }
    if (QLayout *root = layout()) {
        // Measured after the buttons got their minimum widths, so it includes them. A need of 530
        // widens a dialog fixed at 480 to 530, while 400 leaves it at 480. A dialog whose minimum
        // and maximum widths differ is left alone.
        const int needed = root->totalMinimumSize().width();
        if (needed > width() && minimumWidth() == maximumWidth())
            setFixedWidth(needed);
    }
    // The size must be final before the move, which centres by it. Around a parent centre of (800,
    // 500), a dialog of 480 by 200 has its own centre at (239, 99) and goes to (561, 401).
    adjustSize();
    if (QWidget *parent = parentWidget())
        move(parent->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
