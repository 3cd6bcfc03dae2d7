#include "editor/writerlimits.h"

#include "editor/savedmetadata.h"
#include "media/byteorder.h"

#include <QSet>

namespace writer_limits {

namespace {

using namespace byte_order;

// A chain of directories that loops or never ends is counted up to here; the count only decides that the
// file has more than one page.
constexpr int kMostPages = 1 << 16;

constexpr quint16 kPhotometric = 262;
constexpr quint16 kSamplesPerPixel = 277;
constexpr int kSeparated = 5;

bool isTiff(const QByteArray &c)
{
    return c.size() >= 8 && (c.startsWith(QByteArray("II*\0", 4)) || c.startsWith(QByteArray("MM\0*", 4))
                             || c.startsWith(QByteArray("II+\0", 4)) || c.startsWith(QByteArray("MM\0+", 4)));
}

// A TIFF's (or BigTIFF's) chain of directories: one page each. The first page's photometric interpretation says
// whether its samples are inks.
void inspectTiff(const QByteArray &c, Beyond *beyond)
{
    const bool big = c[0] == 'M';
    const bool bigTiff = u16(c.constData() + 2, big) == 43;
    auto read16 = [&](qint64 at) { return u16(c.constData() + at, big); };
    auto read32 = [&](qint64 at) { return u32(c.constData() + at, big); };
    auto read64 = [&](qint64 at) {
        return big ? be64(c.constData() + at) : le64(c.constData() + at);
    };
    quint64 offset = 0;
    if (bigTiff) {
        if (c.size() < 16 || read16(4) != 8)
            return;
        offset = read64(8);
    } else {
        offset = read32(4);
    }
    const int countSize = bigTiff ? 8 : 2, entrySize = bigTiff ? 20 : 12, nextSize = bigTiff ? 8 : 4;
    QSet<quint64> seen;
    int pages = 0;
    while (offset != 0 && pages < kMostPages && !seen.contains(offset)) {
        seen.insert(offset);
        if (offset + quint64(countSize) > quint64(c.size()))
            break;
        const quint64 entries = bigTiff ? read64(qint64(offset)) : read16(qint64(offset));
        const quint64 end = offset + quint64(countSize) + entries * quint64(entrySize);
        if (entries > quint64(c.size()) || end + quint64(nextSize) > quint64(c.size()))
            break;
        if (pages == 0) {
            int photometric = -1, samples = 1;
            for (quint64 i = 0; i < entries; ++i) {
                const qint64 at = qint64(offset + quint64(countSize) + i * quint64(entrySize));
                const quint16 tag = read16(at), type = read16(at + 2);
                const qint64 value = at + (bigTiff ? 12 : 8);
                // A SHORT or LONG value held in the entry itself.
                const int number = type == 3 ? read16(value) : type == 4 ? int(read32(value)) : -1;
                if (tag == kPhotometric)
                    photometric = number;
                else if (tag == kSamplesPerPixel)
                    samples = number;
            }
            beyond->inkValues = photometric == kSeparated && samples >= 4;
        }
        ++pages;
        offset = bigTiff ? read64(qint64(end)) : read32(qint64(end));
    }
    beyond->pages = qMax(1, pages);
}

// An animated PNG says so before its image data, in its animation control chunk; its first frame is the
// default image when a frame control chunk comes before the image data too. Otherwise the default image,
// which is what is saved, is no frame of the animation at all.
void inspectPng(const QByteArray &c, Beyond *beyond)
{
    qint64 at = 8;
    int frames = 0;
    bool defaultIsFrame = false;
    while (at + 12 <= c.size()) {
        const quint32 length = be32(c, at);
        const QByteArray type = c.mid(int(at) + 4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "acTL" && length >= 8 && at + 8 + 8 <= c.size())
            frames = int(qMin<quint32>(be32(c, at + 8), quint32(kMostPages)));
        else if (type == "fcTL")
            defaultIsFrame = true;
        at += 12 + qint64(length);
    }
    if (frames > 1 || (frames == 1 && !defaultIsFrame))
        beyond->frames = frames;
}

// An animated WebP sets the animation flag of its extended header and holds one ANMF chunk a frame.
void inspectWebp(const QByteArray &c, Beyond *beyond)
{
    if (c.size() < 30 || c.mid(12, 4) != "VP8X" || !(quint8(c[20]) & 0x02))
        return;
    int frames = 0;
    for (qint64 at = 12; at + 8 <= c.size() && frames < kMostPages;) {
        const quint32 size = le32(c, at + 4);
        if (c.mid(int(at), 4) == "ANMF")
            ++frames;
        at += 8 + qint64(size) + (size & 1);
    }
    if (frames > 1)
        beyond->frames = frames;
}

// A GIF holds one image descriptor a frame: its blocks are walked by their lengths, nothing is decoded.
void inspectGif(const QByteArray &c, Beyond *beyond)
{
    if (c.size() < 13)
        return;
    const quint8 flags = quint8(c[10]);
    qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    auto skipSubBlocks = [&] {
        while (at < c.size()) {
            const int length = quint8(c[int(at)]);
            ++at;
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    int frames = 0;
    while (at < c.size() && frames < kMostPages) {
        const quint8 block = quint8(c[int(at)]);
        if (block == 0x2C) {
            if (at + 10 > c.size())
                break;
            const quint8 local = quint8(c[int(at) + 9]);
            at += 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0) + 1;
            ++frames;
            if (!skipSubBlocks())
                break;
        } else if (block == 0x21) {
            at += 2;
            if (!skipSubBlocks())
                break;
        } else {
            break;
        }
    }
    if (frames > 1)
        beyond->frames = frames;
}

} // namespace

Beyond inspect(const QByteArray &content)
{
    Beyond beyond;
    if (isTiff(content))
        inspectTiff(content, &beyond);
    else if (content.startsWith("\x89PNG\r\n\x1a\n"))
        inspectPng(content, &beyond);
    else if (content.size() >= 16 && content.startsWith("RIFF") && content.mid(8, 4) == "WEBP")
        inspectWebp(content, &beyond);
    else if (content.startsWith("GIF87a") || content.startsWith("GIF89a"))
        inspectGif(content, &beyond);
    return beyond;
}

bool overwriteKeepsAll(const QByteArray &content)
{
    return inspect(content).isEmpty();
}

void noteLosses(const QByteArray &content, saved_metadata::Outcome *outcome)
{
    const Beyond beyond = inspect(content);
    outcome->pages = beyond.pages > 1 ? beyond.pages : 0;
    outcome->frames = beyond.frames;
    outcome->inkValues = beyond.inkValues;
}

} // namespace writer_limits
