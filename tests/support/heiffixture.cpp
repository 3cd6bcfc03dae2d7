/*
 * Makes HEIC and AVIF files in two ways: by running heif-enc, or by encoding samples in-process
 * with libheif. encodeGrid writes its tiles as PNG files and passes the first to encodeFile, which
 * runs the tool through runHeifEnc. encodeRgb works alone: it fills an interleaved image, attaches
 * colour data, encodes it and writes the file last. Every function reports failure as false, and
 * texts from the tool or libheif go to the caller's error string.
 */
#include "heiffixture.h"

#include "fixtureprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <libheif/heif.h>

#include <memory>

namespace heif_fixture {

namespace {

const char kHeifEnc[] = "/usr/bin/heif-enc";

// Turns a libheif result into a condition for an early return: true means an error, with the stage
// put before the message, as in "encode: ...". The text is left alone on success and may be null.
bool failed(const heif_error &error, const char *stage, QString *text)
{
    if (error.code == heif_error_Ok)
        return false;
    if (text)
        *text = QStringLiteral("%1: %2").arg(QLatin1String(stage), QString::fromUtf8(error.message));
    return true;
}

} // namespace

bool haveHeifEnc()
{
    return QFileInfo(QString::fromLatin1(kHeifEnc)).isExecutable();
}

bool runHeifEnc(const QStringList &arguments, QString *error)
{
    fixture_program::Options options;
    options.mergeOutput = true;
    QString said;
    const bool ok = fixture_program::run(QString::fromLatin1(kHeifEnc), arguments, &said, nullptr, options);
    // The text begins with the command line and ends with the tool's output, so keeping the last
    // 2000 characters favours the tool's final messages.
    if (!ok && error)
        *error = said.right(2000);
    return ok;
}

bool encodeFile(const QString &input, const QString &output, const QStringList &options, QString *error)
{
    // An old file of that name has to go first, or the existence check below could pass on a
    // leftover from an earlier run.
    QFile::remove(output);
    return runHeifEnc(QStringList(options) << input << QStringLiteral("-o") << output, error)
        && QFileInfo::exists(output);
}

bool encodeGrid(const QString &workFolder, const QSize &imageSize, const QSize &tileSize,
                const std::function<QColor(int, int)> &tileColor, const QString &output, const QStringList &options,
                QString *error)
{
    QDir folder(workFolder);
    // The whole folder is deleted here and again after encoding, so workFolder must be one that
    // holds nothing else.
    folder.removeRecursively();
    if (!QDir().mkpath(workFolder)) {
        if (error)
            *error = QStringLiteral("cannot create ") + workFolder;
        return false;
    }
    // Rounds up, so a partly covered edge still gets a tile: a width of 100 with tiles of 64 gives
    // (100 + 63) / 64 = 2 columns. Both tile dimensions must be above zero.
    const int columns = (imageSize.width() + tileSize.width() - 1) / tileSize.width();
    const int rows = (imageSize.height() + tileSize.height() - 1) / tileSize.height();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            QImage tile(tileSize, QImage::Format_RGB32);
            tile.fill(tileColor(row, column));
            // Row 1, column 2 becomes tile-01-02.png. heif-enc is given only tile-00-00.png and
            // finds the others by the numbers in their names, so the pattern must stay regular.
            const QString name = QStringLiteral("tile-%1-%2.png").arg(row, 2, 10, QLatin1Char('0')).arg(column, 2, 10, QLatin1Char('0'));
            if (!tile.save(folder.filePath(name))) {
                if (error)
                    *error = QStringLiteral("cannot write tile ") + name;
                return false;
            }
        }
    }
    QStringList arguments = options;
    arguments << QStringLiteral("-T") << QStringLiteral("--tiled-image-width") << QString::number(imageSize.width())
              << QStringLiteral("--tiled-image-height") << QString::number(imageSize.height());
    const bool ok = encodeFile(folder.filePath(QStringLiteral("tile-00-00.png")), output, arguments, error);
    folder.removeRecursively();
    return ok;
}

bool encodeRgb(const QString &output, const RgbImage &picture, QString *error)
{
    // Comes before the encoder lookup, because libheif may have to load its encoders as plug-ins.
    heif_init(nullptr);
    // The context, encoder and image are held by smart pointers, so each early return below frees
    // what exists so far, in reverse order.
    std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    // Only the suffix .avif, in either case, selects AV1; every other name is encoded as HEVC.
    const bool avif = output.endsWith(QLatin1String(".avif"), Qt::CaseInsensitive);
    if (failed(heif_context_get_encoder_for_format(context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC,
                                                   &rawEncoder),
               "encoder", error))
        return false;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoder(rawEncoder, heif_encoder_release);

    heif_image *rawImage = nullptr;
    // Above 8 bits each sample takes two bytes, low byte first, and the chroma format has to match
    // the bytes written in the loop below.
    const bool wide = picture.bits > 8;
    const heif_chroma chroma = wide ? (picture.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (picture.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    if (failed(heif_image_create(picture.size.width(), picture.size.height(), heif_colorspace_RGB, chroma, &rawImage), "image",
               error))
        return false;
    std::unique_ptr<heif_image, void (*)(const heif_image *)> image(rawImage, heif_image_release);
    if (failed(heif_image_add_plane(image.get(), heif_channel_interleaved, picture.size.width(), picture.size.height(), picture.bits),
               "plane", error))
        return false;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const int channels = picture.alpha ? 4 : 3;
    for (int y = 0; y < picture.size.height(); ++y) {
        // Each row starts at a multiple of the stride, which may be larger than the bytes of its
        // pixels.
        uint8_t *p = plane + y * stride;
        for (int x = 0; x < picture.size.width(); ++x) {
            // Without a pixel function all samples are zero: black, and fully transparent when
            // there is alpha.
            const std::array<quint16, 4> v = picture.pixel ? picture.pixel(x, y) : std::array<quint16, 4>{0, 0, 0, 0};
            // A 10-bit sample of 1023 (0x03ff) is stored as 0xff, then 0x03. Alpha, the fourth
            // value, is skipped for three-channel pictures.
            for (int c = 0; c < channels; ++c) {
                *p++ = uint8_t(v[size_t(c)] & 0xff);
                if (wide)
                    *p++ = uint8_t(v[size_t(c)] >> 8);
            }
        }
    }

    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(picture.primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(picture.transfer));
    // Matrix code 0 stores the samples as RGB; a conversion to luma and chroma would round them
    // and break losslessness.
    heif_nclx_color_profile_set_matrix_coefficients(nclx, picture.lossless ? 0 : 9);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(image.get(), nclx);
    if (picture.maxContentLightLevel > 0) {
        // The second value is the picture's average level, set to half the maximum: 1000 gives
        // 1000 and 500.
        heif_content_light_level level{uint16_t(picture.maxContentLightLevel), uint16_t(picture.maxContentLightLevel / 2)};
        heif_image_set_content_light_level(image.get(), &level);
    }

    if (picture.lossless) {
        heif_encoder_set_lossless(encoder.get(), 1);
        // Subsampled chroma would discard colour detail even with a lossless encoder, so full
        // resolution is asked for.
        heif_encoder_set_parameter(encoder.get(), "chroma", "444");
    } else {
        heif_encoder_set_lossy_quality(encoder.get(), 90);
    }
    heif_encoding_options *options = heif_encoding_options_alloc();
    // The options only point at this profile, so it must outlive both encode calls and is freed
    // after them.
    options->output_nclx_profile = nclx;
    options->image_orientation = heif_orientation(picture.orientation);
    heif_image_handle *handle = nullptr;
    heif_error encoded = heif_context_encode_image(context.get(), image.get(), encoder.get(), options, &handle);
    // The thumbnail is tied to the primary image's handle, so it is tried only once that image is
    // encoded. Its error lands in the same variable, and the function returns only after options,
    // profile and handle are released.
    if (encoded.code == heif_error_Ok && picture.thumbnail > 0) {
        heif_image_handle *thumbnail = nullptr;
        encoded = heif_context_encode_thumbnail(context.get(), image.get(), handle, encoder.get(), options,
                                                picture.thumbnail, &thumbnail);
        if (thumbnail)
            heif_image_handle_release(thumbnail);
    }
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    if (handle)
        heif_image_handle_release(handle);
    if (failed(encoded, "encode", error))
        return false;
    // The file is written only after all encoding has succeeded, so a failed encode leaves the
    // output path untouched.
    return !failed(heif_context_write_to_file(context.get(), QFile::encodeName(output).constData()), "write", error);
}

} // namespace heif_fixture
