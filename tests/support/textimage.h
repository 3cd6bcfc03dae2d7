#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// Renders text fixtures at test time with ImageMagick (/usr/bin/convert) and the installed fonts, for the
// OCR tests: each line is drawn at its baseline position, in its font, size and colour.
namespace text_image {

QString sansFont(); // DejaVu Sans
QString cjkFont();  // WenQuanYi Micro Hei (Chinese glyphs)

struct Line {
    QString text;
    QPoint baseline;   // left end of the baseline, in pixels; with centred, the offset from the centre
    int pixelSize = 32;
    QString font = sansFont();
    QString colour = QStringLiteral("#111111");
    bool centred = false; // the text's box centred in the image, moved by baseline
};

// Writes an image of the given size (background colour or any ImageMagick canvas such as
// "gradient:#ffffff-#dddddd") with the lines to path; false with the reason on failure. The text must not
// hold "%" or "\" (ImageMagick escapes). drawing holds ImageMagick drawing options applied before the
// text, such as {"-fill", "#999999", "-draw", "rectangle 0,540 1919,540"}.
bool render(const QString &path, const QSize &size, const QVector<Line> &lines, QString *error = nullptr,
            const QString &background = QStringLiteral("xc:white"), const QStringList &drawing = {});

} // namespace text_image
