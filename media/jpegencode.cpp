#include "media/jpegencode.h"

#include "media/jpegencodeinternal.h"
#include "media/jpegerrors.h"

#include <QBuffer>
#include <QRect>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h wants FILE declared
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace jpeg_encode {

using namespace detail;

namespace {

void growTo(j_compress_ptr info, QByteArray *bytes, int size)
{
    bytes->resize(size);
    if (bytes->size() != size)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

void initDestination(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<ByteArrayDestination *>(info->dest);
    // A destination used again (the sub-images) starts from the room the last use needed.
    growTo(info, destination->bytes, std::max(destination->firstSize, int(destination->bytes->capacity())));
    destination->base.next_output_byte = reinterpret_cast<JOCTET *>(destination->bytes->data());
    destination->base.free_in_buffer = size_t(destination->bytes->size());
}

boolean emptyOutputBuffer(j_compress_ptr info)
{
    // Called with the whole buffer full, whatever free_in_buffer says.
    auto *destination = reinterpret_cast<ByteArrayDestination *>(info->dest);
    const int used = destination->bytes->size();
    const int step = std::min(used, kLargestOutputStep);
    if (used > std::numeric_limits<int>::max() - step)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    growTo(info, destination->bytes, used + step);
    destination->base.next_output_byte = reinterpret_cast<JOCTET *>(destination->bytes->data()) + used;
    destination->base.free_in_buffer = size_t(step);
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    auto *destination = reinterpret_cast<ByteArrayDestination *>(info->dest);
    destination->bytes->resize(destination->bytes->size() - int(destination->base.free_in_buffer));
}

} // namespace

namespace detail {

void setDestination(jpeg_compress_struct *info, ByteArrayDestination *destination, QByteArray *bytes, int firstSize)
{
    destination->base.init_destination = initDestination;
    destination->base.empty_output_buffer = emptyOutputBuffer;
    destination->base.term_destination = termDestination;
    destination->bytes = bytes;
    destination->firstSize = std::max(firstSize, 4096);
    info->dest = &destination->base;
}

void setSource(jpeg_decompress_struct *info, const QByteArray &bytes)
{
    jpeg_mem_src(info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
}

// The coding of a decompressor that has read the header of `jpeg`. Once the coefficients are read, each
// component's table is the one its scans were decoded with, which is what a copy has to reuse; before that, the
// table its slot holds.
void describe(const jpeg_decompress_struct &info, const QByteArray &jpeg, Coding *coding)
{
    coding->valid = false;
    coding->size = QSize(int(info.image_width), int(info.image_height));
    coding->components = info.num_components;
    coding->progressive = info.progressive_mode;
    coding->perComponent.clear();
    coding->maxH = coding->maxV = 1;
    if (info.data_precision != 8) {
        coding->error = QStringLiteral("Unsupported JPEG data precision %1").arg(info.data_precision);
        return;
    }
    const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
    const bool ycc = info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr;
    // Red, green and blue coded as they are (Adobe's transform 0, or the components named R, G and B).
    coding->rgb = info.num_components == 3 && info.jpeg_color_space == JCS_RGB;
    coding->ycck = info.num_components == 4 && info.jpeg_color_space == JCS_YCCK;
    coding->ink = coding->ycck || (info.num_components == 4 && info.jpeg_color_space == JCS_CMYK);
    if (!grey && !ycc && !coding->rgb && !coding->ink) {
        coding->error = QStringLiteral("The JPEG is neither greyscale, YCbCr, RGB nor CMYK");
        return;
    }
    for (int ci = 0; ci < info.num_components; ++ci) {
        const jpeg_component_info &component = info.comp_info[ci];
        coding->maxH = std::max(coding->maxH, component.h_samp_factor);
        coding->maxV = std::max(coding->maxV, component.v_samp_factor);
    }
    for (int ci = 0; ci < info.num_components; ++ci) {
        const jpeg_component_info &component = info.comp_info[ci];
        Coding::Component described;
        described.h = component.h_samp_factor;
        described.v = component.v_samp_factor;
        described.table = component.quant_tbl_no;
        // The encoder only downsamples by whole factors.
        if (described.h < 1 || described.v < 1 || coding->maxH % described.h != 0 || coding->maxV % described.v != 0) {
            coding->error = QStringLiteral("The JPEG's chroma sampling is not by whole factors");
            coding->perComponent.clear();
            return;
        }
        const JQUANT_TBL *table = component.quant_table;
        if (!table && described.table >= 0 && described.table < NUM_QUANT_TBLS)
            table = info.quant_tbl_ptrs[described.table];
        if (!table || described.table < 0 || described.table >= NUM_QUANT_TBLS) {
            coding->error = QStringLiteral("The JPEG lacks a quantisation table");
            coding->perComponent.clear();
            return;
        }
        for (int k = 0; k < DCTSIZE2; ++k)
            described.quant[size_t(k)] = table->quantval[k];
        coding->perComponent.push_back(described);
    }
    QBuffer file;
    file.setData(jpeg);
    file.open(QIODevice::ReadOnly);
    const jpeg_errors::FrameJudgement judgement = jpeg_errors::judgeFrame(info, &file);
    if (judgement.verdict == jpeg_errors::FrameJudgement::Damaged) {
        coding->error = judgement.reason;
        coding->perComponent.clear();
        return;
    }
    coding->error.clear();
    coding->valid = true;
}

// Sets up a compressor for 32-bit picture rows with the coding of `like`, or 4:4:4 YCbCr at `quality` when `like`
// is not valid.
void configure(jpeg_compress_struct *info, const Coding &like, int quality)
{
    info->input_components = 4;
    // Ink comes as the file stores it, four bytes a pixel.
    info->in_color_space = like.valid && like.ink ? JCS_CMYK : kPictureOrder;
    jpeg_set_defaults(info);
    if (!like.valid) {
        jpeg_set_colorspace(info, JCS_YCbCr);
        jpeg_set_quality(info, std::clamp(quality, 1, 100), TRUE);
        for (int ci = 0; ci < info->num_components; ++ci)
            info->comp_info[ci].h_samp_factor = info->comp_info[ci].v_samp_factor = 1;
        return;
    }
    J_COLOR_SPACE space = JCS_YCbCr;
    if (like.components == 1)
        space = JCS_GRAYSCALE;
    else if (like.rgb)
        space = JCS_RGB;
    else if (like.ink)
        space = like.ycck ? JCS_YCCK : JCS_CMYK;
    jpeg_set_colorspace(info, space);
    for (int ci = 0; ci < info->num_components; ++ci) {
        const Coding::Component &component = like.perComponent[size_t(ci)];
        info->comp_info[ci].h_samp_factor = component.h;
        info->comp_info[ci].v_samp_factor = component.v;
        info->comp_info[ci].quant_tbl_no = component.table;
        unsigned int values[DCTSIZE2];
        for (int k = 0; k < DCTSIZE2; ++k)
            values[k] = component.quant[size_t(k)];
        // At a scale of 100 the values go in as they are; not forced to baseline, so a table with entries over
        // 255 stays as fine as it was.
        jpeg_add_quant_table(info, component.table, values, 100, FALSE);
    }
}

// The JFIF APP0 as Qt's JPEG writer fills it: the picture's resolution in dots per inch.
void setDensity(jpeg_compress_struct *info, const QImage &picture)
{
    // RGB samples and ink are told by Adobe's marker and its transform. Three components under JFIF are taken
    // for YCbCr, so RGB goes without it; four are told by the marker alone, and ink keeps JFIF's resolution.
    const bool rgb = info->jpeg_color_space == JCS_RGB;
    const bool ink = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->write_JFIF_header = rgb ? FALSE : TRUE;
    info->write_Adobe_marker = rgb || ink ? TRUE : FALSE;
    info->JFIF_major_version = 1;
    info->JFIF_minor_version = 1;
    const int x = qRound(picture.dotsPerMeterX() * 0.0254);
    const int y = qRound(picture.dotsPerMeterY() * 0.0254);
    if (x > 0 && y > 0 && x <= 0xffff && y <= 0xffff) {
        info->density_unit = 1;
        info->X_density = UINT16(x);
        info->Y_density = UINT16(y);
    } else {
        // No usable resolution: JFIF wants a non-zero density, so only the square pixels are stated.
        info->density_unit = 0;
        info->X_density = info->Y_density = 1;
    }
}

QImage rowsOf(const QImage &picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return picture;
    default:
        return picture.convertToFormat(QImage::Format_RGB32);
    }
}

} // namespace detail

namespace {

struct EncodeState {
    QImage picture;
    Coding like;
    int quality = 75;
    QByteArray bytes;
    QString error;
    jpeg_errors::Manager errors;
    jpeg_compress_struct info;
    ByteArrayDestination destination;
};

// The libjpeg part: no object that needs destroying is made here, as libjpeg may jump back out of any call.
bool runEncode(EncodeState *state)
{
    std::memset(&state->info, 0, sizeof state->info);
    state->info.err = jpeg_errors::setUp(&state->errors);
    if (setjmp(state->errors.jump)) {
        state->error = QString::fromLatin1(state->errors.message);
        jpeg_destroy_compress(&state->info);
        return false;
    }
    jpeg_compress_struct *info = &state->info;
    jpeg_create_compress(info);
    const QImage &picture = state->picture;
    // About a bit per pixel: few photos need more, and a larger one grows in big steps.
    setDestination(info, &state->destination, &state->bytes,
                   int(std::min<qint64>(qint64(picture.width()) * picture.height() / 8, kLargestOutputStep)));
    configure(info, state->like, state->quality);
    setDensity(info, picture);
    if (state->like.valid && state->like.progressive)
        jpeg_simple_progression(info);
    info->optimize_coding = TRUE;
    info->image_width = JDIMENSION(picture.width());
    info->image_height = JDIMENSION(picture.height());
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = pictureRow(picture, int(info->next_scanline), 0);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    jpeg_destroy_compress(info);
    return true;
}

} // namespace

QSize Coding::mcuSize() const
{
    return QSize(8 * maxH, 8 * maxV);
}

Coding readCoding(const QByteArray &jpeg)
{
    Coding coding;
    jpeg_errors::Manager errors;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_errors::setUp(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        Coding failed;
        failed.error = QString::fromLatin1(errors.message);
        return failed;
    }
    jpeg_create_decompress(&info);
    setSource(&info, jpeg);
    jpeg_read_header(&info, TRUE);
    describe(info, jpeg, &coding);
    jpeg_destroy_decompress(&info);
    return coding;
}

QByteArray embeddedProfile(const QByteArray &jpeg)
{
    jpeg_errors::Manager errors;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_errors::setUp(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QByteArray();
    }
    jpeg_create_decompress(&info);
    setSource(&info, jpeg);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    JOCTET *data = nullptr;
    unsigned int length = 0;
    QByteArray profile;
    if (jpeg_read_icc_profile(&info, &data, &length) && data) {
        profile = QByteArray(reinterpret_cast<const char *>(data), int(length));
        std::free(data);
    }
    jpeg_destroy_decompress(&info);
    return profile;
}

bool encode(const QImage &picture, const Coding &like, int quality, QByteArray *out, QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (picture.isNull() || picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION)
        return fail(QStringLiteral("A JPEG cannot hold a picture of %1 x %2 pixels").arg(picture.width()).arg(picture.height()));
    if (like.valid && int(like.perComponent.size()) != like.components)
        return fail(QStringLiteral("The coding to copy does not describe its components"));
    auto state = std::make_unique<EncodeState>();
    state->picture = rowsOf(picture);
    if (state->picture.isNull())
        return fail(QStringLiteral("Cannot convert the picture for encoding"));
    // A whole picture is coded from RGB: an original of ink lends it nothing.
    state->like = like.ink ? Coding() : like;
    state->quality = quality;
    if (!runEncode(state.get()))
        return fail(state->error);
    if (out)
        *out = std::move(state->bytes);
    return true;
}

} // namespace jpeg_encode
