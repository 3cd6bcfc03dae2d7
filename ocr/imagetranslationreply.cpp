// Reading the regions of a translation reply.
#include "ocr/imagetranslationsteps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace image_translation::steps {

namespace {

constexpr int kMaxRegions = 1000;
// Counted in UTF-16 units of the text before trimming, so surrounding whitespace uses up the
// allowance too. Exactly 16000 units still pass.
constexpr int kMaxTextUnits = 16000;
constexpr int kMaxTotalUnits = 32000;

// Carries no regions, so a reply that goes wrong at its last entry hands back none of the earlier
// ones. The text stays English here because QT_TRANSLATE_NOOP only marks it for translation.
ReplyRegions failure(const char *text)
{
    ReplyRegions result;
    result.error = QString::fromLatin1(text);
    return result;
}

} // namespace

QString unfenced(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    const QString fence = QStringLiteral("```");
    if (!trimmed.startsWith(fence))
        return trimmed;
    const int lineFeed = trimmed.indexOf(QLatin1Char('\n'));
    const int lastFence = trimmed.lastIndexOf(fence);
    // Without a closing fence lastFence is 0, the opening one, and a one-line fence has no line
    // feed; both come back merely trimmed. For "```json\n{}\n```" the line feed is at 7 and the
    // last fence at 11, so the three characters from 8 are kept and the language tag goes with the
    // first line.
    if (lineFeed < 0 || lineFeed >= lastFence)
        return trimmed;
    return trimmed.mid(lineFeed + 1, lastFence - lineFeed - 1);
}

ReplyRegions readReply(const QString &reply, const QVector<OcrLine> &ocrLines, const QSize &imageSize,
                       const CancelFlag &cancel)
{
    const QJsonDocument document = QJsonDocument::fromJson(unfenced(reply).toUtf8());
    // Text that is not JSON gives a null document, whose object() is empty, so this lookup is
    // harmless before the check below.
    const QJsonValue regionsValue = document.object().value(QLatin1String("regions"));
    if (!document.isObject() || !regionsValue.isArray() || regionsValue.toArray().size() > kMaxRegions)
        return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Expected JSON with a regions array"));

    // Decided once for the whole reply: with OCR lines a "box" in an entry is ignored, without
    // them an "id" is.
    const bool idMode = !ocrLines.isEmpty();
    const QRect imageRect(QPoint(0, 0), imageSize);
    ReplyRegions result;
    QSet<int> usedIds;
    qint64 totalUnits = 0;
    for (const QJsonValue &entryValue : regionsValue.toArray()) {
        if (isCancelled(cancel))
            return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Cancelled"));
        // An entry that is not an object becomes an empty one and is refused by the text check.
        const QJsonObject entry = entryValue.toObject();

        const QJsonValue textValue = entry.value(QLatin1String("text"));
        const QString rawText = textValue.toString();
        const QString text = rawText.trimmed();
        if (!textValue.isString() || text.isEmpty() || rawText.size() > kMaxTextUnits)
            return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Invalid translated text"));
        totalUnits += rawText.size();
        if (totalUnits > kMaxTotalUnits)
            return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Translation too large"));

        QRect box;
        int sourceIndex = -1;
        if (idMode) {
            const QJsonValue idValue = entry.value(QLatin1String("id"));
            const double id = idValue.isDouble() ? idValue.toDouble() : -1;
            // Range and wholeness are checked before the cast to int: with three lines, 2 passes
            // while 2.5 and 3 are refused.
            if (!idValue.isDouble() || !(id >= 0) || std::floor(id) != id || id >= ocrLines.size())
                return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Invalid OCR region ID"));
            sourceIndex = int(id);
            if (usedIds.contains(sourceIndex))
                return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Duplicate OCR region ID"));
            usedIds.insert(sourceIndex);
            box = ocrLines.at(sourceIndex).box;
        } else {
            const QJsonArray grid = entry.value(QLatin1String("box")).toArray();
            if (grid.size() != 4)
                return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Missing region box"));
            double v[4];
            for (int i = 0; i < 4; ++i) {
                const QJsonValue element = grid.at(i);
                v[i] = element.toDouble();
                if (!element.isDouble() || !std::isfinite(v[i]) || v[i] < 0 || v[i] > 1000)
                    return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Invalid region box"));
            }
            // The four numbers are left, top, width and height, not two corners: 900 with a width
            // of 200 reaches 1100 and is refused.
            if (v[2] <= 0 || v[3] <= 0 || v[0] + v[2] > 1000 || v[1] + v[3] > 1000)
                return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Region box outside image"));
            const double w = imageSize.width();
            const double h = imageSize.height();
            // Position and size are rounded separately, so a box can overshoot by a pixel: on a
            // width of 101, left 500 and width 500 both round to 51, ending at 102. The clipping
            // below trims that.
            box = QRect(int(std::lround(v[0] * w / 1000)), int(std::lround(v[1] * h / 1000)),
                        int(std::lround(v[2] * w / 1000)), int(std::lround(v[3] * h / 1000)));
        }
        // OCR boxes are clipped here as well. One wholly outside the image becomes empty and fails
        // the size check, which ends the whole reply rather than skipping the entry.
        box &= imageRect;
        if (box.width() < 4 || box.height() < 4)
            return failure(QT_TRANSLATE_NOOP("ImageTranslation", "Region too small"));
        result.regions.append({box, text, sourceIndex});
    }
    if (result.regions.isEmpty())
        return failure(QT_TRANSLATE_NOOP("ImageTranslation", "No translatable regions"));
    return result;
}

} // namespace image_translation::steps
