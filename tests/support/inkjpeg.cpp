/*
 * Turns an RGB picture into an in-memory four-channel JPEG, splitting each scanline into inverted
 * ink samples and passing it to libjpeg, which converts the samples to YCCK itself when asked.
 */
#include "support/inkjpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace ink_jpeg {

QByteArray write(const QImage &picture, bool ycck, int quality)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults follow in_color_space and reset the output colour space and quality, so both
    // are set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(rgb.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int brightest = std::max(r, std::max(g, b));
            // Inverted: the stored value is 255 less the ink.
            JSAMPLE *ink = row.data() + 4 * x;
            // Scaling by the brightest channel leaves at least one sample at 255: (200, 100, 50)
            // gives 255, 127, 63 and 200. Black gives 255, 255, 255 and 0, without dividing by
            // zero.
            ink[0] = JSAMPLE(brightest ? r * 255 / brightest : 255);
            ink[1] = JSAMPLE(brightest ? g * 255 / brightest : 255);
            ink[2] = JSAMPLE(brightest ? b * 255 / brightest : 255);
            ink[3] = JSAMPLE(brightest);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg leaves the buffer to the caller, so its bytes are copied before it is freed.
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), int(size));
    std::free(buffer);
    return bytes;
}

} // namespace ink_jpeg
