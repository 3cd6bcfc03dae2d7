#pragma once

#include <QMetaType>
#include <QRect>
#include <QString>

// One recognised text line: its box in pixels of the recognised image, the text, and the recogniser's
// confidence.
struct OcrLine {
    QRect box;
    QString text;
    float confidence = 0.0f;
};

Q_DECLARE_METATYPE(OcrLine)
