/*
 * Lays out the image canvas with two page buttons and an animation panel floating over it, and
 * turns clicks, pointer moves and slider drags into request signals. buildUi creates the children
 * once, and the setters rely on them. Playback state comes in through setAnimationState, which
 * stores it and refreshes the panel. Seeks go the other way: a dragged slider value waits in
 * m_pendingSeekFrame until a timer sends it, and releasing the slider sends the final frame at
 * once. The floating widgets belong to no page layout, so resizeEvent places them again.
 */
#include "viewer/imageviewerwidget.h"

#include "app/svgtoolbutton.h"
#include "app/viewertheme.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/imageviewerwidgetpanel.h"
#include "viewer/mediaseekslider.h"
#include "viewer/viewerpagebutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kEdgeMargin = 28;
// Width of the strip at each side of the page in which the pointer brings up that side's button.
constexpr int kEdgeZone = 96;
constexpr int kPanelHeight = 40;
constexpr int kPanelMaxWidth = 440;
constexpr int kPanelInset = 8;
// Limits the seeks sent during a drag to one per 40 ms, about 25 a second.
constexpr int kSeekIntervalMs = 40;

// NoFocus keeps a click on the panel from taking the keyboard focus away from the canvas.
SvgToolButton *panelButton(QWidget *panel, const QString &name, const QString &icon, int iconSide)
{
    auto *button = new SvgToolButton(panel);
    button->setObjectName(name);
    button->setFixedSize(24, 32);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setSvg(icon);
    return button;
}

// The buttons show only an icon, so the tooltip text also serves as the name that screen readers
// announce.
void setToolTipAndName(QWidget *widget, const QString &text)
{
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

} // namespace

ImageViewerWidget::ImageViewerWidget(QWidget *parent)
    : QWidget(parent)
{
    // The page's own background comes from its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    buildUi();
    // The second rule selects the canvas by the object name set in buildUi; the two have to change
    // together.
    viewer_theme::applyStyle(this, QStringLiteral("ImageViewerWidget { background: #242424; }"
                                                  "ImagePreviewLabel#viewerCanvas { background: #242424; }"));
}

ImageViewerWidget::~ImageViewerWidget() = default;

void ImageViewerWidget::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_preview = new ImagePreviewLabel(this);
    m_preview->setObjectName(QStringLiteral("viewerCanvas"));
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_preview->installEventFilter(this);
    layout->addWidget(m_preview, 1);
    // updateEdgeButtons runs only on mouse moves over the canvas, so this callback hides the
    // buttons at the moment a swipe begins.
    m_preview->slideOverlay()->swipeStarted = [this] { hideEdgeButtons(); };

    m_previousPageButton = createEdgeButton(QStringLiteral(":/icons/arrow_left.svg"), uiText(QStringLiteral("previous")));
    m_nextPageButton = createEdgeButton(QStringLiteral(":/icons/arrow_right.svg"), uiText(QStringLiteral("next")));
    connect(m_previousPageButton, &QToolButton::clicked, this, &ImageViewerWidget::previousImageRequested);
    connect(m_nextPageButton, &QToolButton::clicked, this, &ImageViewerWidget::nextImageRequested);

    m_animationControls = new AnimationControlsPanel(this);
    m_animationControls->setObjectName(QStringLiteral("imageAnimationControls"));
    m_animationControls->setFixedHeight(kPanelHeight);
    m_animationControls->hide();
    auto *panelLayout = new QHBoxLayout(m_animationControls);
    panelLayout->setContentsMargins(6, 0, 14, 0);
    panelLayout->setSpacing(8);

    auto *handle = new AnimationDragHandle(m_animationControls);
    handle->setObjectName(QStringLiteral("imageAnimationDragHandle"));
    handle->setFixedSize(16, 32);
    handle->setCursor(Qt::OpenHandCursor);
    // Hover tracking repaints the grip when the pointer enters or leaves it; its paintEvent picks
    // the dot brightness from underMouse().
    handle->setAttribute(Qt::WA_Hover);
    handle->m_moveTo = [this](const QPoint &position) { moveAnimationControls(position); };
    // Only the flag is cleared. The stored fractions stay but are ignored until the next drag
    // overwrites them.
    handle->m_reset = [this] {
        m_animationControlsMoved = false;
        positionAnimationControls();
    };

    m_animationPlayButton = panelButton(m_animationControls, QStringLiteral("imageAnimationPlay"),
                                        QStringLiteral(":/icons/video_play.svg"), 20);
    m_animationPreviousButton = panelButton(m_animationControls, QStringLiteral("imageAnimationPreviousFrame"),
                                            QStringLiteral(":/icons/frame_previous.svg"), 16);
    m_animationSlider = new MediaSeekSlider(m_animationControls);
    m_animationSlider->setObjectName(QStringLiteral("imageAnimationSeek"));
    m_animationSlider->setFixedHeight(20);
    m_animationSlider->setMinimumWidth(80);
    m_animationSlider->setFocusPolicy(Qt::NoFocus);
    m_animationSlider->setCursor(Qt::PointingHandCursor);
    m_animationFrameLabel = new QLabel(m_animationControls);
    m_animationFrameLabel->setObjectName(QStringLiteral("imageAnimationFrameLabel"));
    m_animationFrameLabel->setAlignment(Qt::AlignCenter);
    m_animationNextButton = panelButton(m_animationControls, QStringLiteral("imageAnimationNextFrame"),
                                        QStringLiteral(":/icons/frame_next.svg"), 16);

    panelLayout->addWidget(handle);
    panelLayout->addWidget(m_animationPlayButton);
    panelLayout->addWidget(m_animationPreviousButton);
    panelLayout->addWidget(m_animationSlider, 1);
    panelLayout->addWidget(m_animationFrameLabel);
    panelLayout->addWidget(m_animationNextButton);
    // The id selectors depend on the object names set above. Transparent backgrounds let the
    // rounded box painted by the panel show through.
    m_animationControls->setStyleSheet(QStringLiteral(
        "QWidget#imageAnimationControls, QWidget#imageAnimationDragHandle { background: transparent; }"
        "QLabel { color: white; background: transparent; font-size: 13px; }"
        "QToolButton, QSlider { background: transparent; border: none; }"));

    m_animationSeekTimer = new QTimer(this);
    m_animationSeekTimer->setSingleShot(true);
    m_animationSeekTimer->setInterval(kSeekIntervalMs);
    connect(m_animationSeekTimer, &QTimer::timeout, this, &ImageViewerWidget::sendPendingSeek);
    connect(m_animationSlider, &QSlider::valueChanged, this, [this](int value) {
        // Only the user's drag seeks; values set by setAnimationState arrive with signals blocked.
        if (!m_animationSlider->isSliderDown())
            return;
        updateAnimationFrameLabel(value);
        m_pendingSeekFrame = value;
        // A running timer is not restarted, or a steady drag would put off the seek until the
        // pointer paused. With frames 3, 5 and 9 arriving at 0, 10 and 25 ms, only frame 9 is
        // sent, at 40 ms.
        if (!m_animationSeekTimer->isActive())
            m_animationSeekTimer->start();
    });
    // The timer is stopped and the waiting frame dropped first, so that no older seek can follow
    // the final one.
    connect(m_animationSlider, &QSlider::sliderReleased, this, [this] {
        m_animationSeekTimer->stop();
        m_pendingSeekFrame = -1;
        emit seekAnimationFrameRequested(m_animationSlider->value());
    });
    connect(m_animationPlayButton, &QToolButton::clicked, this, &ImageViewerWidget::toggleAnimationRequested);
    connect(m_animationPreviousButton, &QToolButton::clicked, this,
            &ImageViewerWidget::previousAnimationFrameRequested);
    connect(m_animationNextButton, &QToolButton::clicked, this, &ImageViewerWidget::nextAnimationFrameRequested);

    // Fills in icons, tooltips and label width and leaves the panel hidden. It touches the panel's
    // widgets, so it must come after they are all created.
    setAnimationState(false, false, 0, 0);
}

// The button is a child of the page and starts hidden; updateEdgeButtons alone decides when it
// shows.
ViewerPageButton *ImageViewerWidget::createEdgeButton(const QString &path, const QString &toolTip)
{
    auto *button = new ViewerPageButton(path, this, false);
    button->setObjectName(QStringLiteral("edgePageButton"));
    button->setToolTip(toolTip);
    button->hide();
    return button;
}

// The text comes from tr(), so the translator for a new language has to be installed before
// setLanguage reads the strings again. An unknown key is returned unchanged.
QString ImageViewerWidget::uiText(const QString &key) const
{
    if (key == QLatin1String("noImage"))
        return tr("No image opened");
    if (key == QLatin1String("previous"))
        return tr("Previous image");
    if (key == QLatin1String("next"))
        return tr("Next image");
    return key;
}

// The canvas takes the focus only when there is an image to act on. The accessible description
// becomes the pixel size, such as "1920 x 1080", or the "no image" text for a null image.
void ImageViewerWidget::setImage(const QImage &image)
{
    m_preview->setImage(image);
    if (!image.isNull())
        m_preview->setFocus(Qt::OtherFocusReason);
    setAccessibleDescription(image.isNull() ? uiText(QStringLiteral("noImage"))
                                            : QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
}

void ImageViewerWidget::setStatusText(const QString &text)
{
    setAccessibleDescription(text);
}

// An empty result still replaces the lines on the canvas but leaves the accessible description as
// it was. Singular and plural are separate source strings because, without a translation, %n is
// only replaced by the number.
void ImageViewerWidget::setOcrLines(const QVector<OcrLine> &lines)
{
    m_preview->setOcrLines(lines);
    if (!lines.isEmpty())
        setAccessibleDescription(lines.size() == 1 ? tr("OCR done: %n line", nullptr, 1)
                                                   : tr("OCR done: %n lines", nullptr, lines.size()));
}

QString ImageViewerWidget::selectedText() const
{
    return m_preview ? m_preview->selectedText() : QString();
}

// Switching off hides the buttons at once; switching on shows nothing until the next mouse move
// over the canvas.
void ImageViewerWidget::setCanSwitchImage(bool can)
{
    m_canSwitchImage = can;
    if (!can)
        hideEdgeButtons();
}

void ImageViewerWidget::setLanguage(const QString &language)
{
    m_language = language;
    m_preview->setLanguage(language);
    m_previousPageButton->setToolTip(uiText(QStringLiteral("previous")));
    m_nextPageButton->setToolTip(uiText(QStringLiteral("next")));
    // With an image loaded, the description may hold its size, a status or an OCR result, so it is
    // kept.
    if (!m_preview->hasImage())
        setAccessibleDescription(uiText(QStringLiteral("noImage")));
    // Passing the stored state back in changes no playback value; it only renews the translated
    // tooltips.
    setAnimationState(m_animated, m_animationPlaying, m_animationFrame, m_animationFrameCount);
}

void ImageViewerWidget::hideEdgeButtons()
{
    if (m_previousPageButton)
        m_previousPageButton->hide();
    if (m_nextPageButton)
        m_nextPageButton->hide();
}

void ImageViewerWidget::positionEdgeButtons()
{
    if (!m_previousPageButton || !m_nextPageButton)
        return;
    const int y = qMax(0, (height() - m_previousPageButton->height()) / 2);
    m_previousPageButton->move(kEdgeMargin, y);
    // On a page too narrow for both buttons, the right one stops at the left margin instead of
    // moving off the page.
    m_nextPageButton->move(qMax(width() - m_nextPageButton->width() - kEdgeMargin, kEdgeMargin), y);
    m_previousPageButton->raise();
    m_nextPageButton->raise();
}

// Takes a point in page coordinates. On a page 1000 wide, the previous button shows for x from 0
// to 96 and the next button for 904 to 1000; below 192 the strips overlap and both can show. A
// swipe in progress, an inactive window, disabled switching or a missing image hides both.
void ImageViewerWidget::updateEdgeButtons(const QPoint &point)
{
    const ImageSlideOverlay *overlay = m_preview ? m_preview->slideOverlay() : nullptr;
    const bool swiping = overlay
        && ((overlay->isTracking() && overlay->axis() == 1) || overlay->isSettling() || overlay->isCommitted());
    if (swiping || !window()->isActiveWindow() || !m_canSwitchImage || !m_preview || !m_preview->hasImage()) {
        hideEdgeButtons();
        return;
    }
    positionEdgeButtons();
    const int x = point.x();
    m_previousPageButton->setVisible(x >= 0 && x <= kEdgeZone);
    m_nextPageButton->setVisible(x >= width() - kEdgeZone && x <= width());
}

bool ImageViewerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_preview && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        // The event position is relative to the canvas, while the edge strips are measured on the
        // page. The event is then passed on, so the canvas still handles it.
        updateEdgeButtons(m_preview->mapTo(this, move->pos()));
    }
    return QWidget::eventFilter(watched, event);
}

// Moving from the canvas onto an edge button does not end up here, because the buttons are
// children of the page.
void ImageViewerWidget::leaveEvent(QEvent *event)
{
    hideEdgeButtons();
    QWidget::leaveEvent(event);
}

void ImageViewerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    positionEdgeButtons();
    positionAnimationControls();
}

// Takes a zero-based frame. It can be called at any time, even in the middle of a slider drag, and
// then leaves the handle and the label with the user.
void ImageViewerWidget::setAnimationState(bool animated, bool playing, int frame, int frameCount)
{
    m_animated = animated;
    m_animationPlaying = playing;
    m_animationFrame = frame;
    m_animationFrameCount = frameCount;

    // The second argument is inverted: it is true while the animation is not playing.
    m_preview->setAnimationMenuState(animated, !playing);

    m_animationPlayButton->setSvg(playing ? QStringLiteral(":/icons/video_pause.svg")
                                          : QStringLiteral(":/icons/video_play.svg"));
    setToolTipAndName(m_animationPlayButton, playing ? tr("Pause · Space") : tr("Play / replay · Space"));
    setToolTipAndName(m_animationPreviousButton, tr("Previous frame"));
    setToolTipAndName(m_animationNextButton, tr("Next frame"));
    if (QWidget *handle = m_animationControls->findChild<QWidget *>(QStringLiteral("imageAnimationDragHandle")))
        handle->setToolTip(tr("Drag to move · double-click to reset"));

    // Twelve frames give the range 0 to 11. With no frame or a single one the range is 0 to 0 and
    // the slider is disabled.
    const int last = frameCount >= 2 ? frameCount - 1 : 0;
    m_animationSlider->setRange(0, last);
    m_animationSlider->setEnabled(frameCount > 1);
    m_animationSlider->setToolTip(tr("Drag to choose a frame"));
    // Progress reported during a drag must not pull the handle away from the pointer.
    if (!m_animationSlider->isSliderDown()) {
        const QSignalBlocker blocker(m_animationSlider);
        m_animationSlider->setValue(qMax(0, qMin(frame, last)));
    }

    // The width is measured on the longest text, such as "12 / 12", so the slider beside the label
    // does not change size as the frame number grows. An unknown count reserves four digits.
    const QString sample = frameCount >= 1 ? QStringLiteral("%1 / %1").arg(frameCount) : QStringLiteral("0000");
    m_animationFrameLabel->setFixedWidth(m_animationFrameLabel->fontMetrics().horizontalAdvance(sample) + 4);
    updateAnimationFrameLabel(m_animationSlider->isSliderDown() ? m_animationSlider->value() : frame);

    m_animationControls->setVisible(animated);
    // A new label width can change the panel's minimum width, so its size and place are worked out
    // again.
    if (animated)
        positionAnimationControls();
}

// Shows the zero-based index counted from one: index 4 of 12 gives "5 / 12", or just "5" when the
// count is unknown.
void ImageViewerWidget::updateAnimationFrameLabel(int index)
{
    const QString text = m_animationFrameCount < 1
        ? QString::number(index + 1)
        : QStringLiteral("%1 / %2").arg(index + 1).arg(m_animationFrameCount);
    m_animationFrameLabel->setText(text);
    m_animationFrameLabel->setToolTip(tr("Frame %1").arg(text));
}

void ImageViewerWidget::sendPendingSeek()
{
    if (m_pendingSeekFrame < 0)
        return;
    const int frame = m_pendingSeekFrame;
    // Cleared before the signal, so a value stored while the receivers run is not wiped
    // afterwards.
    m_pendingSeekFrame = -1;
    emit seekAnimationFrameRequested(frame);
}

// Gives the panel width and how far its top left corner can travel. A 1000 x 700 page gives width
// 440, dx 544 and dy 644. The layout's minimum wins over the page width, so the controls are not
// squeezed. The inner qMax keeps dx and dy from going negative on a small page.
ImageViewerWidget::PanelTravel ImageViewerWidget::panelTravel() const
{
    const int minimum = m_animationControls->layout() ? m_animationControls->layout()->minimumSize().width() : 0;
    const int panelWidth = qMax(minimum, qMin(kPanelMaxWidth, width() - 32));
    return {panelWidth, qMax(width() - panelWidth, 16) - 16, qMax(height() - kPanelHeight, 16) - 16};
}

// A panel that was dragged keeps its relative place: fraction 0.5 gives x 280 on a page 1000 wide
// and 380 on one 1200 wide. Otherwise it is centred with 16 pixels below it, at (280, 644) on a
// 1000 x 700 page.
void ImageViewerWidget::positionAnimationControls()
{
    if (!m_animationControls)
        return;
    const PanelTravel travel = panelTravel();
    m_animationControls->resize(travel.width, kPanelHeight);
    QPoint position;
    if (m_animationControlsMoved) {
        position = QPoint(int(std::lround(m_animationControlsX * travel.dx)) + kPanelInset,
                          int(std::lround(m_animationControlsY * travel.dy)) + kPanelInset);
    } else {
        position = QPoint(travel.dx / 2 + kPanelInset, qMax(height(), 64) - 56);
    }
    m_animationControls->move(position);
    m_animationControls->raise();
}

// Clamps the wanted position to the page and stores it as fractions of the travel, which
// positionAnimationControls turns back into pixels after a resize.
void ImageViewerWidget::moveAnimationControls(const QPoint &position)
{
    const PanelTravel travel = panelTravel();
    const int x = qBound(kPanelInset, position.x(), kPanelInset + travel.dx);
    const int y = qBound(kPanelInset, position.y(), kPanelInset + travel.dy);
    m_animationControlsMoved = true;
    // Without any travel a fraction would divide by zero; the fallbacks stand for centred and at
    // the bottom once the page grows.
    m_animationControlsX = travel.dx == 0 ? 0.5 : double(x - kPanelInset) / travel.dx;
    m_animationControlsY = travel.dy == 0 ? 1.0 : double(y - kPanelInset) / travel.dy;
    m_animationControls->move(x, y);
}
