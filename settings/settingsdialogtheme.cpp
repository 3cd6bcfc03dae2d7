/*
 * Turns one accent colour and the chosen theme mode into the look of the settings dialog.
 * Swatches, the colour picker and typed text all end in m_accent, and applyDialogTheme derives the
 * style sheets and button icons from it. A picked colour is also put into the accent field as
 * text, so it takes the same path as a typed one. A mode change first updates the process-wide
 * theme and the owner window, then themes the dialog twice, at once and again from the event loop.
 */
#include "settings/settingsdialog.h"

#include "app/framelessdialogtitlebar.h"
#include "app/macwindowchrome.h"
#include "app/settingscombobox.h"
#include "app/viewertheme.h"
#include "settings/colorpickerdialog.h"
#include "associations/fileassociationsettings.h"
#include "settings/settingsowner.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTimer>

namespace {

// Each text serves as fill, tooltip, accessible name and picked colour, so it must be a "#rrggbb"
// that isSavableAccentText accepts.
const char *const kSwatches[] = {"#47b571", "#528bdf", "#ae7adb", "#de7777", "#e4ad53"};
const QSize kButtonIconSize(14, 14);

// Alpha is fixed at 255, so a transparent accent still comes out opaque: #47b571 gives
// rgba(71,181,113,255).
QString accentRgba(const QColor &accent)
{
    return QStringLiteral("rgba(%1,%2,%3,255)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
}

// One of the program's SVG icons drawn in the given ink (its neutral "#F0F0F0" replaced), at one and two
// device pixels per point. A standard button would otherwise show the desktop theme's icon.
QIcon inkedIcon(const QString &path, const QString &ink)
{
    QFile file(path);
    // An unreadable file gives a null icon, so the button shows its text alone.
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    QByteArray svg = file.readAll();
    // The byte match is case-sensitive: an icon that spells the neutral "#f0f0f0" would keep its
    // own colour. Passing the ink through QColor turns it into "#rrggbb" form.
    svg.replace("#F0F0F0", QColor(ink).name().toLatin1());
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(kButtonIconSize * scale);
        // A new pixmap holds undefined pixels, so it is cleared before the icon is drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        // Set after drawing, so the renderer fills plain pixels: the 28-pixel pixmap at ratio 2
        // then counts as 14 points, like the 14-pixel one at ratio 1.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// All three tests are needed: "#fff" is valid but too short, "magenta" has seven characters but no
// "#", and "#12345g" has the right shape but is no colour.
bool SettingsDialog::isSavableAccentText(const QString &text)
{
    return text.startsWith(QLatin1Char('#')) && text.size() == 7 && QColor(text).isValid();
}

void SettingsDialog::buildSwatches()
{
    // The row must already exist under this name and sit in a widget, because it is used without a
    // check.
    auto *row = findChild<QHBoxLayout *>(QStringLiteral("settingsSwatchRow"));
    for (const char *name : kSwatches) {
        const QString colorName = QString::fromLatin1(name);
        auto *swatch = new QPushButton(row->parentWidget());
        swatch->setObjectName(QStringLiteral("themeSwatch"));
        swatch->setFixedSize(32, 32);
        // Lays the button out by its full 32 by 32 rectangle instead of the margins a platform
        // style may report. The radius of 16 below is half of that, which makes the swatch round.
        swatch->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        swatch->setToolTip(colorName);
        swatch->setAccessibleName(colorName);
        viewer_theme::applyStyle(swatch,
                                 QStringLiteral("background: %1; border: 2px solid #888888; border-radius: 16px;")
                                     .arg(colorName));
        row->addWidget(swatch);
        connect(swatch, &QPushButton::clicked, this, [this, colorName] { pickAccent(QColor(colorName)); });
        m_swatches.append(swatch);
    }
    row->addStretch();
    connect(m_customColor, &QPushButton::clicked, this, [this] { openColorPicker(); });
}

void SettingsDialog::pickAccent(const QColor &color)
{
    m_accent = color;
    // Fires the field's handlers: live preview, the Done rule and saving.
    m_accentField->setText(color.name());
    // setText signals nothing when the field already holds this text, so the theme is also applied
    // directly.
    applyDialogTheme();
}

// Preview and Done follow different rules: "magenta" recolours the dialog but leaves Done
// disabled, while "#47b57", one digit short, keeps the last valid accent and disables Done too.
void SettingsDialog::accentTextChanged(const QString &text)
{
    // Live preview: any colour QColor knows by a seven-character text, names included.
    if (text.size() == 7) {
        const QColor color(text);
        if (color.isValid()) {
            m_accent = color;
            applyDialogTheme();
        }
    }
    // The Done rule: only a "#rrggbb" text can be kept.
    if (m_buttons) {
        if (QPushButton *done = m_buttons->button(QDialogButtonBox::Save))
            done->setEnabled(isSavableAccentText(text));
    }
}

void SettingsDialog::openColorPicker()
{
    ColorPickerDialog picker(m_accent, this, [this](QColor color) { pickAccent(color); });
    picker.exec();
}

// Starts from m_darkSheet on every call, not from the sheet in place: once an accent has replaced
// the blues there, a later call would no longer find them.
void SettingsDialog::applyDialogTheme()
{
    const QString accent = m_accent.name();
    const QString rgba = accentRgba(m_accent);
    const QString foreground = viewer_theme::foreground(m_accent);

    // 1–2. The dialog's sheet from its dark original, blue replaced by the accent.
    QString sheet = m_darkSheet;
    // The order of the blues does not matter, since an accent equal to a later one is merely
    // replaced by itself. The match needs them in lower case in m_darkSheet.
    for (const char *blue : {"#356bd6", "#4179e4", "#2b6fe8", "#4f82d8"})
        sheet.replace(QLatin1String(blue), accent, Qt::CaseSensitive);
    sheet += viewer_theme::scrollbars();
    // arg fills this literal only, before it is appended, so percent signs in the sheet so far
    // stay untouched.
    sheet += QStringLiteral(
                 "QWidget#settingsTitleBar { background: #3b3b3d; border-bottom: 1px solid #343434; } "
                 "QLineEdit#themeAccentField { background: #202020; border: 1px solid #454545; border-radius: 6px; "
                 "padding: 8px 12px; color: #eeeeee; } QPushButton#themePreview { background: %1; color: %2; "
                 "border: 0; border-radius: 6px; min-height: 36px; } "
                 "QDialogButtonBox QPushButton:default { color: %2; }")
                 .arg(accent, foreground);
    viewer_theme::applyStyle(this, sheet);

    // 3. The title bar.
    if (m_titleBar) {
        viewer_theme::applyStyle(m_titleBar,
                                 QStringLiteral("QWidget#settingsTitleBar { background: #3b3b3d; border-bottom: 1px "
                                                "solid #343434; }"));
    }

    // 4. The button box: Save in the accent, the welcome texts.
    if (m_buttons) {
        if (QPushButton *save = m_buttons->button(QDialogButtonBox::Save)) {
            viewer_theme::applyStyle(save, QStringLiteral("background: %1; color: %2; border: 0; border-radius: 6px; "
                                                          "min-height: 34px; min-width: 82px; padding: 0 14px;")
                                               .arg(rgba, foreground));
            // Only the words change in the welcome form; the button is still looked up as Save, as
            // the Done rule does.
            save->setText(m_welcome ? tr("Done") : m_owner->uiText(QStringLiteral("save")));
            // The program's own icons in the buttons' text colours.
            const bool whiteText = foreground == QLatin1String("white");
            save->setIcon(QIcon(whiteText ? QStringLiteral(":/icons/checkbox_check_light.svg")
                                          : QStringLiteral(":/icons/checkbox_check_dark.svg")));
            save->setIconSize(kButtonIconSize);
            if (QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel)) {
                cancel->setText(m_welcome ? tr("Set up later") : m_owner->uiText(QStringLiteral("cancel")));
                // The ink is fixed in the pixels, so the icon is drawn anew on every call.
                cancel->setIcon(inkedIcon(QStringLiteral(":/icons/clock.svg"),
                                          viewer_theme::style(QStringLiteral("#e4e4e4"))));
                cancel->setIconSize(kButtonIconSize);
            }
        }
    }

    // 5–7. Tabs, preview button and accent field.
    viewer_theme::applyStyle(m_tabs, QStringLiteral(
        "QTabWidget::pane { border: 0; } QTabBar::tab { background: #292929; color: #aaaaaa; padding: 9px 18px; "
        "margin-right: 4px; border-radius: 5px; } QTabBar::tab:selected { background: %1; color: %2; }")
                                         .arg(rgba, foreground));
    if (m_preview) {
        viewer_theme::applyStyle(m_preview, QStringLiteral("background: %1; color: %2; border: 0; border-radius: 6px; "
                                                           "min-height: 36px;")
                                                .arg(rgba, foreground));
    }
    if (m_accentField) {
        viewer_theme::applyStyle(m_accentField,
                                 QStringLiteral("background: #202020; border: 1px solid #454545; border-radius: 6px; "
                                                "padding: 8px 12px; color: #eeeeee;"));
    }

    // 8. The association page styles itself.
    if (m_associations)
        m_associations->applyTheme(m_accent);

    // 9. Check boxes, except the association rows.
    const QString checkSheet = viewer_theme::accentCheckBoxSheet(m_accent);
    // The search also reaches the association page, which has just styled itself; its rows are
    // told apart by object name only.
    const QList<QCheckBox *> boxes = findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        if (box->objectName() != QLatin1String("associationCheck"))
            viewer_theme::applyStyle(box, checkSheet);
    }

    // 10. Placeholders readable on both backgrounds.
    applyPlaceholderColours();

    // 11.
    if (m_preview)
        m_preview->update();
}

// Looks the fields up afresh each time, so ones added since the last call are included.
void SettingsDialog::applyPlaceholderColours()
{
    const QList<QLineEdit *> fields = findChildren<QLineEdit *>();
    for (QLineEdit *field : fields)
        viewer_theme::keepPlaceholderColour(field);
}

// Shows the chosen mode at once but leaves m_appliedMode alone, so save() still sees the change
// and writes it. The mode is set first because the following steps apply the process-wide value.
void SettingsDialog::applyThemeModeChange()
{
    viewer_theme::setMode(m_modeCombo->currentData().toString());
    m_owner->applyThemeMode();
    viewer_theme::reapplyAll();
    mac_window_chrome::refreshTitlebarAppearance(winId());
    applyDialogTheme();
    // Once more after the style events that the steps above queued.
    QPointer<SettingsDialog> self(this);
    // Runs once control is back in the event loop, and not at all if the dialog is destroyed
    // before that.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->applyDialogTheme();
    });
}
