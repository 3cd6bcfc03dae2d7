/*
 * Writes JPEG test files in two ways. write() lets libjpeg code rows that a callback makes one
 * after another into a single reused buffer, with libjpeg's fatal errors turned into a false
 * return. flatDcOnlyProgressive() assembles a minimal progressive file by hand, without an
 * encoder. flat() and photoLike() supply callbacks for write().
 */
#include "streamedjpeg.h"

#include <QDebug>
#include <QFile>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace streamed_jpeg {

namespace {

// `base` has to stay the first member: libjpeg hands back a pointer to it, which errorExit() casts
// to the whole struct.
struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return, and its default one ends the process.
// Jumping back to code() lets the test go on with a failure instead.
void errorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    qWarning().noquote() << "libjpeg:" << message;
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

// The libjpeg part: nothing that needs destroying lives across a call that may jump back.
bool code(FILE *out, const Coding &coding, const Row &row, unsigned char *samples)
{
    jpeg_compress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(coding.size.width());
    info.image_height = JDIMENSION(coding.size.height());
    info.input_components = coding.components;
    info.in_color_space = coding.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set before, and they would
    // overwrite the settings that follow if called later.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, coding.quality, TRUE);
    info.comp_info[0].h_samp_factor = coding.lumaSampling.width();
    info.comp_info[0].v_samp_factor = coding.lumaSampling.height();
    info.arith_code = coding.arithmetic ? TRUE : FALSE;
    info.optimize_coding = coding.optimized && !coding.arithmetic ? TRUE : FALSE;
    if (coding.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines() advances next_scanline, so the callback gets each y once, from the
    // top down.
    while (info.next_scanline < info.image_height) {
        row(int(info.next_scanline), coding.size.width(), samples);
        JSAMPROW line = samples;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool write(const QString &path, const Coding &coding, const Row &row)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) {
        qWarning().noquote() << "cannot write" << path;
        return false;
    }
    // The buffer belongs to this function and not to code(), where a longjmp would skip its
    // destructor.
    std::vector<unsigned char> samples(size_t(coding.size.width()) * size_t(coding.components));
    const bool coded = code(out, coding, row, samples.data());
    // fclose() stands first so that the file is closed even when coding failed; its result also
    // reveals data that could not be flushed.
    return std::fclose(out) == 0 && coded;
}

QByteArray flatDcOnlyProgressive(const QSize &size, int components, int scanned)
{
    const auto segment = [](uchar marker, const QByteArray &payload) {
        // A JPEG segment's length counts its own two bytes but not the marker.
        const int length = payload.size() + 2;
        return QByteArray("\xff", 1) + char(marker) + char(length >> 8) + char(length & 0xff) + payload;
    };
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1')); // quantisation table 0, all ones
    QByteArray frame;
    frame += char(8); // precision
    // The low byte is wrapped in a QByteArray because two chars joined by + would be added as
    // numbers.
    frame += char(size.height() >> 8) + QByteArray(1, char(size.height() & 0xff));
    frame += char(size.width() >> 8) + QByteArray(1, char(size.width() & 0xff));
    frame += char(components);
    for (int c = 1; c <= components; ++c)
        frame += char(c) + QByteArray("\x11\x00", 2); // id, 1 x 1, table 0
    jpeg += segment(0xc2, frame);
    // DC table 0: one code of one bit, for the difference category 0.
    QByteArray table(1, '\0');
    // Sixteen counts of codes by length, 1 and then fifteen zeros, followed by the one symbol, 0.
    // Its code is a single 0 bit, so the blocks become zero bytes.
    table += char(1) + QByteArray(15, '\0') + QByteArray(1, '\0');
    jpeg += segment(0xc4, table);
    QByteArray scan(1, char(scanned));
    for (int c = 1; c <= scanned; ++c)
        scan += char(c) + QByteArray(1, '\0'); // DC table 0
    scan += QByteArray(3, '\0'); // Ss 0, Se 0, Ah 0, Al 0
    jpeg += segment(0xda, scan);
    // A picture of 24 x 16 with one scanned component has 3 * 2 = 6 blocks: no full byte, then one
    // with six 0 bits and two 1 bits, which is 3. No byte can reach FF, so none needs stuffing.
    const qint64 blocks = qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8) * scanned;
    QByteArray data(int(blocks / 8), '\0');
    if (blocks % 8)
        data += char((1 << (8 - blocks % 8)) - 1); // the last byte filled up with one bits
    jpeg += data;
    jpeg += QByteArray("\xff\xd9", 2);
    return jpeg;
}

Row flat(int components, unsigned char value)
{
    return [components, value](int, int width, unsigned char *samples) {
        std::fill(samples, samples + size_t(width) * size_t(components), value);
    };
}

Row photoLike(int components)
{
    return [components](int y, int width, unsigned char *samples) {
        for (int x = 0; x < width; ++x) {
            // The grain, from -8 to 7, is a hash of the position and not a random number, so the
            // same picture comes out on every run. The unsigned products may wrap.
            const unsigned hash = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
            const int grain = int((hash >> 13) & 15) - 8;
            const double fx = x * 0.0021, fy = y * 0.0017;
            const int r = int(128 + 90 * std::sin(fx * 3.1 + fy)) + grain;
            const int g = int(120 + 80 * std::cos(fy * 2.3 - fx * 0.7)) + grain;
            // Blue switches between two ramps in tiles of 640 x 480, which gives the hard edges:
            // before grain it is 60 at x = 0, y = 0 and 200 at x = 640, y = 0.
            const int b = (((x / 640 + y / 480) & 1) ? 200 - (y & 63) : 60 + (x & 63)) + grain;
            const auto clamp = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
            if (components == 1) {
                samples[x] = clamp((r * 3 + g * 6 + b) / 10);
            } else {
                samples[3 * x] = clamp(r);
                samples[3 * x + 1] = clamp(g);
                samples[3 * x + 2] = clamp(b);
            }
        }
    };
}

} // namespace streamed_jpeg
