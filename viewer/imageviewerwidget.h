#pragma once

#include "ocr/ocrtypes.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>

class AnimationControlsPanel;
class ImagePreviewLabel;
class MediaSeekSlider;
class QLabel;
class QTimer;
class SvgToolButton;
class ViewerPageButton;

// The page that shows a still or animated image: the canvas fills it, page buttons appear at the left and
// right edges while the pointer is near them, and animated images get a draggable panel with play/pause,
// frame steps and a frame slider. The page only asks: the window steps, plays and seeks, and reports the
// animation state back through setAnimationState.
class ImageViewerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ImageViewerWidget(QWidget *parent = nullptr);
    ~ImageViewerWidget() override;

    ImagePreviewLabel *preview() const { return m_preview; }
    void setImage(const QImage &image);
    void setStatusText(const QString &text);
    void setOcrLines(const QVector<OcrLine> &lines);
    QString selectedText() const;
    void setCanSwitchImage(bool can);
    void setLanguage(const QString &language);
    void setAnimationState(bool animated, bool playing, int frame, int frameCount);
    QString uiText(const QString &key) const;

signals:
    void previousImageRequested();
    void nextImageRequested();
    void toggleAnimationRequested();
    void previousAnimationFrameRequested();
    void nextAnimationFrameRequested();
    void seekAnimationFrameRequested(int frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct PanelTravel
    {
        int width;
        int dx;
        int dy;
    };

    void buildUi();
    ViewerPageButton *createEdgeButton(const QString &path, const QString &toolTip);
    void positionEdgeButtons();
    void updateEdgeButtons(const QPoint &point);
    void hideEdgeButtons();
    PanelTravel panelTravel() const;
    void positionAnimationControls();
    void moveAnimationControls(const QPoint &position);
    void updateAnimationFrameLabel(int index);
    void sendPendingSeek();

    ImagePreviewLabel *m_preview = nullptr;
    ViewerPageButton *m_previousPageButton = nullptr;
    ViewerPageButton *m_nextPageButton = nullptr;
    AnimationControlsPanel *m_animationControls = nullptr;
    SvgToolButton *m_animationPlayButton = nullptr;
    SvgToolButton *m_animationPreviousButton = nullptr;
    SvgToolButton *m_animationNextButton = nullptr;
    MediaSeekSlider *m_animationSlider = nullptr;
    QTimer *m_animationSeekTimer = nullptr;
    int m_pendingSeekFrame = -1;
    QLabel *m_animationFrameLabel = nullptr;
    bool m_animationControlsMoved = false;
    double m_animationControlsX = 0.0;
    double m_animationControlsY = 0.0;
    bool m_animated = false;
    bool m_animationPlaying = false;
    int m_animationFrame = 0;
    int m_animationFrameCount = 0;
    bool m_canSwitchImage = false;
    QString m_language = QStringLiteral("zh-CN");
};
