#pragma once

#include <QSlider>

// A horizontal slider that jumps to the point the user presses (rather than paging towards it), follows the
// pointer while held, and paints a thin track, the played part and a round handle itself.
class MediaSeekSlider : public QSlider
{
public:
    explicit MediaSeekSlider(QWidget *parent = nullptr);
    ~MediaSeekSlider() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setValueFromX(int x);
};
