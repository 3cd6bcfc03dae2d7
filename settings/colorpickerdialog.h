#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDialog>

#include <array>
#include <functional>

class ColorPlane;
class QLabel;
class QLineEdit;
class QSpinBox;

// The small modal window behind the settings dialog's "Custom color…" button. It edits one colour through a
// saturation/brightness plane, a hue strip, a hex field, red/green/blue spin boxes and quick colours, and
// hands every change to the callback as it happens, so there is nothing to confirm: "Done" and the close
// button both just end it, and "Original" brings back the colour it opened with.
class ColorPickerDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(ColorPickerDialog)

public:
    ColorPickerDialog(const QColor &initial, QWidget *parent, std::function<void(QColor)> onChange);
    ~ColorPickerDialog() override;

    QColor color() const { return m_color; }

    // Shows m_color in every control without letting them report it back.
    void sync();

    static const std::array<const char *, 8> &quickColors();

private:
    void changeColor(const QColor &color);
    void channelChanged();
    void hexEdited(const QString &text);
    void hexFinished();
    void planeChanged();
    void hueChanged();

    QColor m_color;
    std::function<void(QColor)> m_onChange;
    ColorPlane *m_plane = nullptr;
    ColorPlane *m_hueStrip = nullptr;
    QLabel *m_preview = nullptr;
    QLineEdit *m_hex = nullptr;
    std::array<QSpinBox *, 3> m_channels{};
};
