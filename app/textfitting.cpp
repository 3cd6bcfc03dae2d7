#include "app/textfitting.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace text_fitting {

QString elideLongRuns(const QString &text, const QFontMetrics &metrics, int width)
{
    if (width <= 0 || metrics.horizontalAdvance(text) <= width)
        return text;
    QString fitted;
    fitted.reserve(text.size());
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int start = 0;
    while (start < text.size()) {
        int end = breaks.toNextBoundary();
        if (end < 0)
            end = text.size();
        // The run up to the next place a line may break, without the spaces a line drops at its end.
        int runEnd = end;
        while (runEnd > start && text.at(runEnd - 1).isSpace())
            --runEnd;
        const QString run = text.mid(start, runEnd - start);
        if (metrics.horizontalAdvance(run) > width) {
            // The word joiner keeps the cut name whole on its line: a line may otherwise break after "…".
            QString cut = metrics.elidedText(run, Qt::ElideMiddle, width);
            const int mark = cut.indexOf(QChar(0x2026));
            if (mark >= 0)
                cut.insert(mark + 1, QChar(0x2060));
            fitted += cut;
        } else {
            fitted += run;
        }
        fitted += text.midRef(runEnd, end - runEnd);
        start = end;
    }
    return fitted;
}

} // namespace text_fitting
