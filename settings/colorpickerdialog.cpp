/*
 * Keeps one colour in m_color and several controls that show it. A user's edit in a control runs
 * its handler, which builds a QColor and passes it to changeColor; that stores it, calls sync to
 * bring the other controls into line, and then calls the callback. Because sync writes to the same
 * controls that report edits, it must do so silently, or a change would feed back into itself. The
 * constructor connects the controls and then calls sync directly, so opening the dialog shows the
 * initial colour without reporting it.
 */
#include "settings/colorpickerdialog.h"

#include "app/framelessdialogtitlebar.h"
#include "app/macwindowchrome.h"
#include "app/viewertheme.h"
#include "settings/colorplane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// A selector with an object name outranks a plain type selector, so the close button keeps its
// borderless look although the general QPushButton rules come later in the list.
QString pickerSheet()
{
    // Written for the dark theme; applyStyle derives the light one.
    static const QStringList rules = {
        QStringLiteral("QDialog, QWidget { background: #242424; color: #eeeeee; }"),
        QStringLiteral("QWidget#settingsTitleBar { background: #3b3b3d; }"),
        QStringLiteral("QLabel { background: transparent; }"),
        QStringLiteral("QLabel#settingsWindowTitle { font-size: 13px; font-weight: 600; }"),
        QStringLiteral("QPushButton#settingsTitleCloseButton { background: transparent; color: #eeeeee; border: 0; "
                       "border-radius: 0; padding: 0; font-size: 16px; }"),
        QStringLiteral("QPushButton#settingsTitleCloseButton:hover { background: #e81123; color: white; }"),
        QStringLiteral("QLineEdit,QSpinBox { background: #202020; border: 1px solid #454545; border-radius: 5px; "
                       "padding: 6px; }"),
        QStringLiteral("QPushButton { border: 1px solid #454545; border-radius: 5px; padding: 6px 10px; }"),
        QStringLiteral("QPushButton:hover { background: #383838; }"),
    };
    return rules.join(QLatin1Char(' '));
}

} // namespace

// Each entry has the form "#rrggbb" because the constructor uses the same text as the tooltip, as
// a style sheet colour and as the input to QColor.
const std::array<const char *, 8> &ColorPickerDialog::quickColors()
{
    static const std::array<const char *, 8> colors = {"#47b571", "#528bdf", "#ae7adb", "#de7777",
                                                       "#e4ad53", "#20b8aa", "#242424", "#ffffff"};
    return colors;
}

ColorPickerDialog::ColorPickerDialog(const QColor &initial, QWidget *parent, std::function<void(QColor)> onChange)
    : QDialog(parent)
    , m_color(initial)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("colorPickerDialog"));
    setWindowTitle(tr("Accent color"));
    // The native frame stays; the chrome layer makes its title bar transparent over our own.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *titleBar = new FramelessDialogTitleBar(this, windowTitle());
    root->addWidget(titleBar);
    auto *content = new QWidget(this);
    root->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 12, 18, 18);
    column->setSpacing(12);

    m_plane = new ColorPlane(false, content);
    m_plane->setObjectName(QStringLiteral("colorPlane"));
    column->addWidget(m_plane);
    m_hueStrip = new ColorPlane(true, content);
    m_hueStrip->setObjectName(QStringLiteral("colorHue"));
    column->addWidget(m_hueStrip);

    auto *hexRow = new QHBoxLayout;
    m_preview = new QLabel(content);
    m_preview->setFixedSize(40, 36);
    hexRow->addWidget(m_preview);
    hexRow->addWidget(new QLabel(QStringLiteral("HEX"), content));
    m_hex = new QLineEdit(content);
    m_hex->setObjectName(QStringLiteral("colorHex"));
    m_hex->setAccessibleName(QStringLiteral("HEX"));
    // Seven characters hold "#" and six hex digits, the one length hexEdited accepts.
    m_hex->setMaxLength(7);
    hexRow->addWidget(m_hex);
    column->addLayout(hexRow);

    auto *channelRow = new QHBoxLayout;
    const char *const channelLabels[3] = {"R", "G", "B"};
    const char *const channelNames[3] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        channelRow->addWidget(new QLabel(QString::fromLatin1(channelLabels[i]), content));
        auto *spin = new QSpinBox(content);
        spin->setRange(0, 255);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAccessibleName(QString::fromLatin1(channelNames[i]));
        channelRow->addWidget(spin);
        m_channels[i] = spin;
    }
    column->addLayout(channelRow);

    column->addWidget(new QLabel(tr("Quick colors"), content));
    auto *quickRow = new QHBoxLayout;
    std::vector<std::pair<QPushButton *, QColor>> quickButtons;
    for (const char *name : quickColors()) {
        const QString colorName = QString::fromLatin1(name);
        auto *button = new QPushButton(content);
        button->setFixedSize(30, 30);
        button->setToolTip(colorName);
        button->setAccessibleName(colorName);
        button->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid #888; border-radius: 15px;").arg(colorName));
        quickRow->addWidget(button);
        quickButtons.emplace_back(button, QColor(colorName));
    }
    column->addLayout(quickRow);

    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(tr("Changes apply immediately"), content));
    footer->addStretch();
    auto *original = new QPushButton(tr("Original"), content);
    footer->addWidget(original);
    auto *done = new QPushButton(tr("Done"), content);
    footer->addWidget(done);
    column->addLayout(footer);

    // Return ends an edit in the hex field or a spin box; it must not press a button on the way.
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setAutoDefault(false);

    for (QSpinBox *spin : m_channels)
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { channelChanged(); });
    // The init-capture copies the colour: a structured binding cannot be captured by plain name
    // before C++20, and the button list is gone once the constructor returns.
    for (const auto &[button, color] : quickButtons)
        connect(button, &QPushButton::clicked, this, [this, color = color] { changeColor(color); });
    connect(original, &QPushButton::clicked, this, [this, initial] { changeColor(initial); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_hex, &QLineEdit::textEdited, this, [this](const QString &text) { hexEdited(text); });
    connect(m_hex, &QLineEdit::editingFinished, this, [this] { hexFinished(); });
    m_plane->setOnChanged([this] { planeChanged(); });
    m_hueStrip->setOnChanged([this] { hueChanged(); });

    viewer_theme::applyStyle(this, pickerSheet());
    sync();
    resize(390, 440);
    // Comes after resize because the rectangle takes its width from the dialog, which is 390 by
    // now.
    mac_window_chrome::configure(winId(), QRect(0, 0, width(), titleBar->height()));
}

ColorPickerDialog::~ColorPickerDialog()
{
    // The widgets outlive this part of the dialog: destroying the focused hex field ends its editing, and a
    // spin box with typed text reports its value, both into handlers of a dialog that is already half gone.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
    // The planes report through a stored function rather than a signal, so the disconnect loop
    // above does not reach them and their callbacks are cleared separately.
    m_plane->setOnChanged({});
    m_hueStrip->setOnChanged({});
}

void ColorPickerDialog::sync()
{
    const double hue = m_color.hsvHueF();
    // Greys have no hue: keep the one the plane shows so the plane does not jump back to red.
    if (hue >= 0)
        m_plane->setHue(hue);
    // Takes the hue from the plane rather than from m_color, so the strip and the plane agree for
    // a grey as well.
    m_hueStrip->setHue(m_plane->hue());
    m_plane->setSaturationValue(m_color.hsvSaturationF(), m_color.valueF());
    m_plane->repaint();
    m_hueStrip->repaint();

    // name() gives lower-case "#rrggbb" without alpha, the form the hex field shows and hexEdited
    // reads back.
    const QString name = m_color.name();
    {
        const QSignalBlocker blockHex(m_hex);
        m_hex->setText(name);
    }
    const int components[3] = {m_color.red(), m_color.green(), m_color.blue()};
    for (int i = 0; i < 3; ++i) {
        // Without the blocker, going from (10, 20, 30) to (200, 100, 50) would run channelChanged
        // after the first setValue with (200, 20, 30), and that mixed colour would overwrite
        // m_color and reach the callback.
        const QSignalBlocker block(m_channels[i]);
        m_channels[i]->setValue(components[i]);
    }
    m_preview->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #888; border-radius: 6px;").arg(name));
}

// The common end of every edit. The controls are synced before the callback runs, so the callback
// finds the dialog already showing the new colour.
void ColorPickerDialog::changeColor(const QColor &color)
{
    // Seven characters such as "#12345g" pass the check in hexEdited but give an invalid QColor;
    // the last valid colour then stays in place.
    if (!color.isValid())
        return;
    m_color = color;
    sync();
    if (m_onChange)
        m_onChange(m_color);
}

// Reads the three boxes together whichever one changed, since the colour is rebuilt from all its
// components.
void ColorPickerDialog::channelChanged()
{
    const int r = m_channels[0]->value();
    const int g = m_channels[1]->value();
    const int b = m_channels[2]->value();
    auto inRange = [](int v) { return v >= 0 && v <= 255; };
    if (inRange(r) && inRange(g) && inRange(b))
        changeColor(QColor(r, g, b));
}

// Runs on each keystroke and waits for the full form. While "#ff8800" is typed, "#ff8" is left
// alone although QColor would accept it as a short form; the colour changes at the seventh
// character.
void ColorPickerDialog::hexEdited(const QString &text)
{
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return;
    changeColor(QColor(text));
}

// Leaving the field or pressing Return replaces unfinished text with the current colour, so "#12"
// does not stay on show.
void ColorPickerDialog::hexFinished()
{
    const QSignalBlocker block(m_hex);
    m_hex->setText(m_color.name());
}

// Builds the colour in HSV, which lets QColor keep the hue even where saturation or value is 0, so
// dragging through grey or black does not lose it.
void ColorPickerDialog::planeChanged()
{
    changeColor(QColor::fromHsvF(m_plane->hue(), m_plane->saturation(), m_plane->value(), 1.0));
}

// The plane gets the new hue first because its background is painted from it; saturation and value
// stay where the plane's marker is.
void ColorPickerDialog::hueChanged()
{
    m_plane->setHue(m_hueStrip->hue());
    changeColor(QColor::fromHsvF(m_hueStrip->hue(), m_plane->saturation(), m_plane->value(), 1.0));
}
