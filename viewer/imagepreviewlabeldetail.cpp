// Background work of the image canvas: the smooth downscale of large images shown small, and the sharp
// detail of the visible region of a source that was loaded at reduced size. Jobs run on the global pool;
// results come back on the GUI thread and are dropped when a generation, the wanted region or the token
// says they are stale.

#include "viewer/imagepreviewlabel.h"

#include "viewer/imagepreviewlabeldetail.h"
#include "viewer/transparencybackground.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDownscaleRetryMs = 50;
constexpr int kDetailDebounceMs = 120;
constexpr int kDetailRetryMs = 100;

} // namespace

namespace canvas_detail {

QSize downscaleTargetSize(const QSize &imageSize, double devicePerImagePixel)
{
    return QSize(std::max(1, qRound(devicePerImagePixel * imageSize.width())),
                 std::max(1, qRound(devicePerImagePixel * imageSize.height())));
}

bool downscaleWithinBudget(const QSize &target, const QSize &widgetSize, double dpr)
{
    const double pixels = double(target.width()) * double(target.height());
    return pixels <= 4.0 * (double(widgetSize.width()) * widgetSize.height() * dpr * dpr);
}

QImage downscaleImage(const QImage &source, const QSize &target)
{
    if (source.isNull() || target.isEmpty())
        return QImage();
    QImage image = source;
    while (image.width() >= 4 * target.width() && image.height() >= 4 * target.height())
        image = image.scaled(image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

DetailPlan planDetail(const QRectF &visibleImageArea, const QSize &imageSize, const QSize &sourceSize,
                      double devicePerImagePixel)
{
    DetailPlan plan;
    if (imageSize.isEmpty() || sourceSize.isEmpty())
        return plan;
    const QRect source(QPoint(0, 0), sourceSize);
    const double sx = double(sourceSize.width()) / imageSize.width();
    const double sy = double(sourceSize.height()) / imageSize.height();
    plan.visible = QRectF(visibleImageArea.x() * sx, visibleImageArea.y() * sy, visibleImageArea.width() * sx,
                          visibleImageArea.height() * sy)
                       .toAlignedRect()
                       .intersected(source);

    // Twice the screen's device resolution, never above full resolution.
    plan.decodeScale = std::min(1.0, 2.0 * devicePerImagePixel / sx);
    const int maxSide = std::max(1, int(kDetailMaxSide / plan.decodeScale));

    // Up to twice the visible part in each direction, bounded so that the decode fits the size limit.
    const int mx = std::max(0, std::min(plan.visible.width() / 2, (maxSide - plan.visible.width()) / 2));
    const int my = std::max(0, std::min(plan.visible.height() / 2, (maxSide - plan.visible.height()) / 2));
    plan.region = QRect(QPoint(plan.visible.left() - mx, plan.visible.top() - my),
                        QPoint(plan.visible.right() + mx, plan.visible.bottom() + my))
                      .intersected(source);
    const double longSide = std::max(plan.region.width(), plan.region.height());
    plan.target = std::clamp(int(std::ceil(plan.decodeScale * longSide)), 1, kDetailMaxSide);
    return plan;
}

bool detailServes(const QImage &detail, const QRect &detailRect, const QRect &visible, double decodeScale)
{
    if (detail.isNull() || detailRect.isEmpty() || !detailRect.contains(visible))
        return false;
    return double(detail.width()) / detailRect.width() + kDetailResolutionTolerance >= decodeScale;
}

QRectF detailImageRect(const QRect &detailRect, const QSize &imageSize, const QSize &sourceSize)
{
    const double sx = double(sourceSize.width()) / std::max(imageSize.width(), 1);
    const double sy = double(sourceSize.height()) / std::max(imageSize.height(), 1);
    return QRectF(detailRect.left() / sx, detailRect.top() / sy, detailRect.width() / sx, detailRect.height() / sy);
}

} // namespace canvas_detail

// Downscale --------------------------------------------------------------------------------------------------

void ImagePreviewLabel::paintBitmap(QPainter &painter, double devicePerImagePixel)
{
    const QRectF imageRect(0, 0, m_image.width(), m_image.height());
    if (!m_animated && devicePerImagePixel < canvas_detail::kDownscaleThreshold) {
        const QSize target = canvas_detail::downscaleTargetSize(m_image.size(), devicePerImagePixel);
        if (canvas_detail::downscaleWithinBudget(target, size(), devicePixelRatioF())) {
            if (m_downscaled.size() == target) {
                painter.drawImage(imageRect, m_downscaled);
                return;
            }
            if (target != m_downscaleTarget) {
                m_downscaleTarget = target;
                m_downscaleTimer->start(kDownscaleRetryMs);
            }
        }
    }
    if (!m_scalingSource.isNull() && devicePerImagePixel <= double(m_scalingSource.width()) / m_image.width()) {
        painter.drawImage(imageRect, m_scalingSource);
        return;
    }
    painter.drawImage(QPointF(0, 0), m_image);
}

bool ImagePreviewLabel::isDownscaleScheduled() const
{
    return m_downscaleTimer->isActive();
}

void ImagePreviewLabel::requestDownscale()
{
    const QSize target = m_downscaleTarget;
    if (!hasImage() || target.width() <= 0 || target.height() <= 0)
        return;
    if (m_downscaleRunning) {
        m_downscaleTimer->start(kDownscaleRetryMs);
        return;
    }
    const bool scalingSourceLargeEnough = !m_scalingSource.isNull() && m_scalingSource.width() >= target.width()
        && m_scalingSource.height() >= target.height();
    const QImage source = scalingSourceLargeEnough ? m_scalingSource : m_image;
    const quint64 generation = m_downscaleGeneration;
    m_downscaleRunning = true;

    QPointer<ImagePreviewLabel> self(this);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [self, watcher, generation, target] {
        watcher->deleteLater();
        if (!self)
            return;
        self->m_downscaleRunning = false;
        if (generation != self->m_downscaleGeneration)
            return; // an older image
        if (target == self->m_downscaleTarget) {
            self->m_downscaled = watcher->result();
            self->update();
        } else {
            self->m_downscaleTimer->start(kDownscaleRetryMs); // the view changed while the job ran
        }
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [source, target] {
        return canvas_detail::downscaleImage(source, target);
    }));
}

// Detail ------------------------------------------------------------------------------------------------------

void ImagePreviewLabel::paintDetail(QPainter &painter, double widgetPerImagePixel, double dpr)
{
    const double d = widgetPerImagePixel * dpr;
    if (d <= canvas_detail::kDetailThreshold || m_detailSourcePath.isEmpty() || m_detailSourceSize.isEmpty())
        return;

    bool invertible = false;
    const QTransform inverse = imageToDisplayTransform().inverted(&invertible);
    if (!invertible)
        return;
    const QRectF visibleArea = inverse.mapRect(QRectF(rect())).intersected(QRectF(m_image.rect()));
    const canvas_detail::DetailPlan plan =
        canvas_detail::planDetail(visibleArea, m_image.size(), m_detailSourceSize, d);
    if (!m_wholeSource.isNull()) {
        // The whole source is at hand: the visible part is drawn from it straight away.
        if (plan.visible.isEmpty())
            return;
        const QRectF destination = canvas_detail::detailImageRect(plan.visible, m_image.size(), m_detailSourceSize);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, d * destination.width() < plan.visible.width());
        painter.drawImage(destination, m_wholeSource, QRectF(plan.visible));
        return;
    }

    QRect region = plan.region;
    int target = plan.target;
    bool narrow = false;
    const bool usable = canvas_detail::detailServes(m_detailImage, m_detailRect, plan.visible, plan.decodeScale);
    if (usable && !m_detailNarrow) {
        // The view is served by what is already there.
        region = m_detailRect;
        target = m_detailTarget;
    } else if (!usable && m_detailImage.isNull() && plan.visible.isValid()) {
        // Nothing sharp yet (a key to 1:1 a moment ago): the visible part alone comes first, being the quicker
        // decode; the region around it follows as soon as it is there, so that a pan finds it decoded.
        region = plan.visible;
        target = std::clamp(int(std::ceil(plan.decodeScale * std::max(region.width(), region.height()))), 1,
                            canvas_detail::kDetailMaxSide);
        narrow = true;
    }
    if (region != m_detailWanted || target != m_detailWantedTarget) {
        cancel(m_detailCancel); // the running job's result would be refused anyway
        m_detailWanted = region;
        m_detailWantedTarget = target;
        m_detailWantedNarrow = narrow;
        if (region != m_detailRequested || target != m_detailRequestedTarget) {
            // A view that changes after a pause (a key to 1:1, a double click) is decoded at once, and so is
            // the region around a visible part just decoded; the changes of a running gesture (wheel steps, a
            // pinch) wait until the view has been still for a moment.
            const bool burst = m_detailChangeClock.isValid() && m_detailChangeClock.elapsed() < kDetailDebounceMs;
            m_detailTimer->start(burst && !(usable && m_detailNarrow) ? kDetailDebounceMs : 0);
        }
        m_detailChangeClock.start();
    }
    if (!usable)
        return;

    const QRectF destination = canvas_detail::detailImageRect(m_detailRect, m_image.size(), m_detailSourceSize);
    if (m_image.hasAlphaChannel()) {
        QPainterPath path;
        path.addRect(destination);
        paintTransparencyBackground(painter, path);
    }
    // Magnified source pixels stay sharp; only a reduced detail is smoothed.
    const bool reduced = d * destination.width() / m_detailImage.width() < 1.0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, reduced);
    painter.drawImage(destination, m_detailImage);
}

void ImagePreviewLabel::setHighResolutionSource(const QString &path, const QSize &sourceSize,
                                                const std::shared_ptr<ImagePixelCache> &cache)
{
    m_detailPixelCache = cache;
    forgetDecodedDetail();
    m_detailSourcePath = path;
    m_detailSourceSize = sourceSize;
    m_wholeSource = QImage();
    if (!m_detailTimer) {
        m_detailTimer = new QTimer(this);
        m_detailTimer->setSingleShot(true);
        connect(m_detailTimer, &QTimer::timeout, this, &ImagePreviewLabel::requestDetail);
    }
    update();
}

void ImagePreviewLabel::setWholeSource(const QImage &whole)
{
    if (whole.isNull() || m_detailSourcePath.isEmpty() || whole.size() != m_detailSourceSize)
        return;
    m_wholeSource = whole;
    // Regions decoded or being decoded are not needed any more.
    forgetDecodedDetail();
    update();
}

void ImagePreviewLabel::prepareActualSizeDetail()
{
    if (!hasImage() || m_detailSourcePath.isEmpty() || m_detailSourceSize.isEmpty() || !m_wholeSource.isNull()
        || !m_detailImage.isNull() || m_detailRunning || !m_fitToWindow || m_animated)
        return;
    // The view that actualSize() gives, planned exactly as its first paint will plan it.
    const double fittedScale = m_customScale;
    const QPointF fittedPan = m_panOffset;
    m_fitToWindow = false;
    m_customScale = m_actualSizeScale;
    m_panOffset = constrainedPanOffset(QPointF(0, 0));
    const QTransform toDisplay = imageToDisplayTransform();
    const double widgetPerImagePixel = imageDisplayRect().width() / std::max(rotatedImageSize().width(), 1);
    m_fitToWindow = true;
    m_customScale = fittedScale;
    m_panOffset = fittedPan;

    const double d = widgetPerImagePixel * devicePixelRatioF();
    bool invertible = false;
    const QTransform inverse = toDisplay.inverted(&invertible);
    if (!invertible || d <= canvas_detail::kDetailThreshold)
        return;
    const QRectF visibleArea = inverse.mapRect(QRectF(rect())).intersected(QRectF(m_image.rect()));
    const canvas_detail::DetailPlan plan =
        canvas_detail::planDetail(visibleArea, m_image.size(), m_detailSourceSize, d);
    if (!plan.visible.isValid())
        return;
    // What that paint asks for first when nothing sharp is there yet: the visible part alone.
    m_detailWanted = plan.visible;
    m_detailWantedTarget = std::clamp(int(std::ceil(plan.decodeScale * std::max(plan.visible.width(), plan.visible.height()))),
                                      1, canvas_detail::kDetailMaxSide);
    m_detailWantedNarrow = true;
    requestDetail();
}

bool ImagePreviewLabel::isDetailScheduled() const
{
    return m_detailTimer && m_detailTimer->isActive();
}

int ImagePreviewLabel::detailDelay() const
{
    return isDetailScheduled() ? m_detailTimer->interval() : -1;
}

void ImagePreviewLabel::setRegionDecoder(RegionDecoder decoder)
{
    m_regionDecoder = decoder ? std::move(decoder) : defaultRegionDecoder();
}

void ImagePreviewLabel::requestDetail()
{
    if (m_detailRunning || m_detailSourcePath.isEmpty() || !m_detailWanted.isValid() || !m_wholeSource.isNull())
        return;
    const CancelFlag token = makeCancelFlag();
    m_detailCancel = token;
    m_detailRunning = true;
    m_detailRequested = m_detailWanted;
    m_detailRequestedTarget = m_detailWantedTarget;

    const QString path = m_detailSourcePath;
    const QRect region = m_detailRequested;
    const int target = m_detailRequestedTarget;
    const std::shared_ptr<ImagePixelCache> cache = m_detailPixelCache;
    const quint64 generation = m_detailGeneration;
    const RegionDecoder decoder = m_regionDecoder;
    const bool narrow = m_detailWantedNarrow;

    QPointer<ImagePreviewLabel> self(this);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [self, watcher, generation, region, target, narrow, token] {
        watcher->deleteLater();
        if (self)
            self->detailJobFinished(generation, region, target, narrow, token, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [=] {
        if (isCancelled(token))
            return QImage();
        return decoder(path, cache, region, target, token).image;
    }));
}

void ImagePreviewLabel::detailJobFinished(quint64 generation, const QRect &region, int target, bool narrow,
                                          const CancelFlag &token, const QImage &result)
{
    m_detailRunning = false;
    const bool cancelled = isCancelled(token);
    const bool current = generation == m_detailGeneration && region == m_detailWanted
        && target == m_detailWantedTarget;
    if (!cancelled && current && !result.isNull()) {
        m_detailImage = result;
        m_detailRect = region;
        m_detailTarget = target;
        m_detailNarrow = narrow;
    }
    // Retry for a newer view. A job cancelled while the view came back to its region is retried as well:
    // otherwise that region, still wanted and already "requested", would never be decoded.
    if ((!current || cancelled) && !m_detailSourcePath.isEmpty() && m_detailTimer)
        m_detailTimer->start(kDetailRetryMs);
    update();
}
