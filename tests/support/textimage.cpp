/*
 * Draws lines of text by building a single argument list for ImageMagick's convert and running it
 * once. Order matters, because convert works through its arguments from left to right: canvas size
 * and background, the caller's drawing options, each line's settings and annotation, and the
 * output path last.
 */
#include "textimage.h"

#include "fixtureprogram.h"

#include <QFileInfo>

#include <cstdlib>

namespace text_image {

QString sansFont()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

QString cjkFont()
{
    return QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
}

bool render(const QString &path, const QSize &size, const QVector<Line> &lines, QString *error,
            const QString &background, const QStringList &drawing)
{
    // Returns false so that a failing step can report and leave in one statement; a null error
    // drops the message.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                     background};
    args << drawing;
    for (const Line &line : lines) {
        if (!QFileInfo::exists(line.font))
            return fail(QStringLiteral("font not installed: %1").arg(line.font));
        args << QStringLiteral("-font") << line.font << QStringLiteral("-pointsize")
             << QString::number(line.pixelSize) << QStringLiteral("-fill") << line.colour;
        // Without a gravity the offset is the baseline's left end; with one, the text box's offset.
        if (line.centred)
            args << QStringLiteral("-gravity") << QStringLiteral("Center");
        // The offset needs an explicit sign on both numbers, so sign and magnitude are written
        // apart: (12, -5) becomes "+12-5".
        args << QStringLiteral("-annotate")
             << QStringLiteral("%1%2%3%4")
                    .arg(line.baseline.x() < 0 ? "-" : "+")
                    .arg(std::abs(line.baseline.x()))
                    .arg(line.baseline.y() < 0 ? "-" : "+")
                    .arg(std::abs(line.baseline.y()))
             << line.text;
        // A gravity stays in force for later annotations, so it is reset here; otherwise a
        // following uncentred line would be placed from the centre too.
        if (line.centred)
            args << QStringLiteral("+gravity");
    }
    args << path;
    QString failure;
    if (!fixture_program::run(QStringLiteral("/usr/bin/convert"), args, &failure))
        return fail(failure);
    return QFileInfo::exists(path) ? true : fail(QStringLiteral("convert wrote nothing"));
}

} // namespace text_image
