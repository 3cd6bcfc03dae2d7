/*
 * Hashes the blocks given to libjpeg in the order a sequential scan codes them, and hashes the
 * blocks decoded from the finished copy, so that two numbers show whether coding changed anything.
 * The digest of the arrays comes first and is later passed in as the intended value, together with
 * the coded bytes. The first walk therefore has to meet blocks, made-up edge blocks included, just
 * as a decoder meets them.
 */
#include "media/jpegreadback.h"

#include "media/jpegentropy.h"

#include <array>

namespace jpeg_readback {

quint64 scanDigest(const jpeg_compress_struct &output, j_common_ptr owner, jvirt_barray_ptr *arrays)
{
    jpeg_entropy::Digest digest;
    const auto rows = [&](int ci, int first, int count) {
        return (*owner->mem->access_virt_barray)(owner, arrays[ci], JDIMENSION(first), JDIMENSION(count), FALSE);
    };
    static_assert(sizeof(JCOEF) == sizeof(qint16), "libjpeg's coefficients are 16 bits");
    // A scan of one component has no padding blocks, whatever its sampling factors: 17 pixels
    // across give 3 blocks a row, even with a factor of 2.
    if (output.num_components == 1) {
        const jpeg_component_info &component = output.comp_info[0];
        for (int y = 0; y < int(component.height_in_blocks); ++y) {
            const JBLOCKROW row = rows(0, y, 1)[0];
            for (int x = 0; x < int(component.width_in_blocks); ++x)
                digest.add(jpeg_entropy::zigzag(reinterpret_cast<const qint16 *>(row[x])));
        }
        return digest.value();
    }
    // Rounded up to whole MCUs: 100 pixels with a factor of 2 give (100 + 15) / 16 = 7 columns.
    const int mcuColumns = int((output.image_width + 8 * JDIMENSION(output.max_h_samp_factor) - 1)
                               / (8 * JDIMENSION(output.max_h_samp_factor)));
    const int mcuRows = int((output.image_height + 8 * JDIMENSION(output.max_v_samp_factor) - 1)
                            / (8 * JDIMENSION(output.max_v_samp_factor)));
    std::array<JBLOCKARRAY, MAX_COMPONENTS> blocks{};
    jpeg_entropy::Block dummy{};
    for (int my = 0; my < mcuRows; ++my) {
        for (int ci = 0; ci < output.num_components; ++ci)
            blocks[size_t(ci)] = rows(ci, my * output.comp_info[ci].v_samp_factor, output.comp_info[ci].v_samp_factor);
        for (int mx = 0; mx < mcuColumns; ++mx) {
            qint16 before = 0;
            for (int ci = 0; ci < output.num_components; ++ci) {
                const jpeg_component_info &component = output.comp_info[ci];
                const int h = component.h_samp_factor, v = component.v_samp_factor;
                for (int row = 0; row < v; ++row) {
                    for (int column = 0; column < h; ++column) {
                        const int x = mx * h + column, y = my * v + row;
                        if (x < int(component.width_in_blocks) && y < int(component.height_in_blocks)) {
                            const JCOEF *block = blocks[size_t(ci)][row][x];
                            digest.add(jpeg_entropy::zigzag(reinterpret_cast<const qint16 *>(block)));
                            before = block[0];
                        } else {
                            // Index 0 is the DC in natural and zigzag order alike, so this block
                            // needs no reordering; its AC values stay zero.
                            dummy[0] = before;
                            digest.add(dummy);
                        }
                    }
                }
            }
        }
    }
    return digest.value();
}

bool readsBackAs(const QByteArray &copy, quint64 intended, QString *error)
{
    jpeg_entropy::Digest read;
    const jpeg_entropy::ReadBack back = jpeg_entropy::readBack(copy, [&read](int, const jpeg_entropy::Block *blocks, int count) {
        for (int i = 0; i < count; ++i)
            read.add(blocks[i]);
    });
    // On failure error is written without a null check, so callers must pass a string. An unclean
    // read is reported first, since its digest covers an unreliable set of blocks.
    if (!back.clean)
        *error = QStringLiteral("libjpeg's copy does not read back: %1").arg(back.error);
    else if (read.value() != intended)
        *error = QStringLiteral("libjpeg's copy reads back other blocks than it was given");
    return back.clean && read.value() == intended;
}

} // namespace jpeg_readback
