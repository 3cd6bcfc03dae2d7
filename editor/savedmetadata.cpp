#include "editor/savedmetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QVector>
#include <QtDebug>

// The library's 0.27 interface hands out std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

namespace {

// A text chunk of a PNG as it was stored (`type` tEXt, zTXt or iTXt; `data` its bytes) and what it says.
struct PngText {
    QByteArray type;
    QByteArray data;
    QString keyword;
    QString text;
};

} // namespace

struct saved_metadata::Source::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    // A JPEG's comment, as stored.
    std::string comment;
    // A PNG's text chunks, but for those that hold its EXIF, IPTC or XMP.
    QVector<PngText> pngText;
};

namespace saved_metadata {

namespace {

const char kCameraNamespace[] = "http://ns.google.com/photos/1.0/camera/";
const char kContainerNamespace[] = "http://ns.google.com/photos/1.0/container/";
const char kContainerItemNamespace[] = "http://ns.google.com/photos/1.0/container/item/";

void logMessage(int level, const char *message)
{
    if (level >= Exiv2::LogMsg::error)
        qWarning("Photo metadata: %s", message);
}

void xmpLock(void *data, bool lock)
{
    auto *mutex = static_cast<std::recursive_mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// The library keeps process-wide state: its log, the XMP toolkit (not thread-safe without a lock) and the
// switch for HEIF-family files, which it reads only when asked to.
void initialise()
{
    static std::once_flag once;
    static std::recursive_mutex xmpMutex;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(logMessage);
        Exiv2::XmpParser::initialize(xmpLock, &xmpMutex);
        Exiv2::enableBMFF(true);
    });
}

QString errorText(const std::exception &error)
{
    return QString::fromLocal8Bit(error.what());
}

void setIfPresent(Exiv2::ExifData &exif, const char *key, quint32 value)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end())
        *found = uint32_t(value);
}

void setIfPresent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found != xmp.end())
        *found = value;
}

std::string namespaceOf(const Exiv2::Xmpdatum &datum)
{
    try {
        return Exiv2::XmpProperties::ns(datum.groupName());
    } catch (const std::exception &) {
        return std::string();
    }
}

// A motion photo's XMP names a video appended to the file; the edited copy has none.
bool describesMotionVideo(const Exiv2::Xmpdatum &datum)
{
    const std::string ns = namespaceOf(datum);
    if (ns == kContainerNamespace || ns == kContainerItemNamespace)
        return true;
    const std::string name = datum.tagName();
    return ns == kCameraNamespace && (name.rfind("MotionPhoto", 0) == 0 || name.rfind("MicroVideo", 0) == 0);
}

Exiv2::ExifData exifForCopy(Exiv2::ExifData exif, const QSize &size)
{
    if (exif.empty())
        return exif;
    // The pixels are stored the way they are shown.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    Exiv2::ExifThumb(exif).erase();
    setIfPresent(exif, "Exif.Photo.PixelXDimension", quint32(size.width()));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", quint32(size.height()));
    setIfPresent(exif, "Exif.Image.ImageWidth", quint32(size.width()));
    setIfPresent(exif, "Exif.Image.ImageLength", quint32(size.height()));
    return exif;
}

Exiv2::XmpData xmpForCopy(Exiv2::XmpData xmp, const QSize &size)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (describesMotionVideo(*it))
            it = xmp.erase(it);
        else
            ++it;
    }
    setIfPresent(xmp, "Xmp.tiff.Orientation", "1");
    setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(size.height()));
    setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(size.height()));
    return xmp;
}


// PNG text chunks.

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

quint32 bigEndian32(const char *bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

QByteArray bigEndianBytes(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

quint32 crc32(const QByteArray &bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// A zlib stream, inflated; empty when it is damaged.
QByteArray inflate(const QByteArray &stream)
{
    // qUncompress wants the size up front; it grows its buffer when the guess is short.
    return qUncompress(bigEndianBytes(quint32(qMin<qint64>(qint64(stream.size()) * 4, 1 << 24))) + stream);
}

// What a tEXt, zTXt or iTXt chunk says; false when it is damaged.
bool decodePngText(PngText *chunk)
{
    const QByteArray &data = chunk->data;
    const int end = data.indexOf('\0');
    if (end <= 0)
        return false;
    chunk->keyword = QString::fromLatin1(data.left(end));
    if (chunk->type == "tEXt") {
        chunk->text = QString::fromLatin1(data.mid(end + 1));
        return true;
    }
    if (chunk->type == "zTXt") {
        if (data.size() < end + 2 || data.at(end + 1) != 0)
            return false;
        const QByteArray text = inflate(data.mid(end + 2));
        chunk->text = QString::fromLatin1(text);
        return !text.isEmpty() || data.size() == end + 2;
    }
    // iTXt: compression flag and method, language tag, translated keyword, UTF-8 text.
    if (data.size() < end + 3)
        return false;
    const bool compressed = data.at(end + 1) != 0;
    const int languageEnd = data.indexOf('\0', end + 3);
    const int translatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
    if (translatedEnd < 0)
        return false;
    const QByteArray text = compressed ? inflate(data.mid(translatedEnd + 1)) : data.mid(translatedEnd + 1);
    chunk->text = QString::fromUtf8(text);
    return !compressed || !text.isEmpty();
}

// The keywords under which the metadata library keeps EXIF, IPTC and XMP in a PNG; it writes those itself.
bool heldByLibrary(const QString &keyword)
{
    return keyword.startsWith(QLatin1String("Raw profile type ")) || keyword == QLatin1String("XML:com.adobe.xmp");
}

// The text chunks of the PNG at `path`, read chunk by chunk without touching the pixels.
QVector<PngText> readPngText(const QString &path)
{
    QVector<PngText> chunks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray(kPngSignature, 8))
        return chunks;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            break;
        const quint32 length = bigEndian32(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "IEND" || qint64(length) > file.size() - file.pos())
            break;
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            PngText chunk;
            chunk.type = type;
            chunk.data = file.read(qint64(length));
            if (chunk.data.size() != int(length))
                break;
            if (decodePngText(&chunk) && !heldByLibrary(chunk.keyword))
                chunks.append(chunk);
            if (!file.seek(file.pos() + 4))
                break;
        } else if (!file.seek(file.pos() + qint64(length) + 4)) {
            break;
        }
    }
    return chunks;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndianBytes(quint32(data.size())) + type + data + bigEndianBytes(crc32(type + data));
}

// A JPEG comment names no character set: UTF-8 when it reads as such, Latin-1 otherwise.
QString commentText(const std::string &comment)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(comment.data(), int(comment.size()), &state);
    return state.invalidChars == 0 ? text : QString::fromLatin1(comment.data(), int(comment.size()));
}

// A text chunk with the PNG's standard keyword for a comment: Latin-1 text as tEXt, any other as iTXt.
QByteArray commentChunk(const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    if (QString::fromLatin1(latin1) == text && !latin1.contains('\0'))
        return pngChunk("tEXt", QByteArrayLiteral("Comment") + '\0' + latin1);
    return pngChunk("iTXt", QByteArrayLiteral("Comment") + QByteArray(4, '\0') + '\0' + text.toUtf8());
}

// Drops the text chunks the image writer took from the picture (the decoder's reading of the source's text),
// which the source's own chunks replace.
void removePngText(QByteArray *encoded)
{
    if (!encoded->startsWith(QByteArray(kPngSignature, 8)))
        return;
    QByteArray kept = encoded->left(8);
    int at = 8;
    while (at + 12 <= encoded->size()) {
        const qint64 length = bigEndian32(encoded->constData() + at);
        if (length > encoded->size() - at - 12)
            return; // damaged: left as it is
        const QByteArray type = encoded->mid(at + 4, 4);
        PngText chunk;
        chunk.type = type;
        chunk.data = encoded->mid(at + 8, int(length));
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        if (!text || !decodePngText(&chunk) || heldByLibrary(chunk.keyword))
            kept += encoded->mid(at, int(length) + 12);
        at += int(length) + 12;
    }
    kept += encoded->mid(at);
    *encoded = std::move(kept);
}

// Puts `chunks` right after the header chunk of the PNG `encoded`, where readers that stop at the pixels
// find them too.
void insertPngChunks(QByteArray *encoded, const QByteArray &chunks)
{
    constexpr int kHeaderEnd = 8 + 8 + 13 + 4;
    if (chunks.isEmpty() || encoded->size() < kHeaderEnd || !encoded->startsWith(QByteArray(kPngSignature, 8))
        || encoded->mid(12, 4) != "IHDR")
        return;
    encoded->insert(kHeaderEnd, chunks);
}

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

void setXmpLanguageTextIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    Exiv2::LangAltValue text;
    text.read("lang=x-default " + value);
    setXmpIfAbsent(xmp, key, text);
}

void setXmpListIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    Exiv2::XmpArrayValue list(Exiv2::xmpSeq);
    list.read(value);
    setXmpIfAbsent(xmp, key, list);
}

// The metadata as it goes into the copy.
struct Blocks {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
};

void mapPngTextForJpeg(const QVector<PngText> &chunks, Blocks *blocks)
{
    for (const PngText &chunk : chunks) {
        const std::string text = utf8(chunk.text);
        if (text.empty())
            continue;
        if (chunk.keyword == QLatin1String("Title")) {
            setXmpLanguageTextIfAbsent(blocks->xmp, "Xmp.dc.title", text);
        } else if (chunk.keyword == QLatin1String("Author")) {
            setExifIfAbsent(blocks->exif, "Exif.Image.Artist", text);
            setXmpListIfAbsent(blocks->xmp, "Xmp.dc.creator", text);
        } else if (chunk.keyword == QLatin1String("Description")) {
            setExifIfAbsent(blocks->exif, "Exif.Image.ImageDescription", text);
            setXmpLanguageTextIfAbsent(blocks->xmp, "Xmp.dc.description", text);
        } else if (chunk.keyword == QLatin1String("Copyright")) {
            setExifIfAbsent(blocks->exif, "Exif.Image.Copyright", text);
            setXmpLanguageTextIfAbsent(blocks->xmp, "Xmp.dc.rights", text);
        } else if (chunk.keyword == QLatin1String("Software")) {
            setExifIfAbsent(blocks->exif, "Exif.Image.Software", text);
            setXmpTextIfAbsent(blocks->xmp, "Xmp.xmp.CreatorTool", text);
        } else if (chunk.keyword == QLatin1String("Comment")) {
            // The JPEG's own comment, and the EXIF field for a user's comment.
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
            setExifIfAbsent(blocks->exif, "Exif.Photo.UserComment",
                            (ascii ? "charset=Ascii " : "charset=Unicode ") + text);
            if (blocks->comment.empty())
                blocks->comment = text;
        }
    }
}

// The XMP without the record of earlier edits and of the documents it was made from, which photo editors
// grow by an entry per save and which can fill the whole packet.
Exiv2::XmpData withoutHistory(Exiv2::XmpData xmp)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        if (key.rfind("Xmp.xmpMM.History", 0) == 0 || key.rfind("Xmp.photoshop.DocumentAncestors", 0) == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    return xmp;
}

Exiv2::Image::AutoPtr openEncoded(const QByteArray &encoded)
{
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()));
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType);
    return image;
}

// Writes `blocks` and `iccProfile` into a copy of `encoded`; false with `error` set when the library refused.
bool writeBlocks(const QByteArray &encoded, const Blocks &blocks, const QByteArray &iccProfile, QByteArray *written,
                 QString *error)
{
    try {
        Exiv2::Image::AutoPtr image = openEncoded(encoded);
        // What the writer put in (its colour profile) stays unless the source has its own.
        image->readMetadata();
        image->setExifData(blocks.exif);
        image->setIptcData(blocks.iptc);
        image->setXmpData(blocks.xmp);
        // A PNG takes its text as chunks of its own, added afterwards; the library would call the comment a
        // description.
        if (image->imageType() == Exiv2::ImageType::png)
            image->clearComment();
        else if (!blocks.comment.empty())
            image->setComment(blocks.comment);
        if (!iccProfile.isEmpty()) {
            Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte *>(iccProfile.constData()),
                                   long(iccProfile.size()));
            image->setIccProfile(profile);
        }
        image->writeMetadata();

        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), Exiv2::strError());
        const long size = long(io.size());
        QByteArray bytes(int(size), Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte *>(bytes.data()), size);
        io.close();
        if (read != size)
            throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
        *written = std::move(bytes);
        return true;
    } catch (const std::exception &failure) {
        *error = errorText(failure);
    } catch (...) {
        *error = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    return false;
}

} // namespace

bool Source::isEmpty() const
{
    return iccProfile.isEmpty()
        && (!data
            || (data->exif.empty() && data->iptc.empty() && data->xmp.empty() && data->comment.empty()
                && data->pngText.isEmpty()));
}

Source read(const QString &path)
{
    Source source;
    if (!QFileInfo(path).isFile())
        return source;
    initialise();
    try {
        // Opened as a plain file: the library's own path parsing would take names such as "-" or "http://..."
        // for standard input or a download.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return source; // a format that holds no metadata the library knows (BMP, for example)
        image->readMetadata();
        auto data = std::make_shared<Source::Data>();
        data->exif = image->exifData();
        data->iptc = image->iptcData();
        data->xmp = image->xmpData();
        // The library takes a PNG's Description for its comment; the PNG's text chunks are read whole instead.
        if (image->imageType() == Exiv2::ImageType::png)
            data->pngText = readPngText(path);
        else
            data->comment = image->comment();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf *profile = image->iccProfile();
            const QByteArray bytes(reinterpret_cast<const char *>(profile->pData_), int(profile->size_));
            // The copy holds RGB pixels: a profile of grey or CMYK data (bytes 16 to 19 of its header) would
            // not describe them.
            if (bytes.mid(16, 4) == "RGB ")
                source.iccProfile = bytes;
        }
        source.data = std::move(data);
    } catch (const std::exception &error) {
        source.error = errorText(error);
    } catch (...) {
        source.error = QStringLiteral("Unknown error while reading the photo's metadata");
    }
    return source;
}

bool write(const Source &source, const QSize &pixelSize, QByteArray *encoded, Parts *leftOut, QString *error)
{
    if (leftOut)
        *leftOut = {};
    if (source.isEmpty() || !encoded || encoded->isEmpty())
        return true;
    initialise();
    QString failure;
    try {
        const bool png = openEncoded(*encoded)->imageType() == Exiv2::ImageType::png;
        Blocks all;
        if (source.data) {
            all.exif = exifForCopy(source.data->exif, pixelSize);
            all.iptc = source.data->iptc;
            all.xmp = xmpForCopy(source.data->xmp, pixelSize);
            if (!png) {
                all.comment = source.data->comment;
                mapPngTextForJpeg(source.data->pngText, &all);
            }
        }

        QByteArray written;
        if (!writeBlocks(*encoded, all, source.iccProfile, &written, &failure)) {
            // Some block does not fit (a JPEG segment holds 64 KB): each goes in on its own, and only what
            // the file cannot hold is left out.
            const QString wholeFailure = failure;
            Blocks kept;
            if (!writeBlocks(*encoded, kept, source.iccProfile, &written, &failure)) {
                if (error)
                    *error = wholeFailure;
                return false;
            }
            Parts missing;
            using Change = std::function<void(Blocks &)>;
            const auto tryBlock = [&](const Change &add, const Change &undo) {
                add(kept);
                QByteArray attempt;
                if (writeBlocks(*encoded, kept, source.iccProfile, &attempt, &failure)) {
                    written = std::move(attempt);
                    return true;
                }
                undo(kept);
                return false;
            };
            if (!all.exif.empty()
                && !tryBlock([&](Blocks &b) { b.exif = all.exif; }, [](Blocks &b) { b.exif.clear(); }))
                missing |= Exif;
            if (!all.iptc.empty()
                && !tryBlock([&](Blocks &b) { b.iptc = all.iptc; }, [](Blocks &b) { b.iptc.clear(); }))
                missing |= Iptc;
            if (!all.xmp.empty()
                && !tryBlock([&](Blocks &b) { b.xmp = all.xmp; }, [](Blocks &b) { b.xmp.clear(); })) {
                const Exiv2::XmpData shrunk = withoutHistory(all.xmp);
                if (shrunk.count() != all.xmp.count() && !shrunk.empty()
                    && tryBlock([&](Blocks &b) { b.xmp = shrunk; }, [](Blocks &b) { b.xmp.clear(); }))
                    missing |= XmpHistory;
                else
                    missing |= Xmp;
            }
            if (!all.comment.empty()
                && !tryBlock([&](Blocks &b) { b.comment = all.comment; }, [](Blocks &b) { b.comment.clear(); }))
                missing |= Comment;
            qWarning("Photo metadata: %s", qPrintable(wholeFailure));
            if (leftOut)
                *leftOut = missing;
        }

        if (png && source.data) {
            removePngText(&written);
            QByteArray chunks;
            for (const PngText &chunk : source.data->pngText)
                chunks += pngChunk(chunk.type, chunk.data);
            if (!source.data->comment.empty())
                chunks += commentChunk(commentText(source.data->comment));
            insertPngChunks(&written, chunks);
        }
        *encoded = std::move(written);
        return true;
    } catch (const std::exception &exception) {
        failure = errorText(exception);
    } catch (...) {
        failure = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    if (error)
        *error = failure;
    return false;
}

} // namespace saved_metadata
