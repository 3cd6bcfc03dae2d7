#pragma once

#include <QToolButton>

class QTimer;

// The title bar's Live button: a dotted ring with a play or pause glyph and the word beside it, or a turning
// arc while the motion video is being prepared. The window decides what it shows (playing, busy) and runs the
// spin timer while the button is busy and visible; each tick advances the arc by 12 degrees.
class MotionPhotoButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MotionPhotoButton(QWidget *parent = nullptr);

    QTimer *spinTimer() const { return m_spinTimer; }
    void advanceSpinner();

    void setPlaying(bool playing) { m_playing = playing; }
    bool isPlaying() const { return m_playing; }
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_spinTimer = nullptr;
    bool m_playing = false;
    bool m_busy = false;
    int m_angle = 0;
};
