#pragma once

// The small widgets of the video page. Only VideoPlayerWidget creates them; they are declared here rather than
// hidden in its source so that their painting and pointer mapping can be tested on their own. Each paints
// itself completely; none draws through the widget style.

#include "viewer/delayedloadingvisibility.h"

#include <QImage>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

class QTimer;

// The surface the frames are painted on: the theme's page colour, and the frame fitted and centred on it.
class WidgetVideoCanvas : public QWidget
{
public:
    explicit WidgetVideoCanvas(QWidget *parent = nullptr);
    ~WidgetVideoCanvas() override;

    // The page assigns every new frame and then repaints.
    void setImage(const QImage &image) { m_image = image; }
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// The round play button over a paused video (48 x 48): a thin white ring on a dark disc with a white triangle.
class CenterPlayButton : public QToolButton
{
public:
    explicit CenterPlayButton(QWidget *parent = nullptr);
    ~CenterPlayButton() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The spinner shown while a video opens (64 x 64), made visible only when opening lasts longer than 100 ms.
class VideoLoadingOverlay : public QWidget
{
public:
    explicit VideoLoadingOverlay(QWidget *parent = nullptr);
    ~VideoLoadingOverlay() override;

    // The page switches the spinner on and off only through this.
    DelayedLoadingVisibility &visibility() { return m_visibility; }
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_angle = 0;
    QTimer *m_timer = nullptr;
    DelayedLoadingVisibility m_visibility;
};

// The translucent rounded background of the floating controls bar.
class VideoControlsPanel : public QWidget
{
public:
    explicit VideoControlsPanel(QWidget *parent = nullptr);
    ~VideoControlsPanel() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The vertical slider of the volume popup (28 x 108). The left button sets the value straight from the
// pointer: the track runs from y = 89 (minimum) up to y = 19 (maximum).
class VideoVolumeSlider : public QSlider
{
public:
    explicit VideoVolumeSlider(QWidget *parent = nullptr);
    ~VideoVolumeSlider() override;

    // The value the track gives at a local vertical position.
    int valueForY(int y) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
