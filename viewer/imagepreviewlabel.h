#pragma once

#include "media/cancelflag.h"
#include "media/mediarecords.h"
#include "ocr/ocrtypes.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include <functional>
#include <memory>

class ImagePixelCache;
class ImageSlideOverlay;
class QMenu;
class QNativeGestureEvent;
class QPainter;
class QPropertyAnimation;
class QPushButton;
class QSvgRenderer;
class QTimer;

// The canvas on which the viewer shows one still image: fitted to the widget or at a chosen scale, panned,
// turned in quarter turns, with a transparency checker under images with alpha, an optional SVG rendering,
// an optional motion-photo frame in the still's place, recognised text lines with a character selection,
// and, while no image is shown, a delayed loading spinner, an error card or an empty-state hint.
//
// The implementation is split by concern: imagepreviewlabel.cpp (state, geometry, view state),
// imagepreviewlabelpaint.cpp, imagepreviewlabelinput.cpp, imagepreviewlabeltext.cpp,
// imagepreviewlabelloading.cpp, imagepreviewlabelmenu.cpp and imagepreviewlabeldetail.cpp (background
// downscale and detail decoding). GUI thread only; it works without a parent and without being shown.
class ImagePreviewLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QPointF panOffset READ panOffset WRITE setPanOffset)

public:
    // One grapheme cluster of one recognised line, laid across the line's box.
    struct CharacterBox {
        int lineIndex = -1;
        int textPosition = 0;
        QRectF rect;
        QString text;
    };

    // Decodes one source rectangle of the high-resolution source, scaled to fit the target long side. With
    // a pixel cache the region is cut from the cache, otherwise decoded from the file. Runs on a worker
    // thread; must poll the token.
    using RegionDecoder = std::function<LoadedImage(const QString &path, const std::shared_ptr<ImagePixelCache> &cache,
                                                    const QRect &region, int target, const CancelFlag &cancel)>;

    explicit ImagePreviewLabel(QWidget *parent = nullptr);
    ~ImagePreviewLabel() override;

    // Display operations.
    void setImage(const QImage &image);
    // The picture stays on the canvas until the next setImage, so that stepping to a file that is still
    // decoding never shows an empty canvas; what belonged to it (text lines, selection, sharp detail, motion
    // frame, SVG rendering) goes at once.
    void holdImageUntilNextSet();
    bool isHoldingImage() const { return m_holdingImage; }
    // The picture on the canvas stands in for the one still loading: a held picture of the file before, or a
    // reduced first look. A stand-in is not copied; the next setImage ends it.
    void markImageAsStandIn() { m_imageStandIn = true; }
    bool isImageStandIn() const { return m_holdingImage || m_imageStandIn; }
    void replaceImagePreservingView(const QImage &image);
    void setSvgData(const QByteArray &data);
    void setImageLoading(bool loading);
    void fitToWindow();
    void actualSize();
    void toggleFitActual();
    void zoomIn();
    void zoomOut();
    void setCustomScale(double scale, const QPointF &anchor);
    void rotateLeft();
    void rotateRight();
    double currentScale() const;
    QJsonObject viewState() const;
    void restoreViewState(const QJsonObject &state);
    bool hasImage() const { return !m_image.isNull(); }
    // Puts the picture on the clipboard, coded off the GUI thread (clipboard_image); false (nothing copied)
    // without a picture or with a stand-in.
    bool copyImage();
    // Who copies the picture when the menu's "Copy" or the copy key asks for it without a text selection: the
    // window, which knows the file behind a reduced picture. Without one the canvas copies its own picture.
    void setImageCopyHandler(std::function<void()> handler) { m_imageCopyHandler = std::move(handler); }
    void setLanguage(const QString &code);
    QString language() const { return m_language; }
    ImageSlideOverlay *slideOverlay();
    QImage slideFrame() const;
    QPointF panOffset() const { return m_panOffset; }
    void setPanOffset(const QPointF &offset);

    // Geometry shared by the canvas's concerns; (W, H) is the widget size.
    double fitScale() const;
    QSize rotatedImageSize() const;
    QRectF imageDisplayRect() const;
    QTransform imageToDisplayTransform() const;
    QPointF constrainedPanOffset(const QPointF &offset) const;
    QRectF displayRectForImageRect(const QRect &rect) const;

    // Written by the main window and the host page.
    void setActualSizeScale(double sourceWidth);
    void setScalingSource(const QImage &image) { m_scalingSource = image; }
    void setMotionFrame(const QImage &frame) { m_motionFrame = frame; }
    void setHasMotionVideo(bool hasMotionVideo) { m_hasMotionVideo = hasMotionVideo; }
    void setTextFeaturesEnabled(bool enabled) { m_textFeaturesEnabled = enabled; }
    // While the window's export runs, the frame and motion-video export entries stay visible but disabled,
    // so a second export cannot be asked for before the first has ended.
    void setMediaExportBusy(bool busy) { m_mediaExportBusy = busy; }
    void setAnimationMenuState(bool animated, bool paused);

    // Input helpers.
    QPointF elasticPanOffset(const QPointF &offset) const;
    void animatePanBackIfNeeded();
    void updateCursor(const QPointF &pos);

    // Recognised text.
    void setOcrLines(const QVector<OcrLine> &lines);
    const QVector<CharacterBox> &characterBoxes() const;
    int characterIndexAt(const QPointF &pos, bool strict) const;
    QString textFromRange(int first, int last) const;
    // A selection exists when both ends are set and lines are shown.
    bool hasTextSelection() const;
    QString selectedText() const;
    void copySelectedText() const;
    void selectAllText();
    void clearSelection();
    void flashOcrLines();

    // Loading indicator and error card.
    void setLoadError(const QString &title, const QString &detail, const QString &path);
    void clearLoadError();
    void layoutErrorCard(QRect *icon, QRect *title, QRect *detail, QRect *path, QRect *button) const;
    void paintErrorCard(QPainter &painter);

    // Context menu texts; a key without an entry returns itself.
    QString uiText(const QString &key) const;
    // Builds the context menu for the current state (the caller owns it and runs it).
    QMenu *createContextMenu();

    // Background downscale and detail decoding.
    void requestDownscale();
    void setHighResolutionSource(const QString &path, const QSize &sourceSize,
                                 const std::shared_ptr<ImagePixelCache> &cache);
    void requestDetail();
    // The whole source decoded at full size (shown orientation, the size given to setHighResolutionSource):
    // from now on detail is cut from it as it is painted, with no decode. Refused when it does not match the
    // source; dropped with the source.
    void setWholeSource(const QImage &whole);
    // Decodes in the background, while the photo is fitted, the detail that the first paint at 1:1 (the key's
    // view, centred) asks for, so that the key finds it decoded. Does nothing when there is no source, a whole
    // source, a detail already, a detail decode running, or when the view is not fitted.
    void prepareActualSizeDetail();
    const QImage &wholeSource() const { return m_wholeSource; }
    // Replaces the region decoder (tests install a fake); the default reads the tile cache or the file.
    void setRegionDecoder(RegionDecoder decoder);
    static RegionDecoder defaultRegionDecoder();

    // Read-only state for the main window, the host page and tests.
    bool isFitToWindow() const { return m_fitToWindow; }
    const QImage &motionFrame() const { return m_motionFrame; }
    bool hasMotionVideo() const { return m_hasMotionVideo; }
    double customScale() const { return m_customScale; }
    int rotation() const { return m_rotation; }
    const QImage &image() const { return m_image; }
    bool isImageLoading() const { return m_loading; }
    QString loadErrorTitle() const { return m_errorTitle; }
    QWidget *loadingOverlay() const { return m_loadingOverlay; }
    QPushButton *errorButton() const { return m_errorButton; }
    const QVector<OcrLine> &ocrLines() const { return m_ocrLines; }
    int selectionAnchor() const { return m_selectionAnchor; }
    int selectionCursor() const { return m_selectionCursor; }
    bool isSelecting() const { return m_selecting; }
    bool isDragging() const { return m_dragging; }
    bool isFlashing() const;
    int flashTicks() const { return m_flashTicks; }
    bool hasSvgRenderer() const { return m_svgRenderer != nullptr; }
    QPropertyAnimation *panAnimation() const { return m_panAnimation; }
    const QImage &downscaledImage() const { return m_downscaled; }
    QSize downscaleTarget() const { return m_downscaleTarget; }
    bool isDownscaleRunning() const { return m_downscaleRunning; }
    bool isDownscaleScheduled() const;
    const QImage &detailImage() const { return m_detailImage; }
    QRect detailRect() const { return m_detailRect; }
    QRect detailWanted() const { return m_detailWanted; }
    int detailWantedTarget() const { return m_detailWantedTarget; }
    QRect detailRequested() const { return m_detailRequested; }
    bool isDetailRunning() const { return m_detailRunning; }
    bool isDetailScheduled() const;
    // The delay of the scheduled detail decode in milliseconds; -1 when none is scheduled.
    int detailDelay() const;

signals:
    void firstImagePainted();
    void extractTextRequested();
    void translateRequested();
    void viewModeChanged(bool fitToWindow);
    void previousImageRequested();
    void nextImageRequested();
    void openExternallyRequested();
    void saveImageRequested();
    void renameFileRequested();
    void deleteFileRequested();
    void imageInfoRequested();
    void revealFileRequested();
    void toggleAnimationRequested();
    void exportFrameRequested();
    void exportMotionVideoRequested();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Cancels the region decode and forgets every decoded and wanted region (the source stays).
    void forgetDecodedDetail();
    // The pinch: true when the event was handled here.
    bool nativeGestureEvent(QNativeGestureEvent *event);
    void resetSlideOverlay();
    void stopPanAnimation();
    void invalidateDownscale();
    void dropDetailSource();
    void enterFitMode();
    void rotateBy(int degrees);
    void positionLoadingOverlay();
    void layoutErrorButton();
    void runContextMenuAction(const QString &id);
    void flashTick();
    // Paint steps of the image layers, with the painter in image coordinates.
    void paintBitmap(QPainter &painter, double devicePerImagePixel);
    void paintDetail(QPainter &painter, double widgetPerImagePixel, double dpr);
    void paintTextOverlays(QPainter &painter);
    void detailJobFinished(quint64 generation, const QRect &region, int target, bool narrow, const CancelFlag &token,
                           const QImage &result);

    QPointer<ImageSlideOverlay> m_slideOverlay;
    bool m_hasMotionVideo = false;
    std::shared_ptr<ImagePixelCache> m_detailPixelCache;
    QString m_detailSourcePath;
    QSize m_detailSourceSize = QSize(-1, -1);
    QImage m_wholeSource;
    QImage m_detailImage;
    QRect m_detailRect;
    QRect m_detailWanted;
    QRect m_detailRequested;
    int m_detailTarget = 0;
    int m_detailWantedTarget = 0;
    int m_detailRequestedTarget = 0;
    bool m_detailNarrow = false;        // the detail shown is the visible part alone; its surroundings follow
    bool m_detailWantedNarrow = false;
    quint64 m_detailGeneration = 0;
    CancelFlag m_detailCancel;
    bool m_detailRunning = false;
    QTimer *m_detailTimer = nullptr;
    QElapsedTimer m_detailChangeClock;
    QImage m_downscaled;
    QSize m_downscaleTarget = QSize(-1, -1);
    quint64 m_downscaleGeneration = 0;
    bool m_downscaleRunning = false;
    QTimer *m_downscaleTimer = nullptr;
    QWidget *m_loadingOverlay = nullptr;
    QString m_errorTitle;
    QString m_errorDetail;
    QString m_errorPath;
    QPushButton *m_errorButton = nullptr;
    bool m_loading = false;
    double m_actualSizeScale = 1.0;
    bool m_animated = false;
    bool m_animationPaused = false;
    mutable QVector<CharacterBox> m_characterBoxes;
    mutable bool m_characterBoxesValid = false;
    mutable QFont m_characterBoxFont;
    QImage m_image;
    bool m_holdingImage = false;
    bool m_imageStandIn = false;
    QSvgRenderer *m_svgRenderer = nullptr;
    bool m_firstPaintDone = false;
    QImage m_scalingSource;
    QImage m_motionFrame;
    QVector<OcrLine> m_ocrLines;
    QPointF m_panOffset;
    QPropertyAnimation *m_panAnimation = nullptr;
    QTimer *m_flashTimer = nullptr;
    int m_flashTicks = 0;
    QPoint m_lastDragPos;
    double m_customScale = 1.0;
    int m_rotation = 0;
    int m_selectionAnchor = -1;
    int m_selectionCursor = -1;
    bool m_selecting = false;
    bool m_dragging = false;
    bool m_fitToWindow = true;
    bool m_textFeaturesEnabled = true;
    bool m_mediaExportBusy = false;
    QString m_language = QStringLiteral("zh-CN");
    RegionDecoder m_regionDecoder;
    std::function<void()> m_imageCopyHandler;
    void copyImageAsAsked();
};
