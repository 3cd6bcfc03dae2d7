/*
 * Decodes HEIC/HEIF files with libheif into 32-bit Qt images: a picture for display, its stored
 * pixels without display conversion, or its embedded thumbnail. Each loader opens the primary
 * image, works out the colour handling of the item it decodes, builds decoding options from that
 * and then converts the samples. A picture over the byte budget that consists of several tiles
 * takes another path: pool workers decode tiles through contexts of their own while the calling
 * thread draws them in order into a reduced preview. Those two sides meet in one shared job,
 * guarded by a mutex and a condition variable. Cancellation is checked between steps and also
 * handed to libheif, and a cancelled load returns an empty result, not an error.
 */
#include "media/heifdecode.h"

#include "media/containerboxes.h"
#include "media/decodegeometry.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <libheif/heif.h>
#include <libheif/heif_properties.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Upper bound in bytes for the interleaved samples of a full decode. At 4 bytes per pixel 16384 x
// 16384 just fits; at 8 bytes per pixel half as many pixels do.
constexpr qint64 kFullDecodeSampleLimit = qint64(1) << 30;
// A larger embedded profile is treated as if there were none. The bound also keeps the size well
// inside the int that QByteArray is given.
constexpr size_t kIccProfileLimit = 4 * 1024 * 1024;
constexpr int kMaxTileThreads = 8;
// Setting a cancel flag does not notify the job's condition variable, so the drawing thread wakes
// at this interval to look at the flag.
constexpr std::chrono::milliseconds kCancelPollInterval(20);

bool heifLibraryReady()
{
    // The static makes the first caller initialise libheif while concurrent callers wait. A
    // failure is remembered as well and not tried again.
    static const bool ready = [] {
        const heif_error error = heif_init(nullptr);
        return error.code == heif_error_Ok;
    }();
    return ready;
}

// Codes without a case of their own end as Unspecified. That includes heif_error_Ok, which gets
// here when a call reports success but yields no object.
int failureKindForCode(int code)
{
    switch (code) {
    case heif_error_Invalid_input:
        return LoadedImage::Damaged;
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
        return LoadedImage::Unsupported;
    case heif_error_Plugin_loading_error:
        return LoadedImage::DecoderUnavailable;
    default:
        return LoadedImage::Unspecified;
    }
}

// The message is copied into a QString here, so the result does not depend on the context that
// produced the error.
void setFailure(LoadedImage &result, const heif_error &error, const QString &fallback)
{
    result.image = QImage();
    result.error = heifErrorText(error.message, fallback);
    result.failureKind = failureKindForCode(error.code);
}

// Called by libheif during a decode; a nonzero return asks it to stop. A null flag means the
// decode cannot be cancelled. Relaxed order is enough because no other data is published through
// the flag.
int cancelDecoding(void *flag)
{
    return flag && static_cast<std::atomic_bool *>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// The deleters below hand libheif's C objects to smart pointers, so that each early return in the
// loaders releases them.
struct ContextDeleter {
    void operator()(heif_context *p) const { heif_context_free(p); }
};
struct HandleDeleter {
    void operator()(heif_image_handle *p) const { heif_image_handle_release(p); }
};
struct ImageDeleter {
    void operator()(heif_image *p) const { heif_image_release(p); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx *p) const
    {
        // A shared_ptr built from a null pointer and a deleter still calls the deleter, unlike
        // unique_ptr. A file without an NCLX profile leads to exactly that.
        if (p)
            heif_nclx_color_profile_free(p);
    }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options *p) const { heif_decoding_options_free(p); }
};
using ImagePtr = std::unique_ptr<heif_image, ImageDeleter>;

// libheif 1.20 and later let the caller name the NCLX profile of the decoded RGB image; keep the file's own
// so that the samples arrive in the colour space the display conversion expects. Older option structures
// have no such member, which the detection below tolerates.
template <typename T, typename = void>
struct HasOutputNclx : std::false_type {
};
// Chosen only when the member access compiles against the installed libheif headers; otherwise the
// substitution fails quietly and the false case above stands.
template <typename T>
struct HasOutputNclx<T, std::void_t<decltype(std::declval<T &>().output_image_nclx_profile)>> : std::true_type {
};
// This has to be a template: the branch not taken is then never instantiated, so it may name a
// member the headers lack. The options only borrow `nclx`, which must outlive them.
template <typename T>
void keepOutputNclx(T *options, heif_color_profile_nclx *nclx)
{
    if constexpr (HasOutputNclx<T>::value) {
        // The headers settle whether the member exists at compile time, but the library loaded at
        // run time may be older and allocate a shorter structure, hence the version test before
        // the write.
        if (options->version >= 8)
            options->output_image_nclx_profile = nclx;
    } else {
        Q_UNUSED(options)
        Q_UNUSED(nclx)
    }
}

// Gives an invalid QColorSpace when there is no ICC profile, when it is empty or too large, or
// when Qt cannot parse it.
QColorSpace embeddedIccSpace(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_rICC && type != heif_color_profile_type_prof)
        return QColorSpace();
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size < 1 || size > kIccProfileLimit)
        return QColorSpace();
    QByteArray profile(int(size), '\0');
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return QColorSpace();
    const QColorSpace space = QColorSpace::fromIccProfile(profile);
    return space.isValid() ? space : QColorSpace();
}

// libheif 1.19 aborts the process (a failed assertion) when a top-level box in front of "meta" runs past the
// end of the file. Such a file is damaged; find that out before libheif reads it.
bool boxesBeforeMetaFit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // libheif reports the open failure itself
    // The visitor turns false at "meta", since only the boxes in front of it matter here. Any
    // outcome other than Malformed counts as a fit and leaves the verdict to libheif.
    const BoxWalk walk = walkDeviceBoxes(&file, 0, file.size(), CancelFlag(),
                                         [](int, const DeviceBox &box) { return box.type != "meta"; });
    return walk != BoxWalk::Malformed;
}

double contentPeakNits(const heif_image_handle *handle)
{
    // A missing level, or one of 203 or less (zero included), falls back to 1000. Higher levels
    // are capped: 600 stays 600, 12000 becomes 10000.
    heif_content_light_level level{};
    if (heif_image_handle_get_content_light_level(handle, &level) && level.max_content_light_level > 203)
        return qMin(10000, int(level.max_content_light_level));
    return 1000.0;
}

using OptionsPtr = std::unique_ptr<heif_decoding_options, OptionsDeleter>;

// How the samples of one image item become display colours: its NCLX profile (BT.709 with the sRGB curve when
// it has none), its ICC profile, its content light level, and whether it is decoded at 16 bits.
struct HandleColor {
    // Null when the item has no NCLX profile. Shared, as is `color`, because tile workers can
    // still be using it after the loader has returned.
    std::shared_ptr<heif_color_profile_nclx> nclx;
    std::shared_ptr<const HeifDisplayColor> color;
    // Selects 16-bit RRGGBBAA samples (8 bytes per pixel) instead of 8-bit RGBA (4 bytes). The
    // options, the chroma and the conversion must all follow the same value.
    bool wide = false;
    bool supported = true; // HDR only with BT.709, BT.2020 or Display P3 primaries
};

HandleColor colorOfHandle(const heif_image_handle *handle)
{
    HandleColor result;
    heif_color_profile_nclx *rawNclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &rawNclx).code != heif_error_Ok)
        rawNclx = nullptr;
    // Ownership is taken at once; `rawNclx` stays usable below because `result` keeps the profile
    // alive.
    result.nclx = std::shared_ptr<heif_color_profile_nclx>(rawNclx, NclxDeleter());
    const int primaries = rawNclx ? int(rawNclx->color_primaries) : 1;
    const int transfer = rawNclx ? int(rawNclx->transfer_characteristics) : 13;
    result.color = std::make_shared<const HeifDisplayColor>(primaries, transfer, embeddedIccSpace(handle),
                                                            contentPeakNits(handle));
    if (result.color->isHdr()) {
        result.supported = primaries == 1 || primaries == 9 || primaries == 12;
        // HDR is decoded at 16 bits whatever the file's bit depth. Other images are wide only
        // above 8 bits, so a 10-bit SDR picture is wide and an 8-bit one is not.
        result.wide = true;
    } else {
        result.wide = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    }
    return result;
}

// The options keep raw pointers to the profile and to the cancel flag, so the caller must hold
// both for as long as it decodes with them. Null when libheif cannot allocate the structure.
OptionsPtr makeDecodingOptions(bool wide, heif_color_profile_nclx *nclx, const CancelFlag &cancel)
{
    OptionsPtr options(heif_decoding_options_alloc());
    if (!options)
        return options;
    options->convert_hdr_to_8bit = wide ? 0 : 1;
    keepOutputNclx(options.get(), nclx);
    // Each version test keeps the code from writing a field that the loaded library's structure
    // does not have yet.
    if (options->version >= 3)
        options->strict_decoding = 1;
    if (options->version >= 6) {
        options->cancel_decoding = cancelDecoding;
        // libheif passes this pointer back to cancelDecoding as its argument; with an empty flag
        // it is null and the decode runs to its end.
        options->progress_user_data = cancel.get();
    }
    return options;
}

// Members are destroyed in reverse order, so the handle is released before the context it came
// from. The encoded file name is kept for the tile workers, which open the file again.
struct PrimaryImage {
    QByteArray fileName;
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

// Reads the file and finds its primary image; false with the failure in `result` when that fails.
bool openPrimaryImage(const QString &path, PrimaryImage *primary, LoadedImage *result)
{
    primary->context.reset(heif_context_alloc());
    if (!primary->context) {
        result->error = QStringLiteral("Cannot create HEIC/HEIF decoder");
        return false;
    }
    // This has to come before the read below: once libheif meets such a box the process may
    // already be gone.
    if (!boxesBeforeMetaFit(path)) {
        result->error = heifErrorText("Invalid input: Unexpected end of file", QString());
        result->failureKind = LoadedImage::Damaged;
        return false;
    }
    primary->fileName = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    heif_error error = heif_context_read_from_file(primary->context.get(), primary->fileName.constData(), nullptr);
    if (error.code != heif_error_Ok) {
        setFailure(*result, error, QStringLiteral("Cannot open HEIC/HEIF image"));
        return false;
    }
    heif_image_handle *rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(primary->context.get(), &rawHandle);
    // The handle is owned before the error is looked at, so it is released whichever way the
    // function returns.
    primary->handle.reset(rawHandle);
    if (error.code != heif_error_Ok || !primary->handle) {
        setFailure(*result, error, QStringLiteral("HEIC/HEIF has no primary image"));
        return false;
    }
    return true;
}

// The rotations and mirrors of an image item, in the order the file lists them.
std::vector<heif_property_id> orientationProperties(const heif_context *context, heif_item_id id)
{
    // Called with a null list, libheif only returns how many properties there are; the second call
    // then fills a vector of that size.
    const int count = heif_item_get_transformation_properties(context, id, nullptr, 0);
    std::vector<heif_property_id> properties(size_t(qMax(0, count)));
    if (count > 0)
        heif_item_get_transformation_properties(context, id, properties.data(), count);
    // Other transformations, such as a crop, are dropped here because only turns and mirrors are
    // to be carried over to another image.
    properties.erase(std::remove_if(properties.begin(), properties.end(),
                                    [&](heif_property_id property) {
                                        const heif_item_property_type type = heif_item_get_property_type(context, id, property);
                                        return type != heif_item_property_type_transform_rotation
                                            && type != heif_item_property_type_transform_mirror;
                                    }),
                     properties.end());
    return properties;
}

// Turns and mirrors `image` as the item's properties say.
QImage oriented(QImage image, const heif_context *context, heif_item_id id, const std::vector<heif_property_id> &properties)
{
    // The order must be kept, since a turn followed by a mirror generally gives another picture
    // than the mirror followed by the turn.
    for (const heif_property_id property : properties) {
        if (heif_item_get_property_type(context, id, property) == heif_item_property_type_transform_rotation) {
            const int counterClockwise = heif_item_get_property_transform_rotation_ccw(context, id, property);
            // libheif counts degrees counter-clockwise while QTransform turns clockwise on an
            // image with y pointing down, hence the minus sign: 90 becomes rotate(-90). Zero and
            // negative error values leave the image as it is.
            if (counterClockwise > 0)
                image = image.transformed(QTransform().rotate(-counterClockwise));
        } else {
            const heif_transform_mirror_direction direction = heif_item_get_property_transform_mirror(context, id, property);
            if (direction != heif_transform_mirror_direction_invalid)
                image = image.mirrored(direction == heif_transform_mirror_direction_horizontal,
                                       direction == heif_transform_mirror_direction_vertical);
        }
    }
    return image;
}

// Passed from a worker to the drawing thread. A null image with `failed` unset is valid: the tile
// shrank to nothing in the preview and is skipped.
struct TileOutcome {
    QImage image; // converted and scaled to its place in the preview
    QPoint position;
    bool failed = false;
    QString error;
    int failureKind = LoadedImage::Unspecified;
};

// Everything the tile decoders share. Tiles are decoded by a few workers on the shared tile pool, each with
// its own libheif context (contexts are not shared between threads), and drawn in row-major order on the
// calling thread; at most `window` tiles wait decoded, so memory stays near a few tiles plus the preview. The
// workers own a share of the job and of what they read through it, so that a decode that ends early (cancelled,
// or a tile failed) returns at once: a worker finishes the tile in hand, finds `stop` and leaves.
struct TileJob {
    // The fields from here to `cancel`, as well as `total` and `window`, are set before the first
    // worker starts and not changed afterwards, so they are read without the lock.
    QByteArray fileName;
    heif_image_tiling tiling{};
    QSize imageSize;
    QSize target;
    // Offset of the first tile column from the picture's left edge in full-size pixels; negative
    // when that column is partly cut off. shiftY is the same for rows.
    qint64 shiftX = 0;
    qint64 shiftY = 0;
    heif_chroma chroma = heif_chroma_interleaved_RGBA;
    bool hasAlpha = false;
    bool wide = false;
    std::shared_ptr<const HeifDisplayColor> color;
    std::shared_ptr<heif_color_profile_nclx> nclx;
    CancelFlag cancel;

    // Guards `next`, `drawn`, `stop` and `ready`.
    std::mutex mutex;
    // Signalled when a tile is ready, when one has been drawn and when the job stops. Workers and
    // the drawing thread wait on it for different conditions, so it takes notify_all.
    std::condition_variable changed;
    int total = 0;
    // Index of the next tile to hand out, in row-major order; `drawn` is the number of tiles
    // already dealt with by the drawing thread.
    int next = 0;
    int drawn = 0;
    int window = 1;
    bool stop = false;
    std::map<int, TileOutcome> ready;
};

TileOutcome decodeTile(TileJob &job, heif_image_handle *handle, const heif_decoding_options *options, int index)
{
    TileOutcome outcome;
    // Turns the row-major index into a grid place: with 8 columns, index 19 is column 3 of row 2.
    const uint32_t column = uint32_t(index) % job.tiling.num_columns;
    const uint32_t row = uint32_t(index) / job.tiling.num_columns;
    heif_image *rawTile = nullptr;
    const heif_error error = heif_image_handle_decode_image_tile(handle, &rawTile, heif_colorspace_RGB, job.chroma, options,
                                                                 column, row);
    ImagePtr tile(rawTile);
    if (error.code != heif_error_Ok || !tile) {
        outcome.failed = true;
        outcome.error = heifErrorText(error.message, QStringLiteral("HEIC/HEIF tile decoding failed"));
        outcome.failureKind = failureKindForCode(error.code);
        return outcome;
    }
    const QImage converted = heifImageToQImage(tile.get(), job.hasAlpha, job.wide, *job.color, job.cancel);
    // Frees libheif's samples before scaling, so that a worker does not hold the tile in both
    // forms while it makes a third.
    tile.reset();
    if (converted.isNull()) {
        outcome.failed = true;
        outcome.error = QStringLiteral("Cannot convert HEIC/HEIF tile colors");
        return outcome;
    }
    const double sx = double(job.target.width()) / job.imageSize.width();
    const double sy = double(job.target.height()) / job.imageSize.height();
    // Position in the full-size picture, computed in 64 bits so that large grids do not overflow.
    const qint64 x = qint64(column) * job.tiling.tile_width + job.shiftX;
    const qint64 y = qint64(row) * job.tiling.tile_height + job.shiftY;
    // Both edges are rounded from full-size coordinates instead of rounding a width, so neighbours
    // meet without gap or overlap. With a scale of 0.3 and 512-pixel tiles, the first spans 0 to
    // 154 and the second 154 to 307, one pixel narrower.
    const int left = decode_geometry::roundHalfAway(sx * x);
    const int top = decode_geometry::roundHalfAway(sy * y);
    const int right = decode_geometry::roundHalfAway(sx * (x + converted.width()));
    const int bottom = decode_geometry::roundHalfAway(sy * (y + converted.height()));
    outcome.position = QPoint(left, top);
    if (right > left && bottom > top)
        outcome.image = converted.scaled(right - left, bottom - top, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return outcome;
}

// Takes tiles until none are left or the job stops. The file is opened once per worker and the
// handle reused for all the tiles that worker takes.
void decodeTiles(TileJob &job)
{
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    // Starts as an allocation error, which is what gets reported if no context could be created.
    heif_error opened{heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr};
    heif_image_handle *rawHandle = nullptr;
    if (context) {
        opened = heif_context_read_from_file(context.get(), job.fileName.constData(), nullptr);
        if (opened.code == heif_error_Ok)
            opened = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    }
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    const OptionsPtr options = makeDecodingOptions(job.wide, job.nclx.get(), job.cancel);

    for (;;) {
        int index = 0;
        {
            std::unique_lock<std::mutex> lock(job.mutex);
            // Wakes for a stop, for the end of the tiles, or when the window has room. With a
            // window of 16 and 3 tiles drawn, indexes up to 18 may be taken; without this bound
            // fast workers would pile up decoded tiles.
            job.changed.wait(lock, [&job] { return job.stop || job.next >= job.total || job.next < job.drawn + job.window; });
            if (job.stop || job.next >= job.total)
                return;
            // Taken under the lock, so no two workers get the same index.
            index = job.next++;
        }
        TileOutcome outcome;
        // An index once taken must always get an outcome, even when nothing was decoded, because
        // the drawing thread waits for precisely that index.
        if (isCancelled(job.cancel)) {
            outcome.failed = true;
        } else if (opened.code != heif_error_Ok || !handle || !options) {
            outcome.failed = true;
            outcome.error = heifErrorText(opened.message, QStringLiteral("HEIC/HEIF tile decoding failed"));
            outcome.failureKind = failureKindForCode(opened.code);
        } else {
            outcome = decodeTile(job, handle.get(), options.get(), index);
        }
        {
            std::lock_guard<std::mutex> lock(job.mutex);
            job.ready.emplace(index, std::move(outcome));
        }
        job.changed.notify_all();
    }
}

void tileWorker(TileJob &job)
{
    {
        // A worker that got a thread only after the decode ended has nothing to do.
        std::lock_guard<std::mutex> lock(job.mutex);
        // Leaving here spares a late worker from opening and parsing the file for nothing.
        if (job.stop)
            return;
    }
    decodeTiles(job);
}

} // namespace

QThreadPool *heifTilePool()
{
    // Destroyed at exit, after the application has waited for its own pools and so for every decode: the
    // destructor then waits for workers still finishing the tile in hand, before libheif goes away.
    static QThreadPool pool;
    // Exists only for the effect of its initialiser: the pool is configured once, even when
    // several decodes ask for it at the same moment. The thread count follows the processor but
    // stays within 1 and 8.
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("heifTilePool"));
        pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), kMaxTileThreads));
        return true;
    }();
    Q_UNUSED(configured)
    return &pool;
}

// A null, empty or blank message gives `fallback` unchanged, without the prefix that libheif's own
// messages get.
QString heifErrorText(const char *message, const QString &fallback)
{
    if (!message || !*message)
        return fallback;
    const QString text = QString::fromUtf8(message).trimmed();
    if (text.isEmpty())
        return fallback;
    return QStringLiteral("HEIC/HEIF: %1").arg(text);
}

namespace {

// An 8-bit interleaved RGBA image of libheif as a 32-bit QImage of its samples, unconverted: RGB32, or ARGB32
// (premultiplied when libheif's samples are). Null on bad input.
QImage rgb32Samples(const heif_image *image, bool hasAlpha)
{
    const bool premultiplied = hasAlpha && heif_image_is_premultiplied_alpha(const_cast<heif_image *>(image));
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    // A row needs 4 bytes per pixel, so a width of 100 needs a stride of at least 400. Less would
    // make the view below read past the rows; the 64-bit product cannot overflow.
    if (!plane || width < 1 || height < 1 || qint64(stride) < qint64(width) * 4)
        return QImage();
    // Qt's own conversion (vectorised) copies the rows out of libheif's buffer into the 32-bit layout the display
    // conversion works in.
    const QImage view(plane, width, height, stride,
                      !hasAlpha ? QImage::Format_RGBX8888
                                : (premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888));
    // `view` only borrows libheif's plane. The change of format forces a copy, so the result stays
    // valid after the heif_image is released.
    return view.convertToFormat(!hasAlpha ? QImage::Format_RGB32
                                          : (premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32));
}

} // namespace

// `wide` must match the chroma the image was decoded with: it decides whether the plane is read as
// 16-bit or as 8-bit samples.
QImage heifImageToQImage(const heif_image *image, bool hasAlpha, bool wide, const HeifDisplayColor &color,
                         const CancelFlag &cancel)
{
    if (!image)
        return QImage();
    if (wide) {
        const bool premultiplied = hasAlpha && heif_image_is_premultiplied_alpha(const_cast<heif_image *>(image));
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        const QSize size(heif_image_get_width(image, heif_channel_interleaved),
                         heif_image_get_height(image, heif_channel_interleaved));
        // The number of bits in use, such as 10 for 10-bit samples stored in 16-bit words; the
        // conversion needs it to know the sample range.
        const int bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
        return color.isHdr() ? color.hdrRgba16(plane, stride, size, bits, hasAlpha, premultiplied, cancel)
                             : color.sdrRgba16(plane, stride, size, bits, hasAlpha, premultiplied, cancel);
    }
    QImage rgba = rgb32Samples(image, hasAlpha);
    if (rgba.isNull())
        return QImage();
    return color.sdrImage(std::move(rgba), cancel);
}

// A picture within `byteBudget` comes back at full size. A larger one is reduced to fit both
// `maxDimension` and the budget, tile by tile if the file has a usable grid, otherwise by a full
// decode followed by scaling.
LoadedImage loadHeifImage(const QString &path, int maxDimension, qint64 byteBudget, const CancelFlag &cancel)
{
    LoadedImage result;
    if (isCancelled(cancel))
        return result;
    if (!heifLibraryReady()) {
        result.error = QStringLiteral("HEIC/HEIF decoder is not available");
        result.failureKind = LoadedImage::DecoderUnavailable;
        return result;
    }

    PrimaryImage primary;
    if (!openPrimaryImage(path, &primary, &result))
        return result;
    const QByteArray &fileName = primary.fileName;
    const std::unique_ptr<heif_image_handle, HandleDeleter> &handle = primary.handle;
    heif_error error{};

    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    // Set before the checks that follow, so that later failures still report the picture's size.
    result.sourceSize = QSize(width, height);
    if (width < 1 || height < 1) {
        result.error = QStringLiteral("HEIC/HEIF has invalid dimensions");
        return result;
    }

    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle.get());
    const HandleColor handleColor = colorOfHandle(handle.get());
    if (!handleColor.supported) {
        result.error = QStringLiteral("Unsupported HEIC HDR color primaries");
        return result;
    }
    const std::shared_ptr<heif_color_profile_nclx> &nclx = handleColor.nclx;
    const std::shared_ptr<const HeifDisplayColor> &sharedColor = handleColor.color;
    const HeifDisplayColor &color = *sharedColor;
    const bool wide = handleColor.wide;
    const heif_chroma chroma = wide ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA;

    const OptionsPtr options = makeDecodingOptions(wide, nclx.get(), cancel);
    if (!options) {
        result.error = QStringLiteral("Cannot allocate HEIC decoding options");
        return result;
    }

    // Counted at 4 bytes per pixel even for wide images, because the returned image is 32-bit:
    // 4000 x 3000 makes 48,000,000 bytes.
    const qint64 bytes = qint64(width) * height * 4;
    bool useTiles = false;
    QSize target(width, height);
    heif_image_tiling tiling{};
    if (bytes > byteBudget) {
        const int limit = qMin(decode_geometry::clampDimension(maxDimension), decode_geometry::budgetSide(byteBudget));
        target = decode_geometry::fitSquare(QSize(width, height), limit);
        // The argument 1 asks for the grid as it lies after the file's transformations, matching
        // the width and height used here. A single tile would save nothing over a full decode, so
        // at least two are required.
        if (heif_image_handle_get_image_tiling(handle.get(), 1, &tiling).code == heif_error_Ok
            && qint64(tiling.num_columns) * tiling.num_rows >= 2 && tiling.tile_width > 0 && tiling.tile_height > 0)
            useTiles = true;
    }

    if (!useTiles) {
        // Reached with a large picture only if it has no usable grid or the budget allows it.
        // 12000 x 12000 takes 576,000,000 bytes at 8 bits and passes, but 1,152,000,000 when wide
        // and is refused.
        if ((wide ? 8 : 4) * qint64(width) * height > kFullDecodeSampleLimit) {
            result.error = QStringLiteral("This HEIC/HEIF image is too large for a full decode");
            return result;
        }
        heif_image *rawImage = nullptr;
        error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
        ImagePtr decoded(rawImage);
        // Tested before the error code, because a cancelled decode also ends with an error and
        // should not be reported as a failure.
        if (isCancelled(cancel))
            return LoadedImage();
        if (error.code != heif_error_Ok || !decoded) {
            setFailure(result, error, QStringLiteral("HEIC/HEIF decoding failed"));
            return result;
        }
        heif_error warning{};
        if (heif_image_get_decoding_warnings(decoded.get(), 0, &warning, 1) > 0) {
            // The image is kept and shown as far as it was decoded, so here `error` is set
            // together with a valid image.
            result.partial = true;
            result.error = heifErrorText(warning.message, QStringLiteral("HEIC/HEIF image is incomplete"));
        }
        QImage full = heifImageToQImage(decoded.get(), hasAlpha, wide, color, cancel);
        // Releases libheif's copy before the format change and the scaling allocate further
        // images.
        decoded.reset();
        if (full.isNull()) {
            if (isCancelled(cancel))
                return LoadedImage();
            result.error = QStringLiteral("Cannot allocate HEIC/HEIF display image");
            return result;
        }
        full = full.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (bytes > byteBudget) {
            result.image = full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            result.downscaled = true;
        } else {
            // The full image is kept, and a picture longer than `maxDimension` also gets a reduced
            // copy: 4000 x 3000 with a limit of 2000 adds one of 2000 x 1500. A limit below 1 adds
            // none.
            result.image = full;
            if (maxDimension >= 1 && qMax(width, height) > maxDimension)
                result.scalingSource = full.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (isCancelled(cancel))
            return LoadedImage();
        return result;
    }

    // Tile path: the tiles are decoded, converted and scaled on a few threads and drawn into the preview in
    // row-major order, so the whole image is never held.
    QImage display(target, QImage::Format_ARGB32_Premultiplied);
    if (display.isNull()) {
        result.error = QStringLiteral("Cannot allocate HEIC/HEIF display image");
        return result;
    }
    // A new QImage holds undefined memory, and places that no tile covers would show it.
    display.fill(Qt::transparent);

    // Each worker's closure holds a share, so the job outlives this function when it returns
    // early. For the same reason the job gets copies of values and no references to locals.
    const auto sharedJob = std::make_shared<TileJob>();
    TileJob &job = *sharedJob;
    job.fileName = fileName;
    job.tiling = tiling;
    job.imageSize = QSize(width, height);
    job.target = target;
    // With a width of 4032 and 8 columns of 512 pixels the grid is 4096 wide, so the shift is -64:
    // the first column starts outside the picture and the painter clips it. Without an offset the
    // excess lies at the right edge.
    job.shiftX = tiling.left_offset ? qint64(width) - qint64(tiling.tile_width) * tiling.num_columns : 0;
    job.shiftY = tiling.top_offset ? qint64(height) - qint64(tiling.tile_height) * tiling.num_rows : 0;
    job.chroma = chroma;
    job.hasAlpha = hasAlpha;
    job.wide = wide;
    job.color = sharedColor;
    job.nclx = nclx;
    job.cancel = cancel;
    // Tile indexes are ints, so the product is formed in 64 bits and capped.
    job.total = int(qMin<qint64>(qint64(tiling.num_columns) * tiling.num_rows, 0x7fffffff));
    QThreadPool *pool = heifTilePool();
    const int workers = qMin(pool->maxThreadCount(), job.total);
    // Two tiles per worker let each have one in hand and one waiting to be drawn.
    job.window = 2 * workers;
    for (int i = 0; i < workers; ++i)
        pool->start(QRunnable::create([sharedJob] { tileWorker(*sharedJob); }));

    QPainter painter(&display);
    TileOutcome failure;
    for (int index = 0; index < job.total && !failure.failed; ++index) {
        TileOutcome outcome;
        {
            // The workers may still wait for a free thread of the pool; a cancelled decode does not wait for them.
            std::unique_lock<std::mutex> lock(job.mutex);
            // Waits for this very index, even if later tiles are ready already; that is what keeps
            // the drawing in row-major order.
            while (job.ready.count(index) == 0 && !isCancelled(cancel))
                job.changed.wait_for(lock, kCancelPollInterval);
            auto found = job.ready.find(index);
            if (found != job.ready.end()) {
                outcome = std::move(found->second);
                // Taking the outcome out of the map releases its image once it has been drawn.
                job.ready.erase(found);
            }
        }
        // After a cancelled wait the outcome may be an empty default whose `failed` is unset, so
        // the flag is tested too and the failure marked by hand.
        if (outcome.failed || isCancelled(cancel)) {
            failure = std::move(outcome);
            failure.failed = true;
            break;
        }
        if (!outcome.image.isNull())
            painter.drawImage(outcome.position, outcome.image);
        {
            // Moving `drawn` on opens the window by one tile. It is done under the lock so that a
            // worker about to wait cannot miss the change.
            std::lock_guard<std::mutex> lock(job.mutex);
            job.drawn = index + 1;
        }
        job.changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        // Set after success as well as failure, so that workers still queued in the pool leave
        // without opening the file.
        job.stop = true;
    }
    job.changed.notify_all();
    if (failure.failed) {
        painter.end();
        // A worker that saw the cancellation leaves an outcome without text, so this is sorted out
        // before the error is copied.
        if (isCancelled(cancel))
            return LoadedImage();
        result.image = QImage();
        result.error = failure.error;
        result.failureKind = failure.failureKind;
        return result;
    }
    painter.end();
    result.downscaled = true;
    // The preview was premultiplied for painting; callers get the same two formats as from the
    // full decode. The tiles were converted before they were drawn, so only the colour space tag
    // is added.
    result.image = display.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    result.image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return result;
}

// Returns the 8-bit samples without converting them for display; an ICC profile is attached, not
// applied. Null for HDR pictures, those over the full decode limit, any failure and cancellation;
// the reason is not passed on.
QImage loadHeifStoredPixels(const QString &path, const CancelFlag &cancel)
{
    LoadedImage failure;
    PrimaryImage primary;
    if (isCancelled(cancel) || !heifLibraryReady() || !openPrimaryImage(path, &primary, &failure))
        return QImage();
    const HandleColor handleColor = colorOfHandle(primary.handle.get());
    const int width = heif_image_handle_get_width(primary.handle.get());
    const int height = heif_image_handle_get_height(primary.handle.get());
    if (handleColor.color->isHdr() || width < 1 || height < 1 || 4 * qint64(width) * height > kFullDecodeSampleLimit)
        return QImage();
    const OptionsPtr options = makeDecodingOptions(false, handleColor.nclx.get(), cancel);
    if (!options)
        return QImage();
    heif_image *rawImage = nullptr;
    const heif_error error =
        heif_decode_image(primary.handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    const ImagePtr decoded(rawImage);
    if (isCancelled(cancel) || error.code != heif_error_Ok || !decoded)
        return QImage();
    const bool hasAlpha = heif_image_handle_has_alpha_channel(primary.handle.get());
    QImage image = rgb32Samples(decoded.get(), hasAlpha);
    if (image.isNull())
        return QImage();
    // rgb32Samples may give premultiplied pixels; this brings both cases to plain ARGB32.
    if (hasAlpha)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    if (handleColor.color->iccSpace.isValid())
        image.setColorSpace(handleColor.color->iccSpace);
    return image;
}

// Returns an empty result without error text whenever the embedded thumbnail is missing, cannot be
// decoded or does not suit, so the caller cannot tell these apart. The shape may differ by 3
// percent: for a 4000 x 3000 primary, 320 x 240 passes and 320 x 214 does not.
LoadedImage loadHeifThumbnail(const QString &path, const CancelFlag &cancel)
{
    LoadedImage result;
    if (isCancelled(cancel) || !heifLibraryReady())
        return result;
    PrimaryImage primary;
    if (!openPrimaryImage(path, &primary, &result))
        return LoadedImage();
    const QSize shown(heif_image_handle_get_width(primary.handle.get()), heif_image_handle_get_height(primary.handle.get()));
    if (shown.isEmpty() || heif_image_handle_get_number_of_thumbnails(primary.handle.get()) < 1)
        return LoadedImage();

    heif_item_id thumbnailId = 0;
    // Only the first thumbnail listed is considered, even if the file has more.
    heif_image_handle_get_list_of_thumbnail_IDs(primary.handle.get(), &thumbnailId, 1);
    heif_image_handle *rawThumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary.handle.get(), thumbnailId, &rawThumbnail).code != heif_error_Ok || !rawThumbnail)
        return LoadedImage();
    const std::unique_ptr<heif_image_handle, HandleDeleter> thumbnail(rawThumbnail);
    // Longer side of the thumbnail. The primary's longer side must be at least three times that: a
    // 320-pixel thumbnail serves a primary of 960 pixels or more.
    const int side = qMax(heif_image_handle_get_width(thumbnail.get()), heif_image_handle_get_height(thumbnail.get()));
    // A primary image not much larger than its thumbnail decodes about as fast itself.
    if (side < 1 || qMax(shown.width(), shown.height()) < 3 * side)
        return LoadedImage();

    // Colour, depth and alpha are read from the thumbnail's own handle, since it is a separate
    // image item and may be coded differently from the primary.
    const HandleColor handleColor = colorOfHandle(thumbnail.get());
    if (!handleColor.supported)
        return LoadedImage();
    const OptionsPtr options = makeDecodingOptions(handleColor.wide, handleColor.nclx.get(), cancel);
    if (!options)
        return LoadedImage();
    const bool hasAlpha = heif_image_handle_has_alpha_channel(thumbnail.get());
    heif_image *rawImage = nullptr;
    const heif_error error = heif_decode_image(thumbnail.get(), &rawImage, heif_colorspace_RGB,
                                               handleColor.wide ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA,
                                               options.get());
    ImagePtr decoded(rawImage);
    if (isCancelled(cancel) || error.code != heif_error_Ok || !decoded)
        return LoadedImage();
    QImage image = heifImageToQImage(decoded.get(), hasAlpha, handleColor.wide, *handleColor.color, cancel);
    decoded.reset();
    if (image.isNull())
        return LoadedImage();
    // A thumbnail is a reduced copy of the primary's picture. An encoder that writes no rotation or mirror for
    // it leaves it as coded, while the primary's own properties turn the primary: the thumbnail then takes
    // the primary's. Its own crop (the coding's padding) libheif has applied already.
    const heif_context *context = primary.context.get();
    // A thumbnail with a rotation or mirror of its own was already turned by libheif in the
    // decode; applying the primary's as well would turn it twice.
    if (orientationProperties(context, thumbnailId).empty()) {
        const heif_item_id primaryId = heif_image_handle_get_item_id(primary.handle.get());
        image = oriented(std::move(image), context, primaryId, orientationProperties(context, primaryId));
    }
    // A thumbnail of another shape is no view of this picture (an encoder that cut or turned it otherwise).
    if (image.isNull()
        || qAbs(double(image.width()) / image.height() - double(shown.width()) / shown.height())
            > 0.03 * double(shown.width()) / shown.height())
        return LoadedImage();
    result.image = viewerSrgbImage(std::move(image));
    // The size of the primary as displayed, not of the thumbnail, so the caller learns the true
    // size of the picture.
    result.sourceSize = shown;
    result.downscaled = true;
    return isCancelled(cancel) ? LoadedImage() : result;
}
