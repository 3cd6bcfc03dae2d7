#include "media/jpegerrors.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <jerror.h>
}

namespace jpeg_errors {

namespace {

void errorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<Manager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Whether the bytes libjpeg just passed over before a marker (JWRN_EXTRANEOUS_DATA, their count in its first
// parameter) are picture data. libjpeg warns as it meets the marker, its source standing on the marker's first
// byte: the bytes lie just before it. Every source a decompressor reads through here keeps at least
// kMostPaddingBytes before that point readable (a file in memory, the decoder's file reader its carry), but the
// end-of-file marker a source makes up for a cut-off file: the file is said to be cut off then.
bool passedOverPictureData(j_decompress_ptr info, const Manager &manager)
{
    // Before the first scan, between the header's segments: no picture data.
    if (info->input_scan_number < 1)
        return false;
    const long count = info->err->msg_parm.i[0];
    if (count > kMostPaddingBytes || manager.truncated || !info->src || !info->src->next_input_byte)
        return true;
    return !isPadding(info->src->next_input_byte - count, count);
}

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *manager = reinterpret_cast<Manager *>(info->err);
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF)
        manager->truncated = true;
    if (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC || code == JWRN_ARITH_BAD_CODE)
        manager->stoppedEarly = true;
    if (code == JWRN_EXTRANEOUS_DATA && info->is_decompressor
        && passedOverPictureData(reinterpret_cast<j_decompress_ptr>(info), *manager))
        manager->stoppedEarly = true;
    ++info->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

} // namespace

bool isPadding(const unsigned char *bytes, long count)
{
    if (count > kMostPaddingBytes)
        return false;
    for (long i = 0; i < count; ++i) {
        if (bytes[i] != 0x00 && bytes[i] != 0xff)
            return false;
    }
    return true;
}

namespace {

// One scan as the file holds it: which of the frame's components it codes (indices into comp_info), what part of
// their values (Ss and Ah of its header), and the bytes of its entropy-coded data.
struct Scan {
    int components[MAX_COMPS_IN_SCAN] = {};
    int count = 0;
    int spectralStart = 0;
    int approximationHigh = 0;
    qint64 dataBytes = 0;
};

// Reads the device in chunks from its start. The walk looks at each byte once: a photo's data is megabytes.
class Bytes
{
public:
    explicit Bytes(QIODevice *device) : m_device(device) {}

    // The next byte; false at the end of the file.
    bool next(uchar *byte)
    {
        if (m_at == m_chunk.size() && !refill())
            return false;
        *byte = uchar(m_chunk[m_at++]);
        return true;
    }

    bool skip(qint64 count)
    {
        while (count > 0) {
            if (m_at == m_chunk.size() && !refill())
                return false;
            const qint64 step = std::min<qint64>(count, m_chunk.size() - m_at);
            m_at += int(step);
            count -= step;
        }
        return true;
    }

    // Entropy-coded data up to the marker after it, whose code goes to *marker (0 at the end of the file): FF 00 is
    // one byte of data, FF D0 to D7 a restart marker, and fill bytes (FF) before a marker are no data.
    qint64 dataUpToMarker(uchar *marker)
    {
        qint64 data = 0;
        *marker = 0;
        for (;;) {
            if (m_at == m_chunk.size() && !refill())
                return data;
            const char *from = m_chunk.constData() + m_at;
            const void *ff = std::memchr(from, 0xff, size_t(m_chunk.size() - m_at));
            if (!ff) {
                data += m_chunk.size() - m_at;
                m_at = m_chunk.size();
                continue;
            }
            const int found = int(static_cast<const char *>(ff) - m_chunk.constData());
            data += found - m_at;
            m_at = found + 1;
            uchar code = 0xff;
            while (code == 0xff) {
                if (!next(&code))
                    return data;
            }
            if (code == 0x00)
                ++data;
            else if (code < 0xd0 || code > 0xd7) {
                *marker = code;
                return data;
            }
        }
    }

private:
    bool refill()
    {
        constexpr qint64 kChunk = 256 * 1024;
        m_chunk = m_device->read(kChunk);
        m_at = 0;
        return !m_chunk.isEmpty();
    }

    QIODevice *m_device;
    QByteArray m_chunk;
    int m_at = 0;
};

// The scans of the picture, from its start to its end marker (or the end of a cut-off file), passing over what
// libjpeg passes over: bytes that are no segment, fill bytes, restart markers between segments.
std::vector<Scan> readScans(const jpeg_decompress_struct &info, QIODevice *device)
{
    std::vector<Scan> scans;
    Bytes bytes(device);
    uchar byte = 0;
    if (!bytes.skip(2)) // SOI
        return scans;
    uchar marker = 0;
    for (;;) {
        if (marker == 0) {
            // The next marker: FF, any fill bytes, its code.
            do {
                if (!bytes.next(&byte))
                    return scans;
            } while (byte != 0xff);
            while (byte == 0xff) {
                if (!bytes.next(&byte))
                    return scans;
            }
            marker = byte;
        }
        const uchar code = marker;
        marker = 0;
        if (code == 0xd9 || code == 0xd8) // the picture's end, or the start of the next one
            return scans;
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        uchar high = 0, low = 0;
        if (!bytes.next(&high) || !bytes.next(&low))
            return scans;
        const int length = high << 8 | low;
        if (length < 2)
            return scans;
        if (code != 0xda) {
            if (!bytes.skip(length - 2))
                return scans;
            continue;
        }
        QByteArray header;
        for (int i = 0; i < length - 2; ++i) {
            if (!bytes.next(&byte))
                return scans;
            header.append(char(byte));
        }
        Scan scan;
        const int count = header.isEmpty() ? 0 : uchar(header[0]);
        const bool whole = count >= 1 && count <= MAX_COMPS_IN_SCAN && header.size() >= 1 + 2 * count + 3;
        for (int i = 0; whole && i < count; ++i) {
            const int id = uchar(header[1 + 2 * i]);
            for (int ci = 0; ci < info.num_components; ++ci) {
                if (info.comp_info[ci].component_id == id) {
                    scan.components[scan.count++] = ci;
                    break;
                }
            }
        }
        if (whole) {
            scan.spectralStart = uchar(header[1 + 2 * count]);
            scan.approximationHigh = uchar(header[3 + 2 * count]) >> 4;
        }
        scan.dataBytes = bytes.dataUpToMarker(&marker);
        // libjpeg refuses a scan of components the frame lacks: it codes nothing.
        if (whole && scan.count == count)
            scans.push_back(scan);
        if (marker == 0)
            return scans;
    }
}

// The blocks a scan goes through: every block of its one component, or every MCU of the frame with each
// component's blocks in it (the MCUs along the right and bottom edges coded whole).
qint64 blocksOf(const jpeg_decompress_struct &info, const Scan &scan)
{
    if (scan.count == 1) {
        const jpeg_component_info &component = info.comp_info[scan.components[0]];
        return qint64(component.width_in_blocks) * component.height_in_blocks;
    }
    const int maxH = std::max(1, info.max_h_samp_factor), maxV = std::max(1, info.max_v_samp_factor);
    const qint64 columns = (qint64(info.image_width) + 8 * maxH - 1) / (8 * maxH);
    const qint64 rows = (qint64(info.image_height) + 8 * maxV - 1) / (8 * maxV);
    qint64 perMcu = 0;
    for (int i = 0; i < scan.count; ++i) {
        const jpeg_component_info &component = info.comp_info[scan.components[i]];
        perMcu += qint64(component.h_samp_factor) * component.v_samp_factor;
    }
    return columns * rows * perMcu;
}

qint64 roundUp(qint64 value, int multiple)
{
    multiple = std::max(1, multiple);
    return (value + multiple - 1) / multiple * multiple;
}

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

} // namespace

FrameJudgement judgeFrame(const jpeg_decompress_struct &info, QIODevice *device)
{
    FrameJudgement judgement;
    const QString declared = QStringLiteral("%1 x %2").arg(info.image_width).arg(info.image_height);
    const auto damaged = [&](const QString &why) {
        judgement.verdict = FrameJudgement::Damaged;
        judgement.reason = QStringLiteral("The JPEG declares %1 pixels, more than its %2 bytes of picture data can "
                                          "code: %3").arg(declared).arg(judgement.scanDataBytes).arg(why);
        return judgement;
    };

    const qint64 at = device->pos();
    const std::vector<Scan> scans = device->seek(0) ? readScans(info, device) : std::vector<Scan>();
    device->seek(at);

    std::vector<bool> coded(size_t(std::max(0, info.num_components)), false);
    const Scan *shortScan = nullptr;
    qint64 shortBlocks = 0;
    for (const Scan &scan : scans) {
        const qint64 blocks = blocksOf(info, scan);
        judgement.scanDataBytes += scan.dataBytes;
        judgement.blockPasses += blocks;
        // The scan that codes its components' DC values for the first time: the whole scan of a sequential
        // frame, the first DC scan of a progressive one.
        if (info.progressive_mode && (scan.spectralStart != 0 || scan.approximationHigh != 0))
            continue;
        for (int i = 0; i < scan.count; ++i)
            coded[size_t(scan.components[i])] = true;
        if (info.arith_code || shortScan)
            continue;
        const int leastBits = info.progressive_mode ? kLeastBitsPerDcFirstBlock : kLeastBitsPerSequentialBlock;
        if (scan.dataBytes * 8 < blocks * leastBits) {
            shortScan = &scan;
            shortBlocks = blocks;
        }
    }
    if (shortScan) {
        return damaged(QStringLiteral("a scan of %1 blocks has %2 bytes of data")
                           .arg(shortBlocks).arg(shortScan->dataBytes));
    }
    for (int ci = 0; ci < info.num_components; ++ci) {
        if (!coded[size_t(ci)])
            return damaged(QStringLiteral("no scan codes component %1").arg(info.comp_info[ci].component_id));
    }

    // A frame of several scans (progressive, or its first scan not of every component) keeps the coefficients of
    // every block until the last scan is read, each component's rounded up to whole MCUs.
    if (info.progressive_mode || info.comps_in_scan < info.num_components) {
        for (int ci = 0; ci < info.num_components; ++ci) {
            const jpeg_component_info &component = info.comp_info[ci];
            judgement.frameBufferBytes += roundUp(component.width_in_blocks, component.h_samp_factor)
                * roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
        }
    }
    if (judgement.frameBufferBytes > kMostFrameBytes) {
        judgement.verdict = FrameJudgement::TooLarge;
        judgement.reason = QStringLiteral("This JPEG is too large to decode: its %1 pixels of several scans take %2 MB "
                                          "at once, more than %3 MB")
                               .arg(declared, megabytes(judgement.frameBufferBytes), megabytes(kMostFrameBytes));
        return judgement;
    }
    const qint64 allowed = info.arith_code ? kMostArithmeticBlockPasses
                                           : kFreeBlockPasses + kBlockPassesPerHuffmanByte * judgement.scanDataBytes;
    if (judgement.blockPasses > allowed) {
        judgement.verdict = FrameJudgement::TooLarge;
        judgement.reason = QStringLiteral("This JPEG is too large to decode: its scans go through %1 blocks of %2 "
                                          "pixels, more than %3 for its %4 bytes of picture data")
                               .arg(judgement.blockPasses).arg(declared).arg(allowed).arg(judgement.scanDataBytes);
    }
    return judgement;
}

void limitMemory(jpeg_decompress_struct *info, qint64 heldBytes)
{
    info->mem->max_memory_to_use = long(std::max<qint64>(1, kMostFrameBytes - heldBytes));
}

bool isMemoryRefusal(int code)
{
    return code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
}

QString memoryRefusal(const jpeg_decompress_struct &info)
{
    return QStringLiteral("This JPEG is too large to decode: its %1 x %2 pixels take more than %3 MB at once")
        .arg(info.image_width).arg(info.image_height).arg(megabytes(kMostFrameBytes));
}

jpeg_error_mgr *setUp(Manager *manager)
{
    jpeg_std_error(&manager->base);
    manager->base.error_exit = errorExit;
    manager->base.emit_message = emitMessage;
    manager->base.output_message = outputMessage;
    manager->truncated = false;
    manager->stoppedEarly = false;
    manager->message[0] = '\0';
    return &manager->base;
}

} // namespace jpeg_errors
