/*
 * Picks dark or light for the whole program and turns sheets written for the dark theme into
 * sheets for the current one. In dark mode style returns its input; in light mode it swaps the
 * chevron icon, shields white text in accent blocks and then maps colours through one table.
 * applyStyle stores the dark sheet on the widget so that reapplyAll can derive it afresh; setMode
 * and saveMode restyle nothing themselves. Mode, accent and system appearance sit in
 * function-local statics that fill on first use. The contrast functions choose the text colour
 * that goes on the accent.
 */
#include "app/viewertheme.h"

#include "app/settingsstore.h"

#include "app/macwindowchrome.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace viewer_theme {
namespace {

// applyStyle writes the dark sheet under this name and reapplyAll looks for it, so a widget styled
// with a plain setStyleSheet is not converted on a theme change.
const char kDarkStyleProperty[] = "orvexDarkStyle";
// Serves twice in accentStorage: as the default for a missing setting and as the fallback for
// stored text that is no colour.
const char kDefaultAccent[] = "#47b571";

struct SystemAppearance
{
    // Means nothing until filled is true.
    bool dark = false;
    bool filled = false;
};

SystemAppearance &systemAppearance()
{
    static SystemAppearance appearance;
    return appearance;
}

// Dark colour to light colour; lookups go through the table in order.
const QVector<std::pair<QString, QString>> &lightTable()
{
    // The first match wins and its result is not looked up again, so a light value may also be a
    // key: "#202020" becomes "#ffffff", while a "#ffffff" in the dark sheet becomes "#242424".
    static const QVector<std::pair<QString, QString>> table = {
        {"#1c1c1c", "#ffffff"}, {"#202020", "#ffffff"}, {"#212121", "#ffffff"}, {"#222222", "#f6f6f6"},
        {"#242424", "#f5f5f5"}, {"#252525", "#ffffff"}, {"#292929", "#ffffff"}, {"#2a2a2a", "#e8e8e8"},
        {"#2b2b2b", "#f0f0f0"}, {"#2e2e2e", "#d8d8d8"}, {"#303030", "#ededed"}, {"#303032", "#eeeeee"},
        {"#323232", "#ebebeb"}, {"#333333", "#dadada"}, {"#343434", "#d8d8d8"}, {"#363636", "#e3e3e3"},
        {"#373737", "#d7d7d7"}, {"#383838", "#e3e3e3"}, {"#383839", "#e7e7e7"}, {"#393939", "#e8e8e8"},
        {"#3a3a3a", "#e7e7e7"}, {"#3b3b3d", "#e9e9e9"}, {"#3c3c3c", "#e7e7e7"}, {"#414141", "#cfcfcf"},
        {"#414143", "#e9e9e9"}, {"#424242", "#cdcdcd"}, {"#454545", "#c7c7c7"}, {"#464646", "#c6c6c6"},
        {"#48484a", "#dddddd"}, {"#505052", "#c2c2c2"}, {"#f3f3f3", "#242424"}, {"#f0f0f0", "#242424"},
        {"#eeeeee", "#242424"}, {"#dedede", "#444444"}, {"#dddddd", "#444444"}, {"#d8d8dc", "#333333"},
        {"#e0e0e0", "#333333"}, {"#e4e4e4", "#333333"}, {"#e8e8e8", "#333333"}, {"#c8c8c8", "#555555"},
        {"#cccccc", "#555555"}, {"#aaaaaa", "#666666"}, {"#9aa3ad", "#666666"}, {"#999999", "#777777"},
        {"#969696", "#777777"}, {"#8a8a8a", "#9a9a9a"}, {"#888888", "#666666"}, {"#6cb2f5", "#1a5fb4"},
        {"#e2cda0", "#7a5b12"}, {"#b8b8bd", "#5c5c60"}, {"#ffffff", "#242424"},
        // The file dialogs' buttons, fields and error text; without a light colour they stayed dark under
        // dark text.
        {"#1e1e1e", "#ffffff"}, {"#3a3a3c", "#e9e9eb"}, {"#464648", "#dcdcde"}, {"#4a4a4c", "#c4c4c6"},
        {"#ff7a72", "#b3261e"},
        // The assistant's hint and count lines (3:1 on the light panel unmapped) and its disabled borders.
        {"#939393", "#666666"}, {"#353535", "#dcdcdc"},
        // The video page's failure card: the dark theme's pale red reads at 1.5:1 on the light page.
        {"#e6b8b8", "#b3261e"},
        // The settings' warning under the key field (2:1 on the light card unmapped).
        {"#e0a050", "#8a5300"},
    };
    return table;
}

// Undoes the sRGB gamma of one channel in 0 to 1, since luminance has to be summed in linear
// light. Near black the curve is a straight line; above that 0x80, about 0.502, comes out near
// 0.216.
double linearised(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha takes no part.
double relativeLuminance(const QColor &color)
{
    return 0.2126 * linearised(color.redF()) + 0.7152 * linearised(color.greenF())
        + 0.0722 * linearised(color.blueF());
}

// White text on accent-coloured backgrounds must survive the colour pass, which maps "#ffffff" to a dark
// grey; inside every block that names the accent it is spelled "white" instead.
QString protectTextOnAccent(QString sheet)
{
    static const QRegularExpression blockPattern(QStringLiteral("\\{[^}]*\\}"));
    // Read on each call, because saveAccent can change it.
    const QString accent = accentStorage().name();
    QVector<int> starts;
    for (auto it = blockPattern.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured().contains(accent, Qt::CaseInsensitive))
            starts.append(match.capturedStart());
    }
    // From the last block to the first, so that earlier positions stay valid.
    for (int i = starts.size() - 1; i >= 0; --i) {
        const int start = starts.at(i);
        const int end = sheet.indexOf(QLatin1Char('}'), start);
        QString block = sheet.mid(start, end - start + 1);
        // Only this spelling, with one space and lower-case digits, is found. The word has no "#",
        // so the pattern in lightColors passes over it.
        block.replace(QStringLiteral("color: #ffffff"), QStringLiteral("color: white"));
        sheet.replace(start, end - start + 1, block);
    }
    return sheet;
}

// One pass over the text: a replaced colour is never looked up again.
QString lightColors(const QString &sheet)
{
    // Exactly six digits: the lookahead keeps an eight-digit colour from being cut after its sixth
    // digit, and a three-digit one does not match at all.
    static const QRegularExpression colorPattern(QStringLiteral("#[0-9a-fA-F]{6}(?![0-9a-fA-F])"));
    QString out;
    out.reserve(sheet.size());
    int copied = 0;
    for (auto it = colorPattern.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // copied marks the end of the last match, so the text between two colours goes over as it
        // stands.
        out += sheet.midRef(copied, match.capturedStart() - copied);
        out += lightColor(match.captured());
        copied = match.capturedEnd();
    }
    out += sheet.midRef(copied);
    return out;
}

} // namespace

QString &modeStorage()
{
    // Read from the settings once. Assigning through the returned reference skips normalizedMode,
    // which setMode applies.
    static QString mode = normalizedMode(QSettings().value(QStringLiteral("app/themeMode"), QStringLiteral("dark")).toString());
    return mode;
}

QString normalizedMode(const QString &mode)
{
    // The comparison is exact, so "Light" ends up as "dark".
    if (mode == QLatin1String("light") || mode == QLatin1String("system"))
        return mode;
    return QStringLiteral("dark");
}

bool isDark()
{
    const QString &mode = modeStorage();
    if (mode == QLatin1String("system"))
        return systemDarkStorage();
    return mode != QLatin1String("light");
}

bool &systemDarkStorage()
{
    SystemAppearance &appearance = systemAppearance();
    // Detects only once; the cached answer then stands until refreshSystemDark or a write through
    // the reference.
    if (!appearance.filled) {
        appearance.dark = detectSystemDark();
        appearance.filled = true;
    }
    return appearance.dark;
}

bool detectSystemDark()
{
    // The variable overrides the platform's answer; a value other than the two exact words leaves
    // the platform to decide.
    const QByteArray forced = qgetenv("ORVEX_SYSTEM_THEME");
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;
    return mac_window_chrome::systemPrefersDark();
}

bool refreshSystemDark()
{
    const bool detected = detectSystemDark();
    SystemAppearance &appearance = systemAppearance();
    // With no earlier value there is nothing to compare with, so a first detection is stored
    // beforehand and reports no change.
    if (!appearance.filled) {
        appearance.dark = detected;
        appearance.filled = true;
    }
    const bool changed = appearance.dark != detected;
    appearance.dark = detected;
    return changed;
}

void setMode(const QString &mode)
{
    modeStorage() = normalizedMode(mode);
    // The cached appearance may date from before the mode became "system", so it is detected anew.
    if (modeStorage() == QLatin1String("system"))
        refreshSystemDark();
}

void saveMode(const QString &mode)
{
    setMode(mode);
    QSettings settings;
    // Stores the normalised word from the cache, not the argument, so the setting is one of the
    // three modes.
    settings.setValue(QStringLiteral("app/themeMode"), modeStorage());
    settings_store::sync(settings);
}

QColor &accentStorage()
{
    static QColor accent = [] {
        const QColor stored(QSettings().value(QStringLiteral("app/themeAccent"), QString::fromLatin1(kDefaultAccent)).toString());
        return stored.isValid() ? stored : QColor(QString::fromLatin1(kDefaultAccent));
    }();
    return accent;
}

void saveAccent(const QColor &color)
{
    // An invalid colour leaves both the cache and the setting as they were.
    if (!color.isValid())
        return;
    accentStorage() = color;
    QSettings().setValue(QStringLiteral("app/themeAccent"), color.name());
}

QString style(const QString &darkSheet)
{
    if (isDark())
        return darkSheet;
    QString sheet = darkSheet;
    sheet.replace(QStringLiteral(":/icons/chevron_down_dark.svg"), QStringLiteral(":/icons/chevron_down_light.svg"));
    // Protection has to come first: after the colour pass "#ffffff" would already be "#242424".
    return lightColors(protectTextOnAccent(sheet));
}

QString lightColor(const QString &color)
{
    const auto &table = lightTable();
    const auto it = std::find_if(table.cbegin(), table.cend(), [&](const std::pair<QString, QString> &entry) {
        return entry.first.compare(color, Qt::CaseInsensitive) == 0;
    });
    return it == table.cend() ? color : it->second;
}

void applyStyle(QWidget *widget, const QString &darkSheet)
{
    if (!widget)
        return;
    // The dark form is kept because the mapping cannot be undone: "#1c1c1c" and "#202020" both
    // turn into "#ffffff".
    widget->setProperty(kDarkStyleProperty, darkSheet);
    widget->setStyleSheet(style(darkSheet));
}

void reapplyAll()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        const QVariant dark = widget->property(kDarkStyleProperty);
        // A widget without the property yields an invalid variant; its sheet is left alone and it
        // is only repainted.
        if (dark.isValid())
            widget->setStyleSheet(style(dark.toString()));
        widget->update();
    }
}

QColor placeholderColour()
{
    return QColor(isDark() ? QStringLiteral("#999999") : QStringLiteral("#666666"));
}

namespace {

const char kPlaceholderKept[] = "orvexPlaceholderKept";

void setPlaceholderColour(QWidget *field)
{
    const QColor colour = placeholderColour();
    // This also ends a loop: setPalette below raises a PaletteChange, the keeper answers with
    // another call, and that one stops here. Checking the active group is enough because all three
    // groups are set together.
    if (field->palette().color(QPalette::Active, QPalette::PlaceholderText) == colour)
        return;
    // Only the placeholder role is set, so every other colour still follows the sheets.
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, colour);
    field->setPalette(palette);
}

// Puts the placeholder colour back after every polish, palette or style change of the field: on showing, on
// focus, on a theme change.
class PlaceholderColourKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::Polish) {
            // keepPlaceholderColour installs the filter on widgets only, which makes the cast
            // valid.
            auto *field = static_cast<QWidget *>(watched);
            // After the style has finished: a palette set inside its polish would be replaced again.
            QTimer::singleShot(0, field, [field] { setPlaceholderColour(field); });
        }
        return false;
    }
};

} // namespace

void keepPlaceholderColour(QWidget *field)
{
    if (!field)
        return;
    // The mark keeps repeated calls from stacking filters. The keeper is a child of the field and
    // is deleted with it.
    if (!field->property(kPlaceholderKept).toBool()) {
        field->setProperty(kPlaceholderKept, true);
        field->installEventFilter(new PlaceholderColourKeeper(field));
    }
    setPlaceholderColour(field);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The larger luminance goes on top, so the argument order does not matter. White against black
    // gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString foreground(const QColor &accent)
{
    // 4.5 is the WCAG AA minimum for normal text. The default accent "#47b571" has a luminance
    // near 0.36 and reaches about 7:1 here, so this first test settles it.
    if (contrastRatio(QColor(QStringLiteral("#151515")), accent) >= 4.5)
        return QStringLiteral("#151515");
    if (contrastRatio(QColor(Qt::white), accent) >= 4.5)
        return QStringLiteral("white");
    // Accents with a luminance between about 0.183 and 0.209 fail both tests, and black still
    // exceeds 4.6:1 there. "#777777" is one: 4.48 with white, 4.1 with "#151515", 4.69 with black.
    return QStringLiteral("#000000");
}

QString scrollbars()
{
    // Only the template is static; the colours are filled in on each call. The returned text is
    // fixed to the theme of that moment, so it has to be fetched again after a mode change.
    static const QString sheet = QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; } "
        "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 28px; } "
        "QScrollBar::handle:vertical:hover { background: %2; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; } "
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0 2px; } "
        "QScrollBar::handle:horizontal { background: %1; border-radius: 4px; min-width: 28px; } "
        "QScrollBar::handle:horizontal:hover { background: %2; } "
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; } "
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }");
    return isDark() ? sheet.arg(QStringLiteral("#626262"), QStringLiteral("#808080"))
                    : sheet.arg(QStringLiteral("#a7a7a7"), QStringLiteral("#777777"));
}

QString accentCheckBoxSheet(const QColor &accent)
{
    // The light mark goes with white text; both dark results of foreground share the dark mark.
    const bool whiteMark = foreground(accent) == QLatin1String("white");
    // The greys are dark-theme colours for style to map, for instance the text colour "#eeeeee" to
    // "#242424". The accent is written in as text, so a new accent needs a new sheet.
    return QStringLiteral(
               "QCheckBox { spacing: 8px; min-height: 22px; padding: 2px 0; color: #eeeeee; background: transparent; }"
               "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #8a8a8a; border-radius: 4px; "
               "background: #1c1c1c; }"
               "QCheckBox::indicator:disabled { border-color: #414141; background: #292929; }"
               "QCheckBox::indicator:unchecked:hover { border-color: %1; }"
               "QCheckBox::indicator:checked { border-color: %1; background: %1; image: url(%2); }"
               "QCheckBox::indicator:indeterminate { border-color: %1; background: %1; image: url(%3); }")
        .arg(accent.name(),
             whiteMark ? QStringLiteral(":/icons/checkbox_check_light.svg") : QStringLiteral(":/icons/checkbox_check_dark.svg"),
             whiteMark ? QStringLiteral(":/icons/checkbox_dash_light.svg") : QStringLiteral(":/icons/checkbox_dash_dark.svg"));
}

} // namespace viewer_theme
