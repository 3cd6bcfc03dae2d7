// What the image canvas shows while it has no image: the delayed loading spinner and the error card.

#include "viewer/imagepreviewlabel.h"

#include "app/viewertheme.h"
#include "viewer/delayedloadingvisibility.h"
#include "viewer/imagepreviewlabelinternal.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>

#include <algorithm>

namespace {

// Drives the two states in which the canvas has no picture to draw. Starting or ending a load
// clears any earlier error, centres the spinner and passes the state to its delayed visibility;
// showing and hiding the spinner in turn starts and stops its animation timer. A failed load first
// ends the loading state, then stores its texts and places a real button, while the rest of the
// card is painted. Painting and button placement share one layout function, so they agree as long
// as the texts and fonts it measures are the ones drawn.
constexpr int kSpinnerSize = 64;

// The spinner: a dark rounded square with a faint ring and a turning 100-degree arc.
class ImageLoadingOverlay : public QWidget
{
public:
    // The spinner is a child of the canvas, which therefore owns and deletes it.
    explicit ImageLoadingOverlay(QWidget *parent)
        : QWidget(parent)
        , m_timer(new QTimer(this))
        , m_visibility(this)
    {
        setObjectName(QStringLiteral("imageLoadingOverlay"));
        // Mouse input passes through to the canvas, so dragging or clicking still works where the
        // spinner sits.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kSpinnerSize, kSpinnerSize);
        m_timer->setObjectName(QStringLiteral("imageLoadingTimer"));
        m_timer->setInterval(40);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // Each 40 ms tick turns the arc by 12 degrees, so a full turn takes 30 ticks or 1.2
            // seconds. The modulo keeps the angle in 0 to 348.
            m_angle = (m_angle + 12) % 360;
            update();
        });
        // An explicit hide keeps Qt from showing this child together with its parent; from here on
        // only the delayed visibility should show it.
        hide();
    }
    ~ImageLoadingOverlay() override = default;

    DelayedLoadingVisibility &visibility() { return m_visibility; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 160));
        painter.drawRoundedRect(rect(), 12, 12);

        // The 24 px ring plus 20 px on either side fills the 64 px square, so a change of
        // kSpinnerSize needs new numbers here.
        const QRect ring(20, 20, 24, 24);
        painter.setBrush(Qt::NoBrush);
        QPen track(QColor(255, 255, 255, 45), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(track);
        painter.drawEllipse(ring);
        QPen arc(QColor(255, 255, 255), 3, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
        painter.setPen(arc);
        // QPainter measures arc angles in sixteenths of a degree, hence the factor 16 on both the
        // start and the span.
        painter.drawArc(ring, m_angle * 16, 100 * 16);
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Tying the timer to show and hide events means a hidden spinner costs no repaints,
        // whoever hides it.
        m_timer->start();
    }
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        m_timer->stop();
    }

private:
    QTimer *m_timer;
    DelayedLoadingVisibility m_visibility;
    int m_angle = 0;
};

const char *const kErrorButtonStyle =
    "QPushButton#imageErrorRevealButton { color: #e4e4e4; background: #292929; border: 1px solid #454545; "
    "border-radius: 6px; padding: 0 16px; font-size: 13px; }"
    "QPushButton#imageErrorRevealButton:hover { background: #363636; }";

// Works on its own copy of the font, so the caller's stays as it was. A negative weight keeps the
// weight the font came with.
QFont sizedFont(QFont font, int pixelSize, int weight = -1)
{
    font.setPixelSize(pixelSize);
    if (weight >= 0)
        font.setWeight(weight);
    return font;
}

} // namespace

namespace canvas_internal {

QWidget *createLoadingOverlay(QWidget *canvas)
{
    return new ImageLoadingOverlay(canvas);
}

// Callers hold the spinner as a plain QWidget because its class is private to this source. The
// cast turns a null pointer or a different widget into a no-op.
void setLoadingOverlayActive(QWidget *overlay, bool active)
{
    if (auto *spinner = dynamic_cast<ImageLoadingOverlay *>(overlay))
        spinner->visibility().setActive(active);
}

} // namespace canvas_internal

void ImagePreviewLabel::positionLoadingOverlay()
{
    if (m_loadingOverlay)
        m_loadingOverlay->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
}

// Used for both the start and the end of a load. Either way an earlier error is dropped, so
// setLoadError must store its texts after calling this.
void ImagePreviewLabel::setImageLoading(bool loading)
{
    m_loading = loading;
    clearLoadError();
    positionLoadingOverlay();
    m_loadingOverlay->setAccessibleName(tr("Loading image"));
    canvas_internal::setLoadingOverlayActive(m_loadingOverlay, loading);
    update();
}

// Shows the error card in place of an image. The title has to be non-empty, because paintEvent and
// clearLoadError both take an empty title to mean that there is no error.
void ImagePreviewLabel::setLoadError(const QString &title, const QString &detail, const QString &path)
{
    // Must come first: it also clears the previous error, and would wipe the new texts if it ran
    // after them.
    setImageLoading(false);
    m_errorTitle = title;
    m_errorDetail = detail;
    m_errorPath = path;
    // Created on the first error and then reused; clearLoadError only hides it.
    if (!m_errorButton) {
        m_errorButton = new QPushButton(this);
        m_errorButton->setObjectName(QStringLiteral("imageErrorRevealButton"));
        m_errorButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        m_errorButton->setFocusPolicy(Qt::NoFocus);
        m_errorButton->setCursor(Qt::PointingHandCursor);
        viewer_theme::applyStyle(m_errorButton, QString::fromLatin1(kErrorButtonStyle));
        connect(m_errorButton, &QPushButton::clicked, this, &ImagePreviewLabel::revealFileRequested);
    }
    // The text is set before the layout below, which measures it to find the button's width.
    m_errorButton->setText(tr("Show in folder"));
    // Trimming removes the trailing line breaks that an empty detail or path would leave.
    setAccessibleDescription(QStringList({title, detail, path}).join(QLatin1Char('\n')).trimmed());
    layoutErrorButton();
    m_errorButton->show();
    m_errorButton->raise();
    update();
}

void ImagePreviewLabel::clearLoadError()
{
    if (m_errorTitle.isEmpty())
        return;
    m_errorTitle.clear();
    m_errorDetail.clear();
    m_errorPath.clear();
    setAccessibleDescription(QString());
    if (m_errorButton)
        m_errorButton->hide();
}

void ImagePreviewLabel::layoutErrorButton()
{
    if (!m_errorButton)
        return;
    QRect button;
    // Null pointers skip the parts not wanted; only the button is a widget that needs a geometry.
    layoutErrorCard(nullptr, nullptr, nullptr, nullptr, &button);
    m_errorButton->setGeometry(button);
}

// Computes the card from top to bottom: icon, title, detail, path, button. Empty detail or path
// takes no height and no gap. It changes no member, so the button placement and each paint can
// call it freely.
void ImagePreviewLabel::layoutErrorCard(QRect *icon, QRect *title, QRect *detail, QRect *path, QRect *button) const
{
    const int w = width();
    const int h = height();
    const QFont titleFont = sizedFont(font(), 16, QFont::DemiBold);
    const QFont detailFont = sizedFont(font(), 13);
    const QFont pathFont = sizedFont(font(), 12);

    // Wide canvases get 440 px, narrower ones keep 24 px on each side, and 120 px is the floor:
    // 800 gives 440, 400 gives 352, 100 gives 120, which then overhangs the canvas by 10 px on
    // each side.
    const int cardWidth = std::max(w > 488 ? 440 : w - 48, 120);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int wrap = Qt::TextWordWrap | Qt::AlignHCenter;
    const QRect measureBox(0, 0, cardWidth, 1000);
    const int detailHeight =
        m_errorDetail.isEmpty() ? 0 : QFontMetrics(detailFont).boundingRect(measureBox, wrap, m_errorDetail).height();
    int pathHeight = 0;
    if (!m_errorPath.isEmpty()) {
        const QFontMetrics metrics(pathFont);
        // Two lines end one line spacing plus one full line height below the top: with a negative leading
        // (DejaVu Sans), twice the line spacing would cut the descenders of the second line.
        pathHeight = std::min(metrics.lineSpacing() + metrics.height(),
                              metrics.boundingRect(measureBox, wrap, m_errorPath).height());
    }
    QFont buttonFont = font();
    if (m_errorButton) {
        // Polishing applies the style sheet's 13 px font now; before that the button would report
        // a font it is not drawn with.
        m_errorButton->ensurePolished();
        buttonFont = m_errorButton->font();
    }
    const int textWidth = QFontMetrics(buttonFont).horizontalAdvance(m_errorButton ? m_errorButton->text()
                                                                                   : tr("Show in folder"));

    const int left = (w - cardWidth) / 2;
    // The fixed heights are 72 to the title, 20 above the button and 32 for the button, 124 in
    // all, written as 123 plus the 1 taken from h. With h 600, a 20 px title and no other text,
    // top is 456 / 2 = 228, leaving 228 px below as well. The card never starts above 16, so on a
    // low canvas it runs off the bottom.
    const int top = std::max(((h - 1) - titleHeight - 123 - (detailHeight > 0 ? detailHeight + 8 : 0)
                              - (pathHeight > 0 ? pathHeight + 6 : 0))
                                 / 2,
                             16);
    const int detailTop = top + 72 + titleHeight + (detailHeight > 0 ? 8 : 0);
    const int pathTop = detailTop + detailHeight + (pathHeight > 0 ? 6 : 0);
    const int buttonWidth = std::max(textWidth, 88) + 40;

    if (icon)
        *icon = QRect((w - 1 - 55) / 2, top, 56, 56);
    if (title)
        *title = QRect(left, top + 72, cardWidth, titleHeight);
    if (detail)
        *detail = QRect(left, detailTop, cardWidth, detailHeight);
    if (path)
        *path = QRect(left, pathTop, cardWidth, pathHeight);
    if (button)
        *button = QRect((w - buttonWidth) / 2, pathTop + pathHeight + 20, buttonWidth, 32);
}

void ImagePreviewLabel::paintErrorCard(QPainter &painter)
{
    QRect iconRect, titleRect, detailRect, pathRect;
    // Sizes and weights of the fonts set below must match those in layoutErrorCard, or the texts
    // will not fit these rectangles.
    layoutErrorCard(&iconRect, &titleRect, &detailRect, &pathRect, nullptr);
    const bool dark = viewer_theme::isDark();

    QFile iconFile(QStringLiteral(":/icons/image_broken.svg"));
    if (iconFile.open(QIODevice::ReadOnly)) {
        QByteArray svg = iconFile.readAll();
        // Recolouring is a plain text replacement in the SVG source, so it depends on the file
        // spelling its ink exactly as #aaaaaa.
        svg.replace("#aaaaaa", dark ? "#8a8a8a" : "#9a9a9a");
        QSvgRenderer renderer(svg);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, iconRect);
        painter.restore();
    }

    painter.save();
    const QFont titleFont = sizedFont(font(), 16, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(QColor(dark ? "#eeeeee" : "#242424"));
    // The title stays on one line and loses its middle when too long, while the detail below wraps
    // to its full height.
    painter.drawText(titleRect, Qt::AlignCenter,
                     QFontMetrics(titleFont).elidedText(m_errorTitle, Qt::ElideMiddle, titleRect.width()));

    const int wrap = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
    painter.setFont(sizedFont(font(), 13));
    painter.setPen(QColor(dark ? "#b8b8b8" : "#555555"));
    painter.drawText(detailRect, wrap, m_errorDetail);

    painter.setFont(sizedFont(font(), 12));
    painter.setPen(QColor(dark ? "#8a8a8a" : "#888888"));
    // The layout grants the path two lines at most; the clip cuts off whatever a longer path would
    // draw beneath them, where the button sits.
    painter.setClipRect(pathRect);
    painter.drawText(pathRect, wrap, m_errorPath);
    painter.restore();
}
