/*
 * Holds the canvas's view state and derives its geometry from it. The state is the image, a fit
 * flag, a custom scale, a pan offset measured from the centred position, and a rotation in quarter
 * turns. currentScale() picks the fitted or the custom scale, imageDisplayRect() places the turned
 * image with it, and imageToDisplayTransform() builds on that rectangle. Since these helpers read
 * the members directly, a method that changes the view sets the flag, scale and rotation first and
 * clamps the pan afterwards. A new image resets the view, and decoded detail and downscales are
 * dropped along with their source.
 */
#include "viewer/imagepreviewlabel.h"

#include "app/clipboardimage.h"
#include "viewer/imagepreviewlabelinternal.h"
#include "viewer/imageslideoverlay.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QSvgRenderer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 8.0;
// zoomIn() multiplies by this and zoomOut() divides by it, so one undoes the other except where
// clampScale() cuts in.
constexpr double kZoomStep = 1.25;

double clampScale(double scale)
{
    return std::clamp(scale, kMinScale, kMaxScale);
}

bool isQuarterTurn(int degrees)
{
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

} // namespace

ImagePreviewLabel::ImagePreviewLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // The label's own size hint must not steer the layout: a large picture would otherwise push
    // the window apart.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(240, 240);
    setFocusPolicy(Qt::StrongFocus);
    // Move events are wanted without a pressed button too.
    setMouseTracking(true);

    m_loadingOverlay = canvas_internal::createLoadingOverlay(this);

    m_downscaleTimer = new QTimer(this);
    m_downscaleTimer->setSingleShot(true);
    m_downscaleTimer->setInterval(50);
    connect(m_downscaleTimer, &QTimer::timeout, this, &ImagePreviewLabel::requestDownscale);

    m_flashTimer = new QTimer(this);
    // Not single-shot: flashTick() is called every 80 ms until the timer is stopped.
    m_flashTimer->setInterval(80);
    connect(m_flashTimer, &QTimer::timeout, this, &ImagePreviewLabel::flashTick);

    m_regionDecoder = defaultRegionDecoder();
}

ImagePreviewLabel::~ImagePreviewLabel()
{
    // A running detail job must not keep decoding for a canvas that is gone.
    cancel(m_detailCancel);
}

void ImagePreviewLabel::resetSlideOverlay()
{
    if (m_slideOverlay)
        m_slideOverlay->reset();
}

// A running animation would go on writing the pan offset through the panOffset property, so
// methods that set a new view call this first.
void ImagePreviewLabel::stopPanAnimation()
{
    if (m_panAnimation && m_panAnimation->state() != QAbstractAnimation::Stopped)
        m_panAnimation->stop();
}

void ImagePreviewLabel::invalidateDownscale()
{
    // A job already running is not stopped here and m_downscaleRunning stays as it is; the job's
    // generation number merely falls behind the current one.
    ++m_downscaleGeneration;
    m_downscaled = QImage();
    m_downscaleTarget = QSize(-1, -1);
    m_downscaleTimer->stop();
}

void ImagePreviewLabel::setImage(const QImage &image)
{
    // A committed overlay is left alone across the change of image; one not yet committed is
    // reset.
    if (m_slideOverlay && !m_slideOverlay->isCommitted())
        m_slideOverlay->reset();
    setImageLoading(false);
    setSvgData(QByteArray());
    dropDetailSource();
    m_holdingImage = false;
    m_imageStandIn = false;

    // Back to 1.0 with each new image, so setActualSizeScale() has to be called after setImage();
    // it also divides by the new image's width.
    m_actualSizeScale = 1.0;
    m_animated = false;
    stopPanAnimation();
    m_image = image;
    invalidateDownscale();
    m_firstPaintDone = false;
    m_scalingSource = QImage();
    m_motionFrame = QImage();
    m_ocrLines.clear();
    m_characterBoxesValid = false;

    m_panOffset = QPointF(0, 0);
    m_fitToWindow = true;
    m_customScale = 1.0;
    m_rotation = 0;
    m_selectionAnchor = -1;
    m_selectionCursor = -1;
    m_selecting = false;
    emit viewModeChanged(true);
    update();
}

// Leaves m_image, scale, pan and rotation alone, so the old picture keeps its place; setImage()
// resets them and ends the hold.
void ImagePreviewLabel::holdImageUntilNextSet()
{
    setSvgData(QByteArray());
    dropDetailSource();
    m_holdingImage = true;
    m_motionFrame = QImage();
    m_ocrLines.clear();
    m_characterBoxesValid = false;
    m_selectionAnchor = -1;
    m_selectionCursor = -1;
    m_selecting = false;
    update();
}

void ImagePreviewLabel::forgetDecodedDetail()
{
    // Cancelling only asks the job to stop, as it polls the token. The raised generation tells a
    // result that still arrives from a current one.
    cancel(m_detailCancel);
    ++m_detailGeneration;
    m_detailImage = QImage();
    m_detailRect = QRect();
    // The wanted region too: a new source wanting the same region as the old one must still be decoded, and
    // only a change of the wanted region arms the timer.
    m_detailWanted = QRect();
    m_detailRequested = QRect();
    m_detailTarget = 0;
    m_detailWantedTarget = 0;
    m_detailRequestedTarget = 0;
    m_detailNarrow = false;
    m_detailWantedNarrow = false;
    // Unlike the downscale timer, this one is not created in the constructor and may still be
    // null.
    if (m_detailTimer)
        m_detailTimer->stop();
}

void ImagePreviewLabel::dropDetailSource()
{
    forgetDecodedDetail();
    m_detailPixelCache.reset();
    m_detailSourcePath.clear();
    m_wholeSource = QImage();
}

// Scale, pan and text lines are all relative to the image's pixel size, so they stay valid only
// for an image of equal size. A different size falls back to setImage() and its full reset.
// Otherwise the downscale and scaling source, made from the old pixels, are dropped, and so is the
// selection.
void ImagePreviewLabel::replaceImagePreservingView(const QImage &image)
{
    if (image.size() != m_image.size()) {
        setImage(image);
        return;
    }
    m_image = image;
    invalidateDownscale();
    m_scalingSource = QImage();
    m_selectionAnchor = -1;
    m_selectionCursor = -1;
    m_selecting = false;
    update();
}

void ImagePreviewLabel::setSvgData(const QByteArray &data)
{
    // The old renderer goes before the new data is checked, so empty or invalid data leaves the
    // canvas with none.
    delete m_svgRenderer;
    m_svgRenderer = nullptr;
    if (data.isEmpty())
        return;
    auto *renderer = new QSvgRenderer(data, this);
    if (!renderer->isValid()) {
        delete renderer;
        return;
    }
    m_svgRenderer = renderer;
    connect(m_svgRenderer, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

// m_customScale keeps its value but has no effect while the fit flag is set.
void ImagePreviewLabel::enterFitMode()
{
    stopPanAnimation();
    m_fitToWindow = true;
    m_panOffset = QPointF(0, 0);
    emit viewModeChanged(true);
    update();
}

void ImagePreviewLabel::fitToWindow()
{
    resetSlideOverlay();
    enterFitMode();
}

void ImagePreviewLabel::actualSize()
{
    if (!hasImage())
        return;
    resetSlideOverlay();
    stopPanAnimation();
    m_fitToWindow = false;
    m_customScale = m_actualSizeScale;
    m_panOffset = constrainedPanOffset(QPointF(0, 0));
    emit viewModeChanged(false);
    update();
}

void ImagePreviewLabel::toggleFitActual()
{
    if (!hasImage())
        return;
    if (m_fitToWindow)
        actualSize();
    else
        fitToWindow();
}

void ImagePreviewLabel::zoomIn()
{
    setCustomScale(currentScale() * kZoomStep, QPointF(rect().center()));
}

void ImagePreviewLabel::zoomOut()
{
    setCustomScale(currentScale() / kZoomStep, QPointF(rect().center()));
}

void ImagePreviewLabel::setCustomScale(double scale, const QPointF &anchor)
{
    resetSlideOverlay();
    if (!hasImage())
        return;
    stopPanAnimation();
    // Scale and rectangle must be read before the fit flag is cleared, because both depend on it.
    const double oldScale = currentScale();
    const QRectF display = imageDisplayRect();

    m_fitToWindow = false;
    const double newScale = clampScale(scale);
    m_customScale = newScale;

    // The image point under the anchor stays under it.
    const QSize rotated = rotatedImageSize();
    const double ratio = newScale / std::max(oldScale, 0.001);
    const QPointF centring((width() - newScale * rotated.width()) / 2.0,
                           (height() - newScale * rotated.height()) / 2.0);
    // The first part is the new top-left corner; taking off the centring turns it into a pan
    // offset, which imageDisplayRect() adds back. Example: an 800x800 image fitted at 0.5 into
    // 400x400 has its corner at 0. Zooming to 1.0 at anchor 100 gives ratio 2, corner 100 - 200 =
    // -100, centring -200 and pan 100. Image point 200 is under the anchor before and after.
    const QPointF pan = anchor - (anchor - display.topLeft()) * ratio - centring;
    m_panOffset = constrainedPanOffset(pan);
    emit viewModeChanged(false);
    update();
}

void ImagePreviewLabel::rotateBy(int degrees)
{
    stopPanAnimation();
    // Left turns come in as 270 rather than -90, so the result stays one of 0, 90, 180 and 270,
    // the values the geometry switches on. From 90, a left turn gives 360 % 360 = 0.
    m_rotation = (m_rotation + degrees) % 360;
    m_fitToWindow = true;
    m_panOffset = QPointF(0, 0);
    emit viewModeChanged(true);
    update();
}

void ImagePreviewLabel::rotateLeft()
{
    if (hasImage())
        rotateBy(270);
}

void ImagePreviewLabel::rotateRight()
{
    if (hasImage())
        rotateBy(90);
}

double ImagePreviewLabel::currentScale() const
{
    return m_fitToWindow ? fitScale() : m_customScale;
}

QJsonObject ImagePreviewLabel::viewState() const
{
    QJsonObject state;
    state.insert(QStringLiteral("fit"), m_fitToWindow);
    state.insert(QStringLiteral("scale"), m_customScale);
    state.insert(QStringLiteral("x"), m_panOffset.x());
    state.insert(QStringLiteral("y"), m_panOffset.y());
    state.insert(QStringLiteral("rotation"), m_rotation);
    return state;
}

// Missing keys give a fitted, unturned view, a rotation other than a quarter turn becomes 0, and
// the scale is clamped: a stored 20 becomes 8.
void ImagePreviewLabel::restoreViewState(const QJsonObject &state)
{
    if (!hasImage())
        return;
    stopPanAnimation();
    const int rotation = state.value(QStringLiteral("rotation")).toInt(0);
    m_rotation = isQuarterTurn(rotation) ? rotation : 0;
    m_fitToWindow = state.value(QStringLiteral("fit")).toBool(true);
    m_customScale = clampScale(state.value(QStringLiteral("scale")).toDouble(1.0));
    if (m_fitToWindow) {
        m_panOffset = QPointF(0, 0);
    } else {
        const QPointF wanted(state.value(QStringLiteral("x")).toDouble(0), state.value(QStringLiteral("y")).toDouble(0));
        // Needs the rotation, fit flag and scale set above, as the bounds are computed from them.
        m_panOffset = constrainedPanOffset(wanted);
    }
    emit viewModeChanged(m_fitToWindow);
    update();
}

bool ImagePreviewLabel::copyImage()
{
    if (!hasImage() || isImageStandIn())
        return false;
    clipboard_image::Picture picture;
    picture.image = m_image;
    clipboard_image::copy(this, std::move(picture));
    return true;
}

void ImagePreviewLabel::copyImageAsAsked()
{
    if (m_imageCopyHandler)
        m_imageCopyHandler();
    else
        copyImage();
}

void ImagePreviewLabel::setLanguage(const QString &code)
{
    m_language = code;
    update();
}

ImageSlideOverlay *ImagePreviewLabel::slideOverlay()
{
    // Created on first use, and again if the earlier overlay has been destroyed, since the
    // QPointer is then null.
    if (!m_slideOverlay) {
        m_slideOverlay = new ImageSlideOverlay(this);
        // The main window may move the overlay elsewhere, so it can outlive the canvas.
        QPointer<ImagePreviewLabel> self(this);
        m_slideOverlay->frameProvider = [self] { return self ? self->slideFrame() : QImage(); };
    }
    return m_slideOverlay;
}

void ImagePreviewLabel::setPanOffset(const QPointF &offset)
{
    // Stored without clamping; a caller that needs the bounds applies constrainedPanOffset()
    // itself.
    m_panOffset = offset;
    update();
}

void ImagePreviewLabel::setActualSizeScale(double sourceWidth)
{
    if (m_image.width() < 1) {
        m_actualSizeScale = 1.0;
        return;
    }
    // A 6000 pixel wide source shown through a 1500 pixel wide image gives 4.0, so that
    // actualSize() shows source pixels one to one. The result is never below 1.0.
    m_actualSizeScale = std::max(sourceWidth / m_image.width(), 1.0);
}

void ImagePreviewLabel::setAnimationMenuState(bool animated, bool paused)
{
    m_animated = animated;
    m_animationPaused = paused;
}

// Geometry -------------------------------------------------------------------------------------------------

QSize ImagePreviewLabel::rotatedImageSize() const
{
    if (!hasImage())
        return QSize(-1, -1);
    if (m_rotation == 90 || m_rotation == 270)
        return m_image.size().transposed();
    return m_image.size();
}

double ImagePreviewLabel::fitScale() const
{
    const int w = width();
    const int h = height();
    if (!hasImage() || w <= 0 || h <= 0)
        return 1.0;
    const QSize rotated = rotatedImageSize();
    const double scale = std::min(double(w) / std::max(rotated.width(), 1), double(h) / std::max(rotated.height(), 1));
    // Small images are not enlarged. A 1600x900 image in a 400x300 widget gets min(0.25, 0.33) =
    // 0.25, while a 200x100 image stays at 1.0.
    return std::min(scale, 1.0);
}

QRectF ImagePreviewLabel::imageDisplayRect() const
{
    const int w = width();
    const int h = height();
    if (!hasImage() || w <= 0 || h <= 0)
        return QRectF();
    const double scale = currentScale();
    const QSize rotated = rotatedImageSize();
    const double displayWidth = scale * rotated.width();
    const double displayHeight = scale * rotated.height();
    double x = m_panOffset.x() + (w - displayWidth) / 2.0;
    double y = m_panOffset.y() + (h - displayHeight) / 2.0;
    // A fitted image starts on whole widget coordinates: an offset of 100.5 becomes 101. At a
    // custom scale the fraction is kept, so panning and zooming do not jump.
    if (m_fitToWindow) {
        x = std::round(x);
        y = std::round(y);
    }
    return QRectF(x, y, displayWidth, displayHeight);
}

QTransform ImagePreviewLabel::imageToDisplayTransform() const
{
    const QRectF display = imageDisplayRect();
    if (!hasImage() || display.isEmpty())
        return QTransform();
    const double iw = m_image.width();
    const double ih = m_image.height();
    // Quarter turns clockwise (y points down), each followed by the shift back into the positive quadrant.
    QTransform turn;
    switch (m_rotation) {
    case 90:
        // Maps (x, y) to (ih - y, x): the top-left corner moves to the top right.
        turn = QTransform(0, 1, -1, 0, ih, 0);
        break;
    case 180:
        turn = QTransform(-1, 0, 0, -1, iw, ih);
        break;
    case 270:
        turn = QTransform(0, -1, 1, 0, 0, iw);
        break;
    default:
        break;
    }
    const double scale = display.width() / std::max(rotatedImageSize().width(), 1);
    // Qt applies the left factor first: the image is turned, then scaled and moved to its place.
    return turn * QTransform(scale, 0, 0, scale, display.left(), display.top());
}

QPointF ImagePreviewLabel::constrainedPanOffset(const QPointF &offset) const
{
    if (!hasImage())
        return QPointF(0, 0);
    const double scale = currentScale();
    const QSize rotated = rotatedImageSize();
    auto clampAxis = [](double value, double scaled, double available) {
        if (scaled <= available)
            return 0.0;
        // Lets an image edge come as far as the widget's edge and no further: 1000 scaled in 600
        // available allows -200 to 200. An axis that fits stays centred at 0.
        const double bound = (scaled - available) / 2.0;
        return std::clamp(value, -bound, bound);
    };
    return QPointF(clampAxis(offset.x(), scale * rotated.width(), width()),
                   clampAxis(offset.y(), scale * rotated.height(), height()));
}

QRectF ImagePreviewLabel::displayRectForImageRect(const QRect &rect) const
{
    if (!hasImage())
        return QRectF();
    const QRect clipped = rect.intersected(m_image.rect());
    if (clipped.isEmpty())
        return QRectF();
    return imageToDisplayTransform().mapRect(QRectF(clipped));
}

void ImagePreviewLabel::resizeEvent(QResizeEvent *event)
{
    resetSlideOverlay();
    QLabel::resizeEvent(event);
    positionLoadingOverlay();
    if (!m_errorTitle.isEmpty())
        layoutErrorButton();
    if (m_fitToWindow)
        m_panOffset = QPointF(0, 0);
    else
        m_panOffset = constrainedPanOffset(m_panOffset);
    update();
}

bool ImagePreviewLabel::event(QEvent *event)
{
    if (m_slideOverlay) {
        // Losing the window's activation resets the overlay in either state, while hiding the
        // canvas spares a committed one.
        if (event->type() == QEvent::WindowDeactivate
            || (event->type() == QEvent::Hide && !m_slideOverlay->isCommitted()))
            m_slideOverlay->reset();
    }
    if (event->type() == QEvent::NativeGesture && nativeGestureEvent(static_cast<QNativeGestureEvent *>(event)))
        return true;
    return QLabel::event(event);
}
