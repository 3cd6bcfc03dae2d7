#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QVector>

#include <initializer_list>

// Builds ISO base media (MP4 / QuickTime / HEIF) boxes for tests. Every function returns the complete
// bytes of one box (header included) unless it says otherwise; integers are written big-endian.
namespace boxwriter {

QByteArray be16(quint16 value);
QByteArray be32(quint32 value);
QByteArray be64(quint64 value);
QByteArray join(std::initializer_list<QByteArray> parts);

// A box with a 32-bit size.
QByteArray box(const QByteArray &type, const QByteArray &payload = {});
// A box whose children are the given boxes.
QByteArray container(const QByteArray &type, std::initializer_list<QByteArray> children);
// A box with size 1 and a 64-bit size after the type; `extraSize` is added to the written size only
// (to announce bytes that are not there, or a size beyond 4 GiB for a sparse device).
QByteArray largeBox(const QByteArray &type, const QByteArray &payload = {}, quint64 extraSize = 0);
// A box with size 0: it runs to the end of whatever range holds it.
QByteArray openEndedBox(const QByteArray &type, const QByteArray &payload = {});
// A box whose payload begins with a version byte and 24 bits of flags.
QByteArray fullBox(const QByteArray &type, quint8 version, quint32 flags, const QByteArray &payload);
// `count` boxes of `type`, each with `payloadSize` zero bytes, back to back.
QByteArray repeatedBoxes(const QByteArray &type, int count, int payloadSize = 0);
// A box of exactly `totalSize` bytes (at least 8) with a zero payload.
QByteArray boxOfSize(const QByteArray &type, int totalSize);

QByteArray ftyp(const QByteArray &majorBrand = "isom", quint32 minorVersion = 0x200,
                const QVector<QByteArray> &compatibleBrands = {"isom", "mp42"});

// Movie header; version 1 writes 64-bit times and duration.
QByteArray mvhd(quint8 version, quint64 creationTime, quint32 timeScale, quint64 duration);

// A 3 × 3 transformation matrix as written in "mvhd" and "tkhd": a, b, u, c, d, v, x, y, w
// (a–d, x, y in 16.16 fixed point; u, v, w in 2.30).
using Matrix = QVector<qint32>;
Matrix rotationMatrix(int degrees); // 0, 90, 180 or 270 clockwise display rotation
QByteArray tkhd(quint8 version, quint32 width, quint32 height, const Matrix &matrix = rotationMatrix(0),
                quint32 trackId = 1);

QByteArray hdlr(const QByteArray &handlerType, const QByteArray &name = "handler");
// A track: "tkhd", an "mdia" with its "hdlr", and any further children of "trak".
QByteArray trak(const QByteArray &trackHeader, const QByteArray &handlerType,
                std::initializer_list<QByteArray> extraChildren = {});
// "tref" holding one reference box (for chapters, "chap") to the given track ids.
QByteArray tref(const QByteArray &referenceType, const QVector<quint32> &trackIds);
// Nero-style chapter list for "udta": start times in 100 ns units and titles.
QByteArray chpl(const QVector<QPair<quint64, QByteArray>> &chapters);

// QuickTime metadata: a "keys" box of (namespace, name) pairs; `countOverride` >= 0 writes that entry count.
using Key = QPair<QByteArray, QByteArray>;
QByteArray keys(const QVector<Key> &entries, qint64 countOverride = -1);
// A "data" box: type word (1 = UTF-8, 2 = UTF-16), locale 0, value.
QByteArray dataBox(quint32 typeWord, const QByteArray &value);
// One "ilst" item whose type is the 1-based key index, holding the given boxes (normally "data").
QByteArray ilstItem(quint32 keyIndex, std::initializer_list<QByteArray> values);
// A "meta" box around the given children; with `versionWord` it carries ISO's version-and-flags word,
// without it it is written QuickTime style as a plain container.
QByteArray meta(std::initializer_list<QByteArray> children, bool versionWord = true);
// The metadata a camera writes for a content identifier: "meta" with an "mdta" handler, the key and its item.
QByteArray contentIdentifierMeta(const QByteArray &identifier, bool versionWord = true);

struct MovieTrack {
    QByteArray handlerType = "vide";
    quint32 width = 1920;
    quint32 height = 1080;
    int rotation = 0;
};
// A "moov" with a version 0 "mvhd" and the given tracks and extra children.
QByteArray moov(quint32 timeScale, quint32 duration, const QVector<MovieTrack> &tracks,
                std::initializer_list<QByteArray> extraChildren = {});
// ftyp + moov + mdat, the smallest well-formed movie file.
QByteArray minimalMovie(const QByteArray &moovBox = moov(600, 1800, {MovieTrack()}), int mdatPayload = 16);

// A read-only device of any size that holds the given byte segments at their offsets and zeros
// elsewhere; it allocates nothing for the gaps and counts the bytes it handed out.
class SparseDevice : public QIODevice
{
public:
    explicit SparseDevice(qint64 size, QObject *parent = nullptr);
    // Always unbuffered, so that bytesServed() counts what a reader asked for.
    bool open(OpenMode mode) override { return QIODevice::open(mode | QIODevice::Unbuffered); }
    void place(qint64 offset, const QByteArray &bytes);
    qint64 size() const override;
    bool isSequential() const override { return false; }
    qint64 bytesServed() const { return m_served; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
    qint64 m_served = 0;
    QMap<qint64, QByteArray> m_segments;
};

} // namespace boxwriter
