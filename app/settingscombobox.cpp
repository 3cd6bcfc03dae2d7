/*
 * Draws and drives a drop-down control: a painted trigger button that opens a separate popup
 * window holding a list. Texts and values sit in two parallel arrays indexed by row; the list
 * widget is a display copy that updateListLabels refreshes. Mouse and keyboard choices both end in
 * setCurrentIndex, which updates list and trigger and then emits the change signal. The trigger's
 * checked state stands for "popup open" and steers its painting, so each way of closing has to
 * clear it. Keys reach the control through one event filter installed on the trigger, the list and
 * the popup window.
 */
#include "app/settingscombobox.h"

#include "app/popupsurface.h"
#include "app/viewertheme.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The painted rows, the popup's height and its position above the trigger are all calculated from
// this value, so the rows must really have this height.
constexpr int kRowHeight = 36;
constexpr int kTriggerHeight = 38;
// Marks the row holding the control's value. It is kept apart from the list's selection, which
// moves with the arrow keys before anything is committed.
constexpr int kCurrentRole = Qt::UserRole + 1;
// Room around the popup frame for its shadow: left, top, right, bottom.
constexpr int kHostLeft = 10;
constexpr int kHostTop = 5;
constexpr int kHostRight = 10;
constexpr int kHostBottom = 14;
constexpr int kPopupGap = 6;

// Asks for the theme on each call, so colours fetched while painting follow a theme change at the
// next repaint.
QColor themed(const char *dark, const char *light)
{
    return QColor(QLatin1String(viewer_theme::isDark() ? dark : light));
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Written in the dark theme's colours; viewer_theme turns it into the sheet for the running theme
// when it is applied.
const QString &popupHostSheet()
{
    static const QString sheet = QStringLiteral(
        "QFrame#settingsComboPopupHost { background: transparent; border: 0; }"
        "QFrame#settingsComboPopup { background: #1c1c1c; border: 1px solid #393939; border-radius: 8px; }"
        "QListWidget#settingsComboList { background: transparent; border: 0; outline: 0; color: #eeeeee; }");
    return sheet;
}

// Without a compositor the transparent corners and shadow margin of a window show black: there the popup
// fills its whole window, square and opaque, without a shadow.
const QString &opaquePopupHostSheet()
{
    static const QString sheet = QStringLiteral(
        "QFrame#settingsComboPopupHost { background: #1c1c1c; border: 0; }"
        "QFrame#settingsComboPopup { background: #1c1c1c; border: 1px solid #393939; border-radius: 0; }"
        "QListWidget#settingsComboList { background: transparent; border: 0; outline: 0; color: #eeeeee; }");
    return sheet;
}

// Paints a popup row: a rounded fill for the current or hot row, a check mark for the current one,
// then the elided text. It relies on updateListLabels having set kCurrentRole on the items.
class ComboItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool dark = viewer_theme::isDark();
        const bool current = index.data(kCurrentRole).toBool();
        // The row under the mouse and the row reached by keyboard look the same.
        const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        const QRect row = option.rect;
        const QColor accent = viewer_theme::accentStorage();

        if (current || hot) {
            QColor fill;
            if (current)
                fill = withAlpha(accent, dark ? (hot ? 72 : 54) : (hot ? 46 : 32));
            else
                fill = themed("#2e2e2e", "#f0f0f0");
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            // One pixel is left free at the top and bottom, so the fills of neighbouring rows stay
            // two pixels apart.
            painter->drawRoundedRect(row.adjusted(0, 1, 0, -1), 5, 5);
        }

        QFont font = option.font;
        if (current) {
            const int x = row.left();
            const int middle = (row.top() + row.bottom()) / 2;
            QPen pen(accent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // The three points are the short stroke's start, the corner and the long stroke's end.
            // In a row at 0,0 that is 36 high, middle is (0 + 35) / 2 = 17, giving (12, 17.5),
            // (16, 21.5) and (24, 13).
            const QPointF check[] = {QPointF(x + 12, middle + 0.5), QPointF(x + 16, middle + 4.5),
                                     QPointF(x + 24, middle - 4)};
            painter->drawPolyline(check, 3);
            font.setWeight(QFont::DemiBold);
        }

        painter->setFont(font);
        painter->setPen(themed("#e8e8e8", "#242424"));
        // The text starts 36 pixels in whether or not a check mark is drawn, so the texts of all
        // rows line up.
        const QRect textRect(QPoint(row.left() + 36, row.top()), QPoint(row.right() - 12, row.bottom()));
        // Measured with the font set above, since the current row's heavier weight needs more room
        // than option.font would suggest.
        const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The height is fixed whatever the font. The width comes from the item's size hint once
        // updateListLabels has set it to 1, so long texts are elided and do not widen the list.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }
};

} // namespace

// The closed control: the current text and a chevron, painted here for both themes.
class ComboTriggerButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // The text is kept here and not in the button's own text property, so text() on the trigger
    // does not return it.
    void setPaintedText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);   // the painted text is invisible to assistive tools otherwise
        update();
    }

protected:
    // Replaces the button's style painting completely; the base class is not called, so every
    // state that should be visible has to be drawn here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = viewer_theme::accentStorage();
        const bool enabled = isEnabled();
        const bool checked = isChecked();
        const bool hover = underMouse() && enabled;
        // The half-pixel offset centres the one-pixel pen on a pixel row, which keeps the straight
        // edges sharp under antialiasing.
        const QRectF frame(0.5, 0.5, width() - 1, height() - 1);

        QColor border;
        // The order is the priority: disabled wins over open or focused, and these win over hover.
        if (!enabled)
            border = themed("#333333", "#e2e2e2");
        else if (checked || hasFocus())
            border = accent;
        else if (hover)
            border = themed("#5c5c5c", "#a8a8a8");
        else
            border = themed("#414141", "#d0d0d0");
        painter.setPen(QPen(border, 1));
        painter.setBrush(checked || hover ? themed("#222222", "#ffffff") : themed("#1c1c1c", "#ffffff"));
        painter.drawRoundedRect(frame, 6, 6);

        // A translucent accent ring while the popup is open. It lies partly outside the widget,
        // where it is clipped, so mainly its inner edge shows.
        if (checked) {
            painter.setPen(QPen(withAlpha(accent, 60), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame.adjusted(-1, -1, 1, 1), 7, 7);
        }

        painter.setPen(!enabled ? themed("#999999", "#666666") : themed("#eeeeee", "#242424"));
        // The text ends 40 pixels before the right edge; the chevron is centred 20 pixels before
        // it, so the two cannot meet.
        const QRect textRect(14, 0, width() - 54, height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width()));

        QColor chevron;
        if (!enabled)
            chevron = themed("#666666", "#b0b0b0");
        else if (checked)
            chevron = accent;
        else
            chevron = themed("#bdbdbd", "#666666");
        painter.setPen(QPen(chevron, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal cx = width() - 20;
        const qreal cy = height() / 2.0;
        // The sign flips the shape. At height 38, cy is 19: closed, the ends are at 16.75 and the
        // tip at 21.25; open, the two values swap.
        const qreal d = checked ? -2.25 : 2.25;   // down while closed, up while open
        painter.drawLine(QPointF(cx - 4.5, cy - d), QPointF(cx, cy + d));
        painter.drawLine(QPointF(cx, cy + d), QPointF(cx + 4.5, cy - d));
    }

private:
    QString m_text;
};

SettingsComboBox::SettingsComboBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsComboBox"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_trigger = new ComboTriggerButton(this);
    m_trigger->setObjectName(QStringLiteral("settingsComboTrigger"));
    m_trigger->setAttribute(Qt::WA_Hover);
    m_trigger->setCursor(Qt::PointingHandCursor);
    m_trigger->setCheckable(true);
    m_trigger->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the control lands on the trigger, where the event filter handles the keys.
    setFocusProxy(m_trigger);
    m_trigger->installEventFilter(this);
    // Inside a dialog a push button is otherwise auto-default and would take part in the dialog's
    // Enter handling.
    m_trigger->setAutoDefault(false);
    m_trigger->setFixedHeight(kTriggerHeight);
    m_trigger->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_trigger);

    // Created without a parent because it is a window of its own, so the destructor has to delete
    // it. The system's shadow is turned off as the frame brings its own effect.
    m_popupHost = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_popupHost->setObjectName(QStringLiteral("settingsComboPopupHost"));
    m_popupHost->setAttribute(Qt::WA_TranslucentBackground);
    // A press on the trigger that closes the popup must not reach the trigger again and reopen it.
    m_popupHost->setAttribute(Qt::WA_NoMouseReplay);
    m_popupHost->installEventFilter(this);
    viewer_theme::applyStyle(m_popupHost, popupHostSheet());
    auto *hostLayout = new QVBoxLayout(m_popupHost);
    hostLayout->setContentsMargins(kHostLeft, kHostTop, kHostRight, kHostBottom);
    hostLayout->setSpacing(0);

    m_popup = new QFrame(m_popupHost);
    m_popup->setObjectName(QStringLiteral("settingsComboPopup"));
    m_shadow = new QGraphicsDropShadowEffect(m_popup);
    m_shadow->setBlurRadius(22);
    m_shadow->setOffset(0, 4);
    m_popup->setGraphicsEffect(m_shadow);
    hostLayout->addWidget(m_popup);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(6, 6, 6, 6);
    popupLayout->setSpacing(0);

    m_list = new QListWidget(m_popup);
    m_list->setObjectName(QStringLiteral("settingsComboList"));
    m_list->installEventFilter(this);
    // The view does not take ownership of a delegate; the list as its parent deletes it.
    m_list->setItemDelegate(new ComboItemDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setWordWrap(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // The frame's size comes from the row count, not from the list's own minimum.
    m_list->setMinimumSize(1, 1);
    popupLayout->addWidget(m_list);

    connect(m_trigger, &QPushButton::clicked, this, &SettingsComboBox::togglePopup);
    // The index is committed first, so slots of currentIndexChanged run while the popup is still
    // visible.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        setCurrentIndex(m_list->row(item));
        hidePopup();
    });
    // Closes an open popup when focus moves anywhere but the popup or the trigger, including to no
    // widget at all. The connection is kept so that the destructor can cut it.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!m_popupHost->isVisible())
            return;
        if (now && (now == m_popupHost || m_popupHost->isAncestorOf(now) || now == m_trigger))
            return;
        hidePopup();
    });
}

SettingsComboBox::~SettingsComboBox()
{
    // Must come before the delete: removing a focused popup can change the focus, and the lambda
    // would then use the half-destroyed popup. Qt itself would cut the connection only later, in
    // the QObject destructor.
    disconnect(m_focusConnection);
    delete m_popupHost;
}

void SettingsComboBox::addItem(const QString &text, const QVariant &value)
{
    m_texts.append(text);
    m_values.append(value);
    m_list->addItem(text);
    // The first item added to an empty control becomes current and emits currentIndexChanged(0),
    // so a slot connected before filling is called during it.
    if (m_currentIndex < 0)
        setCurrentIndex(0);
    else
        updateListLabels();
}

void SettingsComboBox::setCurrentIndex(int index)
{
    // An index out of range is ignored, -1 included; only clear() takes the control back to having
    // no current item.
    if (index < 0 || index >= m_texts.size())
        return;
    if (index == m_currentIndex) {
        updateListLabels();
        return;
    }
    // Set before updateListLabels, which compares each row with it. The signal comes last so that
    // slots see the list, the trigger and currentData already updated.
    m_currentIndex = index;
    m_list->setCurrentRow(index);
    updateListLabels();
    m_trigger->setPaintedText(m_texts.at(index));
    emit currentIndexChanged(index);
}

QVariant SettingsComboBox::currentData() const
{
    return m_currentIndex >= 0 ? m_values.at(m_currentIndex) : QVariant();
}

int SettingsComboBox::findData(const QVariant &value) const
{
    // Gives the first match, or -1 when there is none. Passing that -1 to setCurrentIndex leaves
    // the selection as it was.
    return m_values.indexOf(value);
}

void SettingsComboBox::setItemText(int index, const QString &text)
{
    // Changing a text, even the current one, emits no signal, as the index stays the same.
    if (index < 0 || index >= m_texts.size())
        return;
    m_texts[index] = text;
    updateListLabels();
    if (index == m_currentIndex)
        m_trigger->setPaintedText(text);
}

void SettingsComboBox::clear()
{
    // Emits nothing. With the index back at -1 the next addItem selects its item and emits 0, even
    // if 0 was current before.
    m_texts.clear();
    m_values.clear();
    m_list->clear();
    m_currentIndex = -1;
    m_trigger->setPaintedText(QString());
}

void SettingsComboBox::setMaxVisibleItems(int count)
{
    // At least one row, so that the popup's height cannot shrink to its padding alone. The value
    // is read when the popup is next shown.
    m_maxVisibleItems = std::max(1, count);
}

void SettingsComboBox::setExpandPopupToContent(bool expand)
{
    m_expandPopupToContent = expand;
}

void SettingsComboBox::setControlWidth(int width)
{
    // Kept for the size hints as well, which return this width instead of measuring the texts when
    // it is above zero.
    m_controlWidth = width;
    setFixedWidth(width);
    m_trigger->setFixedWidth(width);
    updateGeometry();
}

int SettingsComboBox::contentWidthHint() const
{
    // The same width that short texts give: 70 as the least text width plus 72. A text 100 wide
    // gives 172. The trigger's painting uses 54 of the 72 around the text.
    if (m_texts.isEmpty())
        return 142;
    const QFontMetrics metrics = m_trigger->fontMetrics();
    int widest = 0;
    for (const QString &text : m_texts)
        widest = std::max(widest, std::max(70, metrics.horizontalAdvance(text)));
    return widest + 72;
}

QSize SettingsComboBox::sizeHint() const
{
    return QSize(m_controlWidth > 0 ? m_controlWidth : contentWidthHint(), kTriggerHeight);
}

QSize SettingsComboBox::minimumSizeHint() const
{
    return QSize(m_controlWidth > 0 ? m_controlWidth : 142, kTriggerHeight);
}

int SettingsComboBox::popupWidthHint() const
{
    // This is the frame's width without the shadow margins, which showPopup adds.
    if (!m_expandPopupToContent)
        return width();
    if (m_texts.isEmpty())
        return width() + 12;
    const QFontMetrics metrics = m_list->fontMetrics();
    int widest = 0;
    for (const QString &text : m_texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // 48 of the 64 are the row's text insets, the rest is spare; the 12 is the layout's padding of
    // 6 on each side. With a control 200 wide and a widest text of 180 this gives max(200, 244) +
    // 12 = 256.
    return std::max(width(), widest + 64) + 12;
}

int SettingsComboBox::popupHeightHint() const
{
    // The 12 is the padding above and below the list. With at most 8 visible rows, 20 items give 8
    // * 36 + 12 = 300 and 3 items give 120.
    return std::min(m_maxVisibleItems, int(m_texts.size())) * kRowHeight + 12;
}

void SettingsComboBox::showPopup()
{
    if (m_texts.isEmpty())
        return;
    const bool dark = viewer_theme::isDark();
    // The theme, and whether a compositor runs, may have changed since the popup was last shown.
    const bool translucent = popup_surface::translucencyAvailable();
    const QString darkSheet = translucent ? popupHostSheet() : opaquePopupHostSheet();
    const QString sheet = viewer_theme::style(darkSheet);
    // Compared first so that the sheet is set again only when the theme or the compositor state
    // has changed it.
    if (m_popupHost->styleSheet() != sheet)
        viewer_theme::applyStyle(m_popupHost, darkSheet);
    // The size and position below use these same margins; with none, window and frame coincide.
    const QMargins margins = translucent ? QMargins(kHostLeft, kHostTop, kHostRight, kHostBottom) : QMargins();
    m_popupHost->layout()->setContentsMargins(margins);
    m_shadow->setEnabled(translucent);
    m_shadow->setColor(QColor(0, 0, 0, dark ? 150 : 46));

    // Needed when a key or a caller opens the popup, as no click has checked the trigger then.
    m_trigger->setChecked(true);
    updateListLabels();
    // Brings the list back from a row that was browsed to earlier but not committed.
    if (m_currentIndex >= 0)
        m_list->setCurrentRow(m_currentIndex);

    const int frameWidth = popupWidthHint();
    const int frameHeight = popupHeightHint();
    m_popupHost->resize(frameWidth + margins.left() + margins.right(), frameHeight + margins.top() + margins.bottom());

    const QPoint anchor = m_trigger->mapToGlobal(QPoint(0, m_trigger->height() + kPopupGap));
    int x = anchor.x();
    int y = anchor.y();
    // The anchor lies below the trigger and may fall outside every screen, hence the fallback.
    QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Moves the frame left until it fits, but not past the left edge. With area.right() 1919,
        // x 1800 and a width of 256, x becomes 1663.
        if (x + frameWidth > area.right())
            x = std::max(area.left(), area.right() - frameWidth);
        if (y + frameHeight > area.bottom()) {
            const int rows = std::min(m_maxVisibleItems, int(m_texts.size()));
            // Places the frame above the trigger. The 18 is the 12 of padding in the frame's
            // height plus the gap of 6, so it must follow both. For a trigger top at 900 and 8
            // rows, y is 594 and the 300 high frame ends at 894.
            y = m_trigger->mapToGlobal(QPoint(0, 0)).y() - rows * kRowHeight - 18;
        }
    }
    // x and y are meant for the visible frame, so the window starts further out by its shadow
    // margin.
    m_popupHost->move(x - margins.left(), y - margins.top());
    if (QListWidgetItem *item = m_list->item(m_currentIndex))
        m_list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    m_popupHost->show();
    m_popupHost->raise();
    // The arrow keys need the list focused, and the focus lambda keeps the popup open because the
    // list lies inside it.
    m_list->setFocus(Qt::PopupFocusReason);
}


void SettingsComboBox::hidePopup()
{
    // Leaves the focus alone, so that closing because focus went elsewhere does not pull it back;
    // closeFromPopup is the variant that returns it to the trigger.
    m_popupHost->hide();
    m_trigger->setChecked(false);
}

void SettingsComboBox::togglePopup()
{
    if (m_popupHost->isVisible()) {
        hidePopup();
        return;
    }
    showPopup();
    // The click has already checked the trigger; with nothing to show it must not stay checked.
    m_trigger->setChecked(m_popupHost->isVisible());
}

void SettingsComboBox::commitRow(int row)
{
    setCurrentIndex(row);
}

void SettingsComboBox::updateListLabels()
{
    // Rewrites every row from m_texts and m_currentIndex, so it has to run after either changes.
    // The hint's width of 1 keeps texts from setting the row width.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setData(Qt::DisplayRole, m_texts.value(row));
        item->setData(kCurrentRole, row == m_currentIndex);
        item->setData(Qt::SizeHintRole, QSize(1, kRowHeight));
    }
}

void SettingsComboBox::closeFromPopup()
{
    // Hidden before the focus moves, so the focus lambda sees a closed popup and returns at once.
    hidePopup();
    m_trigger->setFocus(Qt::PopupFocusReason);
}

// Changes the value directly with Home, End and the arrows, without opening the popup. Returning
// true consumes the key; false hands it on to the button.
bool SettingsComboBox::handleTriggerKey(QKeyEvent *key)
{
    const bool alt = key->modifiers() & Qt::AltModifier;
    // -1 could not serve as the marker, because Up on row 0 yields it and means "stay at the first
    // row".
    int target = -2;   // -2: the key opens the popup instead of committing a row
    switch (key->key()) {
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count() - 1;
        break;
    case Qt::Key_Up:
        target = m_currentIndex - 1;
        break;
    case Qt::Key_Down:
        // Alt+Down leaves the marker in place and so opens the popup.
        if (!alt)
            target = m_currentIndex + 1;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        break;
    default:
        return false;
    }
    // Has to come before the clamp, whose upper bound would be -1 without items.
    if (count() == 0)
        return true;
    if (target == -2)
        showPopup();
    else
        commitRow(std::clamp(target, 0, count() - 1));
    return true;
}

// Accepting keys commit the list's row and Escape closes without committing. Other keys, the
// arrows among them, return false and go to the list, which moves only its own row.
bool SettingsComboBox::handlePopupKey(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const int row = m_list->currentRow();
        if (row >= 0 && row < count())
            commitRow(row);
        // Puts the focus on the trigger before the Tab handling below, so that moving on starts
        // from this control and not from the popup window.
        closeFromPopup();
        if (key->key() == Qt::Key_Tab)
            focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
        else if (key->key() == Qt::Key_Backtab)
            focusNextPrevChild(false);
        return true;
    }
    case Qt::Key_Escape:
        closeFromPopup();
        return true;
    default:
        return false;
    }
}

bool SettingsComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Qt closes a popup window itself on a press outside it, without hidePopup; this keeps the
    // trigger's state in step.
    if (watched == m_popupHost && event->type() == QEvent::Hide)
        m_trigger->setChecked(false);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_trigger)
            return handleTriggerKey(key);
        // The popup window is watched too, for keys that arrive there and not at the list.
        if (watched == m_list || watched == m_popupHost)
            return handlePopupKey(key);
    }
    return QWidget::eventFilter(watched, event);
}
