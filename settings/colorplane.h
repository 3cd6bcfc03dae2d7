#pragma once

#include <QWidget>

#include <functional>

// One of the two picking surfaces of the accent colour picker: either the saturation/brightness plane
// (saturation left to right, brightness top to bottom) for a fixed hue, or the hue strip. The colour area
// is inset by six pixels on each side to leave room for the marker and the focus frame.
class ColorPlane : public QWidget
{
public:
    static constexpr int kInset = 6;
    // The strip stops just short of a full turn so that its right end stays distinct from red at 0.
    static constexpr double kMaxHue = 359.0 / 360.0;

    ColorPlane(bool hueStrip, QWidget *parent = nullptr);
    ~ColorPlane() override;

    bool isHueStrip() const { return m_isHueStrip; }
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }
    // Set by the owner; they repaint but do not call the change callback.
    void setHue(double hue);
    void setSaturationValue(double saturation, double value);
    // Called after every change the user makes with the mouse or the keyboard.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

    // The colour area inside the widget.
    QRect colorRect() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void pick(const QPointF &position);
    void changed();

    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 1;
    std::function<void()> m_onChanged;
    bool m_isHueStrip = false;
};
