#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The process-wide theme: a mode ("dark", "light" or "system"), the user's accent colour and one styling
// convention. Every style sheet is written once for the dark theme; applyStyle keeps that sheet on the widget
// and installs the form for the current theme, which in light mode is derived from the dark one.
// GUI thread only: the caches are function-local statics without locks.
namespace viewer_theme {

// Theme mode, filled on first use from "app/themeMode" (default "dark").
QString &modeStorage();
QString normalizedMode(const QString &mode);
bool isDark();

// System appearance, filled on first use by detectSystemDark.
bool &systemDarkStorage();
bool detectSystemDark();
// Detects the appearance again and caches it; true when the cached value changed.
bool refreshSystemDark();

void setMode(const QString &mode);
void saveMode(const QString &mode);

// Accent colour, filled on first use from "app/themeAccent" (default "#47b571").
QColor &accentStorage();
void saveAccent(const QColor &color);

// The sheet for the current theme derived from a dark sheet.
QString style(const QString &darkSheet);
// Light replacement of a dark colour (case-insensitive lookup), or the colour itself.
QString lightColor(const QString &color);
// Keeps the dark sheet in the property "orvexDarkStyle" and installs style() of it.
void applyStyle(QWidget *widget, const QString &darkSheet);
// Re-derives every widget's sheet from its stored dark sheet and repaints every widget.
void reapplyAll();

// The colour of placeholder texts in the current theme: dimmer than typed text on a field's background.
QColor placeholderColour();
// Keeps the placeholder of a text field (QLineEdit, QPlainTextEdit, QTextEdit) in placeholderColour() for
// whatever theme is current. A sheet colour that reaches the field otherwise becomes its placeholder's colour
// each time the style polishes it (Qt 5 has no sheet property for the placeholder), and the placeholder
// would look like a stored value. Calling it again only re-applies the colour.
void keepPlaceholderColour(QWidget *field);

// WCAG 2 contrast ratio, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// Text colour to put on the accent: "#151515", "white" or "#000000".
QString foreground(const QColor &accent);
// The shared scroll-bar sheet for the current theme.
QString scrollbars();
// The dark sheet of a check box in the accent: a dark square that fills with the accent when ticked, its
// tick (and a partial tick's dash) in the colour that reads on the accent.
QString accentCheckBoxSheet(const QColor &accent);

} // namespace viewer_theme
