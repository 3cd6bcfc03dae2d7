// The text of a PNG's chunks carried into a JPEG copy, which has no text chunks: each goes to the EXIF and XMP
// fields (and the comment) that mean the same.

#include "editor/savedmetadatainternal.h"

#include <QDateTime>
#include <QTextCodec>

#include <algorithm>

namespace saved_metadata::detail {

const char kCommentField[] = "comment";
const char kAnyValue[] = "";

using blocks::PngText;

QString commentText(const std::string &comment)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(comment.data(), int(comment.size()), &state);
    return state.invalidChars == 0 ? text : QString::fromLatin1(comment.data(), int(comment.size()));
}

namespace {

// Text a JPEG has no chunk for goes to the EXIF and XMP fields that mean the same; a field the photo
// already fills keeps its value.

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void setExifIfAbsent(Exiv2::ExifData &exif, const char *key, const std::string &value)
{
    if (exif.findKey(Exiv2::ExifKey(key)) == exif.end())
        exif[key] = value;
}

void setXmpIfAbsent(Exiv2::XmpData &xmp, const char *key, const Exiv2::Value &value)
{
    const Exiv2::XmpKey xmpKey(key);
    if (xmp.findKey(xmpKey) == xmp.end())
        xmp.add(xmpKey, &value);
}

void setXmpTextIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    setXmpIfAbsent(xmp, key, Exiv2::XmpTextValue(value));
}


// A text that takes language alternatives (dc:title, dc:description, dc:rights): the default when the field is
// new, else an alternative in the chunk's language beside the photo's own text. A field that already has a
// text for that language, or a default when the chunk names no language, keeps it.
void setXmpLanguageText(Exiv2::XmpData &xmp, const char *key, const std::string &language, const std::string &value)
{
    const Exiv2::XmpKey xmpKey(key);
    const auto found = xmp.findKey(xmpKey);
    if (found == xmp.end()) {
        Exiv2::LangAltValue text;
        text.value_["x-default"] = value;
        xmp.add(xmpKey, &text);
        return;
    }
    if (language.empty() || found->typeId() != Exiv2::langAlt)
        return;
    Exiv2::LangAltValue text = static_cast<const Exiv2::LangAltValue &>(found->value());
    if (text.value_.count(language) != 0)
        return;
    text.value_[language] = value;
    found->setValue(&text);
}

void setXmpListIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    Exiv2::XmpArrayValue list(Exiv2::xmpSeq);
    list.read(value);
    setXmpIfAbsent(xmp, key, list);
}

// A PNG's Creation Time as an XMP date. The PNG specification asks for the form of RFC 1123, but programs
// write ISO 8601 and the EXIF form as well. Empty when the text is no date.
std::string xmpDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDateTime time = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return time.isValid() ? utf8(time.toString(Qt::ISODate)) : std::string();
}

} // namespace

QVector<MappedText> mapPngTextForJpeg(const QVector<PngText> &chunks, Blocks *blocks)
{
    QVector<MappedText> mapped;
    for (const PngText &chunk : chunks) {
        const std::string text = utf8(chunk.text);
        if (text.empty())
            continue;
        MappedText entry{chunk.keyword, {}};
        const auto exif = [&](const char *key) {
            setExifIfAbsent(blocks->exif, key, text);
            entry.fields.emplace_back(QLatin1String(key), text);
        };
        const auto xmpText = [&](const char *key) {
            setXmpLanguageText(blocks->xmp, key, utf8(chunk.language), text);
            entry.fields.emplace_back(QLatin1String(key), text);
        };
        if (chunk.keyword == QLatin1String("Title")) {
            xmpText("Xmp.dc.title");
        } else if (chunk.keyword == QLatin1String("Author")) {
            exif("Exif.Image.Artist");
            setXmpListIfAbsent(blocks->xmp, "Xmp.dc.creator", text);
            entry.fields.emplace_back(QStringLiteral("Xmp.dc.creator"), text);
        } else if (chunk.keyword == QLatin1String("Description")) {
            exif("Exif.Image.ImageDescription");
            xmpText("Xmp.dc.description");
        } else if (chunk.keyword == QLatin1String("Copyright")) {
            exif("Exif.Image.Copyright");
            xmpText("Xmp.dc.rights");
        } else if (chunk.keyword == QLatin1String("Software")) {
            exif("Exif.Image.Software");
            setXmpTextIfAbsent(blocks->xmp, "Xmp.xmp.CreatorTool", text);
            entry.fields.emplace_back(QStringLiteral("Xmp.xmp.CreatorTool"), text);
        } else if (chunk.keyword == QLatin1String("Creation Time")) {
            const std::string date = xmpDate(chunk.text);
            if (!date.empty()) {
                setXmpTextIfAbsent(blocks->xmp, "Xmp.xmp.CreateDate", date);
                entry.fields.emplace_back(QStringLiteral("Xmp.xmp.CreateDate"), kAnyValue);
            }
        } else if (chunk.keyword == QLatin1String("Comment")) {
            // The JPEG's own comment, and the EXIF field for a user's comment.
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
            setExifIfAbsent(blocks->exif, "Exif.Photo.UserComment", (ascii ? "charset=Ascii " : "charset=Unicode ") + text);
            entry.fields.emplace_back(QStringLiteral("Exif.Photo.UserComment"), text);
            if (blocks->comment.empty())
                blocks->comment = text;
            entry.fields.emplace_back(QLatin1String(kCommentField), text);
        }
        mapped.append(entry);
    }
    return mapped;
}

} // namespace saved_metadata::detail
