/*
 * Finds the motion video that belongs to a still photo and returns a record of where its bytes
 * lie, or the default record when there is none. probeMotionPhoto is the entry: it notes the
 * photo's size and time, lets detectMotionVideo pick the LIVP, JPEG or HEIF route, and drops the
 * result if the file changed meanwhile. Embedded candidates must pass embeddedVerifies before they
 * are returned. Failures carry no reason: a broken file and a plain photo look the same to the
 * caller. The small functions at the end compare files and recheck a paired video.
 */
#include "media/motionphoto.h"

#include "media/byteorder.h"
#include "media/containerboxes.h"
#include "media/exifreader.h"
#include "media/filetimes.h"
#include "media/jpegmarkers.h"
#include "media/photocapture.h"
#include "media/platformfiles.h"
#include "media/samenamepairing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>

namespace {

// One hook for the whole process, atomic so that it can be set while a probe on another thread
// loads it.
std::atomic<MotionProbeHook> probeHook{nullptr};

// Bounds the directory read before the entry count is known. The count limit is tighter: 12 + 12 *
// 4096 = 49164 bytes.
constexpr qint64 sefMaxHeader = 65536;
constexpr quint32 sefMaxEntries = 4096;
constexpr quint16 sefMotionPhotoType = 0x0A30;
constexpr qint64 liveTrailerSize = 40;
constexpr qint64 liveEndOfImageWindow = 65536;

using byte_order::be16;
using byte_order::le16;
using byte_order::le32;

// Reads exactly `count` bytes at the current position.
bool readExact(QIODevice &device, qint64 count, QByteArray &out)
{
    // A short read counts as failure, and out then holds only the bytes that did arrive.
    out = device.read(count);
    return out.size() == count;
}

bool readExactAt(QIODevice &device, qint64 position, qint64 count, QByteArray &out)
{
    return device.seek(position) && readExact(device, count, out);
}

bool isFrameHeader(uchar marker)
{
    // 0xC4, 0xC8 and 0xCC lie inside the range but are no frame headers (Huffman tables, a
    // reserved code and arithmetic conditioning), so their payload must not be read as a picture
    // size.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isHeifBrand(const QByteArray &brand)
{
    static const QByteArray brands[] = {"heic", "heix", "hevc", "hevx", "mif1"};
    for (const QByteArray &known : brands) {
        if (brand == known)
            return true;
    }
    return false;
}

MotionPhotoInfo embeddedRecord(qint64 offset, qint64 size, qint64 photoSize)
{
    // photoModifiedMs stays at -1 here; probeMotionPhoto fills it in once the file has proved
    // unchanged.
    MotionPhotoInfo record;
    record.videoOffset = offset;
    record.videoSize = size;
    record.photoSize = photoSize;
    return record;
}

// An embedded video must be a complete MP4 stream starting with "ftyp", in a file of the size probed.
bool embeddedVerifies(QFile &file, const MotionPhotoInfo &record, const CancelFlag &cancel)
{
    // hasMotionVideo() comes first because it rejects a size below 1 or an offset of 0, which
    // callers may compute from damaged fields.
    return record.hasMotionVideo()
        && verifyVideoBoxRange(&file, record.videoOffset, record.videoSize, record.photoSize, true, cancel);
}

// A video appended behind the JPEG and described by the "SEFH"/"SEFT" directory at the end of the file.
MotionPhotoInfo sefTrailerVideo(QFile &file, qint64 fileSize, const CancelFlag &cancel)
{
    // The smallest trailer is a 12-byte directory without entries plus the 8-byte footer.
    if (fileSize < 20)
        return {};
    QByteArray footer;
    if (!readExactAt(file, fileSize - 8, 8, footer) || footer.mid(4, 4) != "SEFT")
        return {};
    // The length excludes the footer itself. Its lower bound of 12 also makes the count at byte 8
    // readable.
    const qint64 n = le32(footer, 0);
    if (n < 12 || n > sefMaxHeader || n + 8 > fileSize)
        return {};
    const qint64 h = fileSize - n - 8;
    QByteArray header;
    if (!readExactAt(file, h, n, header) || !header.startsWith("SEFH"))
        return {};
    const quint32 count = le32(header, 8);
    // The length must match the count exactly, for example 36 for two entries, which keeps every
    // entry read below inside the header. The 64-bit product cannot wrap.
    if (count > sefMaxEntries || 12 + 12 * qint64(count) != n)
        return {};

    MotionPhotoInfo found;
    for (quint32 i = 0; i < count; ++i) {
        if (isCancelled(cancel))
            return {};
        const int entry = int(12 + 12 * i);
        if (le16(header, entry + 2) != sefMotionPhotoType)
            continue;
        if (found.hasMotionVideo())
            return {}; // two motion-photo entries: ambiguous
        const qint64 offset = le32(header, entry + 4);
        const qint64 length = le32(header, entry + 8);
        // Offsets count backwards from the start of the directory: with h = 1000 and offset = 300
        // the data starts at 700. Since length may not exceed offset, the data cannot run into the
        // directory.
        const qint64 d = h - offset;
        if (d < 0 || length < 24 || length > offset)
            return {};
        // The data opens with its own 24 bytes: the type again, the name length 16 and the name.
        // The video follows them, so a length of exactly 24 leaves no video and fails
        // verification.
        QByteArray data;
        if (!readExactAt(file, d, 24, data) || le16(data, 2) != sefMotionPhotoType || le32(data, 4) != 16
            || data.mid(8, 16) != "MotionPhoto_Data")
            return {};
        const MotionPhotoInfo record = embeddedRecord(d + 24, length - 24, fileSize);
        if (!embeddedVerifies(file, record, cancel))
            return {};
        // The loop goes on after a hit so that a second motion entry is still noticed.
        found = record;
    }
    return found;
}

const QRegularExpression &liveTrailerPattern()
{
    // Compiled once, on first use. The pattern must match the whole text, and only the number
    // after LIVE_ is captured.
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,10}:[0-9]{1,10} +LIVE_([0-9]{1,10}) *")));
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

// A video behind the JPEG announced by a 40-byte text trailer "<n>:<n> LIVE_<length>".
MotionPhotoInfo liveTrailerVideo(QFile &file, qint64 fileSize, qint64 scanPosition, const CancelFlag &cancel)
{
    if (isCancelled(cancel) || fileSize < liveTrailerSize)
        return {};
    QByteArray trailer;
    if (!readExactAt(file, fileSize - liveTrailerSize, liveTrailerSize, trailer))
        return {};
    // Text ends at the first zero byte, so a trailer filled up with zeros matches as well as one
    // filled up with spaces.
    const int zero = trailer.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? trailer : trailer.left(zero));
    const QRegularExpressionMatch match = liveTrailerPattern().match(text);
    if (!match.hasMatch())
        return {};
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    // Keeps the video from starting before the scan: with a file of 10000 bytes and a scan
    // position of 2000, n may be at most 7960.
    if (!ok || n < 1 || n > fileSize - scanPosition - liveTrailerSize)
        return {};
    const MotionPhotoInfo record = embeddedRecord(fileSize - n - liveTrailerSize, n, fileSize);

    // The JPEG must end right before the video.
    const qint64 window = qMin(record.videoOffset - scanPosition, liveEndOfImageWindow);
    // The end-of-image marker may sit anywhere in this window, so filler between the JPEG and the
    // video is tolerated.
    QByteArray tail;
    if (window < 2 || !readExactAt(file, record.videoOffset - window, window, tail)
        || !tail.contains(QByteArrayLiteral("\xFF\xD9")))
        return {};

    QByteArray head;
    if (!readExactAt(file, record.videoOffset, 16, head) || head.mid(4, 4) != "ftyp")
        return {};
    const QByteArray brand = head.mid(8, 4);
    if (brand != "isom" && brand != "mp42" && brand != "mp41" && brand != "qt  ")
        return {};

    if (!embeddedVerifies(file, record, cancel))
        return {};
    const QuickTimeMovieInfo movie = readQuickTimeMovieInfo(&file, cancel, record.videoOffset, record.videoSize);
    if (!movie.found || movie.videoTrackCount < 1 || movie.durationMs < 1 || movie.videoPixelSize.width() < 1
        || movie.videoPixelSize.height() < 1 || isCancelled(cancel))
        return {};
    return record;
}

// Collects facts from the segments ahead of the scan, then tries in turn: pairing by content
// identifier, the SEF trailer, the XMP length, the text trailer, and last pairing for a photo
// without an identifier. Changing the order changes which video wins when a file offers several.
MotionPhotoInfo probeJpeg(QFile &file, const QString &path, const CancelFlag &cancel)
{
    const qint64 fileSize = file.size();
    PhotoCaptureInfo capture;
    MotionPhotoXmp declaration; // the last one with a video length; videoLength 0 while there is none
    qint64 scanPosition = -1;

    using jpeg_markers::Step;
    const jpeg_markers::End end = jpeg_markers::walk(file, cancel, [&](const jpeg_markers::Segment &segment) {
        if (segment.marker == 0x00 || segment.marker == 0xD8)
            return Step::Fail;
        QByteArray payload;
        if (segment.marker == 0xE1) {
            if (!jpeg_markers::readPayload(file, segment, &payload))
                return Step::Fail;
            // capture is passed to every APP1 segment in turn, because Exif and XMP arrive in
            // separate segments with the same marker.
            readPhotoCaptureInfo(payload, capture);
            const MotionPhotoXmp xmp = readMotionPhotoXmp(payload);
            if (xmp.videoLength >= 1)
                declaration = xmp;
        } else if (isFrameHeader(segment.marker) && segment.payloadSize >= 5) {
            if (!jpeg_markers::readPayload(file, segment, &payload))
                return Step::Fail;
            // A frame header stores one precision byte, then height, then width, so the width is
            // read from byte 3 and the height from byte 1.
            capture.pixelSize = QSize(be16(payload, 3), be16(payload, 1));
        }
        return Step::Next;
    }, &scanPosition);
    if (end != jpeg_markers::End::StartOfScan)
        return {};

    // Decision at the start of scan; the first method that yields a video wins.
    if (!capture.contentIdentifier.isEmpty()) {
        // An identifier without a matching video does not end the search; the embedded forms below
        // still get their chance.
        const MotionPhotoInfo paired = findPairedVideo(path, capture, cancel);
        if (paired.hasMotionVideo())
            return paired;
    }

    MotionPhotoInfo sef = sefTrailerVideo(file, fileSize, cancel);
    // A video that starts at or before the scan position would overlap the JPEG's own headers and
    // is ignored.
    if (sef.hasMotionVideo() && sef.videoOffset > scanPosition) {
        sef.presentationTimestampUs = declaration.videoLength >= 1 ? declaration.presentationTimestampUs : -1;
        return sef;
    }

    if (declaration.videoLength >= 1) {
        // With a file of 10000 bytes, a scan position of 2000 and padding of 100, room is 7900; a
        // declared length of 3000 then puts the video at 6900. The strict comparison keeps it
        // behind the scan position.
        const qint64 room = fileSize - scanPosition - declaration.padding;
        if (room > 0 && declaration.videoLength < room) {
            MotionPhotoInfo record = embeddedRecord(fileSize - declaration.padding - declaration.videoLength,
                                                    declaration.videoLength, fileSize);
            record.presentationTimestampUs = declaration.presentationTimestampUs;
            if (embeddedVerifies(file, record, cancel))
                return record;
        }
    }

    const MotionPhotoInfo live = liveTrailerVideo(file, fileSize, scanPosition, cancel);
    if (live.hasMotionVideo())
        return live;

    // With an identifier the paired search has already run above, so it is not repeated.
    if (capture.contentIdentifier.isEmpty())
        return findPairedVideo(path, capture, cancel);
    return {};
}

// Receives every file that is neither LIVP by suffix nor JPEG by its first bytes, so the brand
// checks must turn away unrelated formats.
MotionPhotoInfo probeHeif(QFile &file, const QString &path, const CancelFlag &cancel)
{
    const qint64 fileSize = file.size();
    QByteArray head;
    if (!file.seek(0))
        return {};
    head = file.read(32);
    if (head.size() >= 16 && head.mid(4, 4) == "ftyp" && isHeifBrand(head.mid(8, 4))) {
        DeviceBox mpvd;
        // The callback returns false once a box is stored, so the first "mpvd" box is the one
        // used.
        walkDeviceBoxes(&file, 0, fileSize, cancel, [&mpvd](int, const DeviceBox &box) {
            if (box.type == "mpvd")
                mpvd = box;
            return mpvd.type.isEmpty();
        });
        if (!mpvd.type.isEmpty()) {
            // The video is the box's payload: a box at 20000 with size 5000 and an 8-byte header
            // gives offset 20008 and size 4992.
            const MotionPhotoInfo record
                = embeddedRecord(mpvd.start + mpvd.headerLength, qint64(mpvd.size) - mpvd.headerLength, fileSize);
            if (embeddedVerifies(file, record, cancel))
                return record;
        }
    }

    // A missing or unverified "mpvd" box is not final: the photo may still belong to a separate
    // video file, looked up from its Exif facts.
    if (!file.seek(0))
        return {};
    head = file.read(12);
    if (head.size() < 12 || !isHeifBrand(head.mid(8, 4)))
        return {};
    PhotoCaptureInfo capture;
    readPhotoCaptureInfo(heifExifSegment(&file, cancel), capture);
    return findPairedVideo(path, capture, cancel);
}

MotionPhotoInfo probeLivp(const QString &path, const CancelFlag &cancel)
{
    const LivpArchive archive = readLivpArchive(path, cancel, nullptr);
    if (archive.photo.uncompressedSize < 1 || archive.movie.uncompressedSize < 1)
        return {};
    // The cover is read from a private copy; the folder and the copy go when this returns.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvex-livp-XXXXXX"));
    if (!folder.isValid())
        return {};
    const QString cover = folder.path() + QStringLiteral("/cover.") + archive.photo.suffix;
    if (!extractLivpEntry(path, archive, archive.photo, cover, cancel, nullptr))
        return {};
    return probeLivpMotionPhoto(path, archive, cover, cancel);
}

MotionPhotoInfo detectMotionVideo(const QString &path, const CancelFlag &cancel)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("livp"), Qt::CaseInsensitive) == 0)
        return probeLivp(path, cancel);
    QFile file(path);
    if (isCancelled(cancel) || !file.open(QIODevice::ReadOnly))
        return {};
    // peek() leaves the read position at the start for the probe that follows.
    const QByteArray magic = file.peek(2);
    if (magic.size() == 2 && uchar(magic[0]) == 0xFF && uchar(magic[1]) == 0xD8)
        return probeJpeg(file, path, cancel);
    return probeHeif(file, path, cancel);
}

// The capture facts of a LIVP cover: every Exif block of a JPEG cover, or the Exif item of a HEIF cover.
bool readCoverCapture(const QString &coverPath, PhotoCaptureInfo &capture, const CancelFlag &cancel)
{
    QFile cover(coverPath);
    if (!cover.open(QIODevice::ReadOnly))
        return false;
    const QByteArray magic = cover.peek(2);
    if (magic.size() != 2 || uchar(magic[0]) != 0xFF || uchar(magic[1]) != 0xD8) {
        // A cover without a JPEG signature returns true even if no Exif data turns up; the content
        // identifier then simply stays empty.
        readPhotoCaptureInfo(heifExifSegment(&cover, cancel), capture);
        return true;
    }
    const jpeg_markers::End end = jpeg_markers::walk(cover, cancel, [&](const jpeg_markers::Segment &segment) {
        if (segment.marker != 0xE1)
            return jpeg_markers::Step::Next;
        QByteArray payload;
        if (!jpeg_markers::readPayload(cover, segment, &payload))
            return jpeg_markers::Step::Fail;
        readPhotoCaptureInfo(payload, capture);
        return jpeg_markers::Step::Next;
    });
    // Only a failed walk rejects the cover, whereas probeJpeg insists on reaching the start of
    // scan.
    return end != jpeg_markers::End::Failed;
}

} // namespace

MotionPhotoInfo probeMotionPhoto(const QString &photoPath, const CancelFlag &cancel)
{
    const QFileInfo before(photoPath);
    const qint64 size = before.size();
    const qint64 modifiedMs = fileModifiedMs(before);

    MotionPhotoInfo record = detectMotionVideo(photoPath, cancel);
    // Runs between detection and the second look at the file, so that a test can alter the photo
    // exactly there.
    if (const MotionProbeHook hook = probeHook.load())
        hook(photoPath);

    // A fresh object is needed because QFileInfo caches what it has read; asking the first one
    // again could hide a change.
    const QFileInfo after(photoPath);
    if (isCancelled(cancel) || after.size() != size || fileModifiedMs(after) != modifiedMs)
        return {};
    // Stamped only on a record with a video, so that "no motion video" still equals the default
    // record.
    if (record.hasMotionVideo())
        record.photoModifiedMs = modifiedMs;
    return record;
}

MotionPhotoInfo probeLivpMotionPhoto(const QString &livpPath, const LivpArchive &archive,
                                     const QString &extractedPhotoPath, const CancelFlag &cancel)
{
    if (archive.photo.uncompressedSize < 1 || archive.movie.uncompressedSize < 1 || isCancelled(cancel))
        return {};
    PhotoCaptureInfo capture;
    if (!readCoverCapture(extractedPhotoPath, capture, cancel))
        return {};

    MotionPhotoInfo record;
    // For a stored movie these two describe a plain byte range. For a deflated one the offset
    // points at compressed bytes while the size counts inflated ones, so the pair must not be read
    // as a range.
    record.videoOffset = archive.movie.dataOffset;
    record.videoSize = archive.movie.uncompressedSize;
    record.photoSize = archive.size;
    record.photoModifiedMs = archive.modifiedMs;
    record.contentIdentifier = capture.contentIdentifier;
    record.livp = archive;

    // A stored movie can be checked in place; a deflated one is checked when it is extracted.
    if (archive.movie.method == 0) {
        QFile file(livpPath);
        if (!file.open(QIODevice::ReadOnly)
            || !verifyVideoBoxRange(&file, record.videoOffset, record.videoSize, record.photoSize, false, cancel))
            return {};
        const QuickTimeMovieInfo movie = readQuickTimeMovieInfo(&file, cancel, record.videoOffset, record.videoSize);
        if (!movie.found)
            return {};
        // Only two identifiers that are both present and differ reject the movie; one missing on
        // either side is accepted.
        if (!record.contentIdentifier.isEmpty() && !movie.contentIdentifier.isEmpty()
            && record.contentIdentifier != movie.contentIdentifier)
            return {};
    }

    // The archive is opened by path more than once along the way, so its size and time must still
    // match those in the archive record.
    const QFileInfo now(livpPath);
    if (isCancelled(cancel) || now.size() != archive.size || fileModifiedMs(now) != archive.modifiedMs)
        return {};
    return record;
}

void setMotionProbeHookForTesting(MotionProbeHook hook)
{
    // A null hook switches the call off again.
    probeHook.store(hook);
}

bool isPairableVideoSuffix(const QString &suffix)
{
    // Expects the suffix without its dot, in any case: "MOV" passes, ".mov" does not.
    const QString lower = suffix.toLower();
    return lower == QLatin1String("mov") || lower == QLatin1String("mp4");
}

bool pairedMotionPhotoUnchanged(const MotionPhotoInfo &info)
{
    // A record without a paired file has nothing to compare and counts as unchanged.
    if (info.pairedVideoPath.isEmpty())
        return true;
    const QFileInfo video(info.pairedVideoPath);
    return video.exists() && video.isFile() && video.size() == info.videoSize
        && fileModifiedMs(video) == info.pairedVideoModifiedMs;
}

QString motionPhotoVideoSuffix(const MotionPhotoInfo &info)
{
    // LIVP is tested before pairing, as in MotionPhotoInfo::kind(). The final "mp4" also answers
    // for a record without a video.
    if (info.livp.photo.uncompressedSize > 0 && info.livp.movie.uncompressedSize > 0)
        return info.livp.movie.suffix;
    if (!info.pairedVideoPath.isEmpty())
        return QFileInfo(info.pairedVideoPath).suffix().toLower();
    return QStringLiteral("mp4");
}

bool sameMediaFile(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const QFileInfo a(first);
    const QFileInfo b(second);
    // Equal absolute paths settle it without touching the disk, which also covers an output that
    // does not exist yet.
    if (a.absoluteFilePath() == b.absoluteFilePath())
        return true;
    // The canonical path is empty for a file that does not exist. Without the emptiness test two
    // different missing files would count as the same.
    const QString canonical = a.canonicalFilePath();
    if (!canonical.isEmpty() && canonical == b.canonicalFilePath())
        return true;
    // File names are bytes here: the paths are examined exactly as given, never normalised.
    return platform_files::sameFileIdentity(first, second);
}
