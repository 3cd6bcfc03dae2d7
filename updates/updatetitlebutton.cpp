/*
 * Paints a title bar button by hand and manages its two extras: a small dismiss button over its
 * top right corner and a popover with notes. Enter, leave and focus events from all three widgets
 * meet in two single-shot timers: one opens the popover after a short hover, the other removes the
 * extras once engaged() finds none of the three in use. Popover texts are stored first and copied
 * into labels that exist only after the first showing, so content may be set at any time.
 * Disabling or hiding the button stops both timers and takes the extras away at once.
 */
#include "updates/updatetitlebutton.h"

#include "app/viewertheme.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {

constexpr int kShowDelayMs = 250;
// Long enough for the pointer to cross the 8 pixel gap between button and popover: entering the
// popover or the dismiss button stops the timer before it fires.
constexpr int kHideDelayMs = 160;
constexpr int kPopoverWidth = 340;
// The width used to measure the wrapped notes: a little less than the 312 pixels between the
// popover's margins (340 - 2 * 14), so the estimate tends to be too tall rather than too short.
constexpr int kNotesWidth = 304;
constexpr int kNotesMinimumHeight = 40;
constexpr int kNotesMaximumHeight = 220;
constexpr int kScreenMargin = 8;
constexpr qreal kCornerRadius = 5;

const char kPopoverSheet[] =
    "QFrame#titleBarUpdatePopover { background: #292929; border: 1px solid #505052; border-radius: 8px; }"
    "QLabel { background: transparent; color: #eeeeee; border: 0; font-size: 12px; }"
    "QLabel#updatePopoverTitle { font-size: 13px; font-weight: 600; }"
    "QLabel#updatePopoverStatus { color: #cccccc; }"
    "QScrollArea { background: transparent; border: 0; }";
const char kNotesSheet[] =
    "QLabel { background: transparent; color: #eeeeee; font-size: 12px; font-weight: 400; border: 0; }";

// Asks for the theme at every call, so a repaint is enough to pick up a theme change.
QColor themed(const char *dark, const char *light)
{
    return QColor(QLatin1String(viewer_theme::isDark() ? dark : light));
}

} // namespace

UpdateTitleButton::DismissButton::DismissButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("titleBarUpdateDismiss"));
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

UpdateTitleButton::DismissButton::~DismissButton() = default;

void UpdateTitleButton::DismissButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themed("#666666", "#cccccc"));
    // The half pixel inset keeps the smoothed edge inside the widget: at 16 pixels the circle runs
    // from 0.5 to 15.5.
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
    painter.setPen(QPen(themed("#ffffff", "#333333"), 1.25, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // Taken from a QRectF because the integer centre of a 16 pixel rectangle is 7, not 8. The
    // cross then spans 5.5 to 10.5 both ways.
    const QPointF centre = QRectF(rect()).center();
    constexpr qreal arm = 2.5;
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(arm, -arm), centre + QPointF(-arm, arm));
}

// The dismiss button gets the same parent as this button, since a child would be clipped at the
// button's edge and could not stick out over the corner.
UpdateTitleButton::UpdateTitleButton(QWidget *parent)
    : QPushButton(parent)
    , m_dismissButton(new DismissButton(parent))
{
    setObjectName(QStringLiteral("titleBarUpdateButton"));
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(24);
    QFont buttonFont = font();
    buttonFont.setPixelSize(12);
    // Weight on Qt 5's scale of 0 to 99, where 57 is Medium, between Normal (50) and DemiBold
    // (63).
    buttonFont.setWeight(57);
    setFont(buttonFont);

    // Kept as a plain address that eventFilter only compares with the watched object.
    m_dismissObject = m_dismissButton.data();
    m_dismissButton->hide();
    m_dismissButton->installEventFilter(this);

    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowDelayMs);
    QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { showPopover(); });
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    QObject::connect(&m_hideTimer, &QTimer::timeout, this, [this] { disengage(); });
}

UpdateTitleButton::~UpdateTitleButton()
{
    // A sibling, not a child: it would outlive the button.
    delete m_dismissButton.data();
}

// Keyboard focus counts like hovering, so the extras stay for a focused button after the pointer
// has left. paintEvent uses the same answer for the highlight.
bool UpdateTitleButton::engaged() const
{
    if (m_hovered || hasFocus())
        return true;
    if (m_dismissButton && (m_dismissButton->underMouse() || m_dismissButton->hasFocus()))
        return true;
    return m_popover && m_popover->isVisible() && m_popover->underMouse();
}

// Asks again when the timer fires, because the pointer or focus may have moved from one part to
// another since the timer was started.
void UpdateTitleButton::disengage()
{
    if (engaged())
        return;
    hideExtras();
    update();
}

void UpdateTitleButton::hideExtras()
{
    if (m_dismissButton)
        m_dismissButton->hide();
    if (m_popover)
        m_popover->hide();
}

// Works in the parent's coordinates, and mapTo needs that parent to be an ancestor of this button.
// For a button 100 wide at y = 4, the corner (92, -6) maps to y = -2 and is moved down to 0, so
// that the parent does not clip it.
void UpdateTitleButton::placeDismissButton()
{
    if (!m_dismissButton)
        return;
    QWidget *host = m_dismissButton->parentWidget();
    QPoint corner = host ? mapTo(host, QPoint(width() - 8, -6)) : QPoint(width() - 8, -6);
    if (corner.y() < 0)
        corner.setY(0);
    m_dismissButton->move(corner);
}

void UpdateTitleButton::syncDismissButton()
{
    if (!m_dismissButton)
        return;
    // Only showing here: the hide timer, hiding and disabling take it away.
    if (isVisible() && isEnabled() && engaged()) {
        placeDismissButton();
        m_dismissButton->show();
        m_dismissButton->raise();
    }
    // Needed even when nothing was shown: the highlight depends on engaged(), which may have
    // changed.
    update();
}

void UpdateTitleButton::buildPopover()
{
    // A window of its own, so the title bar does not clip it, yet owned by the button. It takes
    // neither activation nor focus from the main window.
    m_popover = new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_popover->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popover->setObjectName(QStringLiteral("titleBarUpdatePopover"));
    m_popover->installEventFilter(this);
    m_popover->setFixedWidth(kPopoverWidth);
    auto *layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    m_popoverTitleLabel = new QLabel(m_popover);
    m_popoverTitleLabel->setObjectName(QStringLiteral("updatePopoverTitle"));
    m_popoverStatusLabel = new QLabel(m_popover);
    m_popoverStatusLabel->setObjectName(QStringLiteral("updatePopoverStatus"));
    m_popoverStatusLabel->setWordWrap(true);

    m_popoverScroll = new QScrollArea(m_popover);
    m_popoverScroll->setObjectName(QStringLiteral("updatePopoverScroll"));
    m_popoverScroll->setFrameShape(QFrame::NoFrame);
    m_popoverScroll->setWidgetResizable(true);
    m_popoverScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_popoverScroll->viewport()->setAutoFillBackground(false);
    QScrollBar *bar = m_popoverScroll->verticalScrollBar();
    bar->setObjectName(QStringLiteral("updatePopoverScrollBar"));
    // A style of its own so that the thin themed bar looks the same whatever the platform style draws.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // setStyle does not take ownership, so the bar is made the parent that deletes the style.
        fusion->setParent(bar);
        bar->setStyle(fusion);
    }
    viewer_theme::applyStyle(bar, viewer_theme::scrollbars());

    m_popoverNotesLabel = new QLabel(m_popoverScroll);
    m_popoverNotesLabel->setObjectName(QStringLiteral("updatePopoverNotes"));
    // Notes are shown literally; markup in them is not interpreted.
    m_popoverNotesLabel->setTextFormat(Qt::PlainText);
    m_popoverNotesLabel->setWordWrap(true);
    m_popoverNotesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_popoverNotesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_popoverNotesLabel->setContextMenuPolicy(Qt::NoContextMenu);
    m_popoverNotesLabel->setAutoFillBackground(false);
    viewer_theme::applyStyle(m_popoverNotesLabel, QString::fromLatin1(kNotesSheet));
    m_popoverScroll->setWidget(m_popoverNotesLabel);

    layout->addWidget(m_popoverTitleLabel);
    layout->addWidget(m_popoverStatusLabel);
    layout->addWidget(m_popoverScroll);
    viewer_theme::applyStyle(m_popover, QString::fromLatin1(kPopoverSheet) + viewer_theme::scrollbars());
}

void UpdateTitleButton::showPopover()
{
    if (!isVisible() || !isEnabled() || m_popoverNotes.isEmpty())
        return;
    if (!m_popover)
        buildPopover();
    m_popoverTitleLabel->setText(m_popoverTitle);
    m_popoverStatusLabel->setText(m_popoverStatus);
    m_popoverNotesLabel->setText(m_popoverNotes);

    // Applies the style sheet's font first; otherwise the height below would be measured with the
    // wrong one.
    m_popoverNotesLabel->ensurePolished();
    const int textHeight = QFontMetrics(m_popoverNotesLabel->font())
                               .boundingRect(QRect(0, 0, kNotesWidth, 100000), Qt::TextWordWrap, m_popoverNotes)
                               .height();
    // A text height of 120 gives 128, 10 is raised to 40, and 400 is cut to 220 and scrolls.
    m_popoverScroll->setFixedHeight(qBound(kNotesMinimumHeight, textHeight + 8, kNotesMaximumHeight));
    m_popover->adjustSize();

    // Aligns the right edges: a button 100 wide and a popover 340 wide give an x offset of -240.
    QPoint position = mapToGlobal(QPoint(width() - m_popover->width(), height() + 8));
    QScreen *screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int left = area.left() + kScreenMargin;
        const int top = area.top() + kScreenMargin;
        // The inner qMax keeps the upper bound from falling below the lower one when the popover
        // is wider than the screen.
        position.setX(qBound(left, position.x(), qMax(left, area.right() - m_popover->width() - kScreenMargin)));
        position.setY(qBound(top, position.y(), qMax(top, area.bottom() - m_popover->height() - kScreenMargin)));
    }
    m_popover->move(position);
    m_popover->show();
    syncDismissButton();
}

void UpdateTitleButton::setPopoverContent(const QString &title, const QString &status, const QString &notes)
{
    if (title == m_popoverTitle && status == m_popoverStatus && notes == m_popoverNotes)
        return;
    // A change of status alone only swaps the label text; a new title or new notes also measure
    // and place a visible popover again.
    const bool notesChanged = !(title == m_popoverTitle && notes == m_popoverNotes);
    m_popoverTitle = title;
    m_popoverStatus = status;
    m_popoverNotes = notes;
    if (!m_popover)
        return;
    m_popoverTitleLabel->setText(title);
    m_popoverStatusLabel->setText(status);
    if (notesChanged) {
        m_popoverNotesLabel->setText(notes);
        if (m_popover->isVisible())
            showPopover();
    }
}

void UpdateTitleButton::setProgress(bool progressMode, int percent)
{
    if (progressMode == m_progressMode && percent == m_progressPercent)
        return;
    m_progressMode = progressMode;
    m_progressPercent = percent;
    update();
}

bool UpdateTitleButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // The notes take the place of an ordinary tooltip.
        showPopover();
        return true;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            m_showTimer.stop();
            m_hideTimer.stop();
            hideExtras();
        }
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

bool UpdateTitleButton::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here and still reaches the watched widget.
    if ((watched && watched == m_dismissObject) || (m_popover && watched == m_popover)) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::FocusIn:
            m_hideTimer.stop();
            syncDismissButton();
            break;
        case QEvent::Leave:
        case QEvent::FocusOut:
            m_hideTimer.start();
            break;
        default:
            break;
        }
    }
    return QPushButton::eventFilter(watched, event);
}

void UpdateTitleButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    syncDismissButton();
}

void UpdateTitleButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    m_hideTimer.start();
}

// The dismiss button appears at once, the notes after the delay. A hide timer still running does
// no harm, as disengage() finds m_hovered set.
void UpdateTitleButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    syncDismissButton();
    m_showTimer.start();
    QPushButton::enterEvent(event);
}

void UpdateTitleButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_showTimer.stop();
    m_hideTimer.start();
    update();
    QPushButton::leaveEvent(event);
}

void UpdateTitleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = viewer_theme::accentStorage();
    const QColor onAccent(viewer_theme::foreground(accent));
    // No highlight in progress mode, where the accent colour marks the finished part.
    const bool highlighted = isEnabled() && engaged() && !m_progressMode;
    const QColor background = highlighted ? accent : themed("#484848", "#dddddd");
    const QColor textColour = highlighted ? onAccent : themed("#eeeeee", "#333333");

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, background);
    painter.setFont(font());
    painter.setPen(textColour);
    painter.drawText(rect(), Qt::AlignCenter, text());

    if (m_progressMode && m_progressPercent > 0) {
        painter.save();
        QPainterPath filled;
        // At 25 percent a button 120 wide is filled up to x = 30. The intersection below keeps the
        // rounded corners and cuts off anything beyond the button.
        filled.addRect(QRectF(0, 0, width() * m_progressPercent / 100.0, height()));
        painter.setClipPath(shape.intersected(filled));
        painter.fillRect(rect(), accent);
        painter.setPen(onAccent);
        // Draws the text again inside the clip, so letters change colour exactly at the edge of
        // the bar.
        painter.drawText(rect(), Qt::AlignCenter, text());
        painter.restore();
    }
}

void UpdateTitleButton::moveEvent(QMoveEvent *event)
{
    QPushButton::moveEvent(event);
    placeDismissButton();
    // The popover's screen position was worked out when it was shown, so it is hidden rather than
    // left in the old place.
    if (m_popover)
        m_popover->hide();
}

void UpdateTitleButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeDismissButton();
}

void UpdateTitleButton::hideEvent(QHideEvent *event)
{
    // Reset here without relying on a leave event, so that the button does not come back
    // highlighted.
    m_hovered = false;
    m_showTimer.stop();
    m_hideTimer.stop();
    hideExtras();
    QPushButton::hideEvent(event);
}
