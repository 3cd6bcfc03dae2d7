// Opening a video file with FFmpeg, and turning decoded frames into images. Shared by the player's decode
// thread and the first-frame decoder.

#include "media/ffmpegplayer_p.h"
#include "media/ffmpegruntime.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <QtGlobal>

#include <atomic>
#include <cmath>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace ffmpeg_engine {

QString ffmpegErrorText(int code)
{
    char buffer[64] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

AVHWDeviceType platformHardwareDeviceType()
{
#if defined(Q_OS_MACOS)
    return AV_HWDEVICE_TYPE_VIDEOTOOLBOX;
#elif defined(Q_OS_LINUX)
    // VA-API is Linux's system video decoding interface; a machine without a render node simply finds no
    // device and decodes in software.
    return AV_HWDEVICE_TYPE_VAAPI;
#else
    return AV_HWDEVICE_TYPE_NONE;
#endif
}

namespace {

int interruptOnStop(void *opaque)
{
    return static_cast<Shared *>(opaque)->stopping() ? 1 : 0;
}

int interruptOnBudget(void *opaque)
{
    return static_cast<FirstFrameBudget *>(opaque)->spent() ? 1 : 0;
}

AVPixelFormat selectHardwareFormat(AVCodecContext *context, const AVPixelFormat *candidates)
{
    auto *decoder = static_cast<MediaDecoder *>(context->opaque);
    if (!candidates || *candidates == AV_PIX_FMT_NONE) {
        decoder->hardwareActive = false;
        return AV_PIX_FMT_NONE;
    }
    for (const AVPixelFormat *p = candidates; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == decoder->hardwarePixelFormat) {
            decoder->hardwareActive = true;
            return *p;
        }
    }
    decoder->hardwareActive = false;
    for (const AVPixelFormat *p = candidates; *p != AV_PIX_FMT_NONE; ++p) {
        const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(*p);
        if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *p;
    }
    return AV_PIX_FMT_NONE;
}

// Attaches the platform's hardware device to a video codec context when the codec supports one; any
// failure leaves the context in software.
void attachHardwareDevice(MediaDecoder &decoder, const AVCodec *codec)
{
    const AVHWDeviceType type = platformHardwareDeviceType();
    if (type == AV_HWDEVICE_TYPE_NONE)
        return;
    for (int i = 0;; ++i) {
        const AVCodecHWConfig *config = avcodec_get_hw_config(codec, i);
        if (!config)
            return;
        if (config->device_type != type || !(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            continue;
        AVBufferRef *device = nullptr;
        if (av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) < 0)
            return;
        decoder.hardwareDevice = device;
        decoder.hardwarePixelFormat = config->pix_fmt;
        // The decode thread keeps decoded frames beyond the decoder's own (the picture at a seek target that
        // falls into a still, and those waiting for or in their conversion), so a fixed pool of hardware
        // surfaces needs as many more.
        decoder.videoCodec->extra_hw_frames = 1 + kConversionDepth + 1;
        decoder.videoCodec->hw_device_ctx = av_buffer_ref(device);
        if (decoder.videoCodec->hw_device_ctx) {
            decoder.videoCodec->opaque = &decoder;
            decoder.videoCodec->get_format = selectHardwareFormat;
        }
        return;
    }
}

// Allocates a codec context for a stream and copies its parameters; 0 or an FFmpeg error.
int prepareCodec(AVCodecContext **context, const AVCodec **codecOut, const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return AVERROR_DECODER_NOT_FOUND;
    *context = avcodec_alloc_context3(codec);
    if (!*context)
        return AVERROR(ENOMEM);
    const int result = avcodec_parameters_to_context(*context, stream->codecpar);
    if (result < 0)
        return result;
    (*context)->thread_count = 0;
    (*context)->pkt_timebase = stream->time_base;
    *codecOut = codec;
    return 0;
}

// Below this many frames a second, or this many frames in all, a stream is a few stills rather than motion.
constexpr double kSparseFramesPerSecond = 2.0;
constexpr int64_t kSparseFrameCount = 32;

// Frame threading hands out a frame only once a packet per thread has followed it. A stream of stills (a
// cover picture, a slide show, two frames a minute apart) would keep its picture in the decoder while the
// sound plays on, so such streams decode each frame as it comes.
bool sparseVideo(const AVStream *stream)
{
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return true;
    if (stream->nb_frames > 0 && stream->nb_frames < kSparseFrameCount)
        return true;
    const AVRational average = stream->avg_frame_rate;
    return average.num > 0 && average.den > 0 && av_q2d(average) < kSparseFramesPerSecond;
}

int openVideoCodec(MediaDecoder &decoder, const AVStream *stream, bool tryHardware)
{
    const AVCodec *codec = nullptr;
    int result = prepareCodec(&decoder.videoCodec, &codec, stream);
    if (result < 0)
        return result;
    // One frame wanted (a thumbnail) or a stream of stills: slice threading hands each frame out as soon as
    // it is decoded, where frame threading would wait for more packets.
    if (decoder.hardwarePixelFormat == kSoftwareOnlyPixelFormat || sparseVideo(stream))
        decoder.videoCodec->thread_type = FF_THREAD_SLICE;
    if (tryHardware)
        attachHardwareDevice(decoder, codec);
    return avcodec_open2(decoder.videoCodec, codec, nullptr);
}

int openAudioCodec(MediaDecoder &decoder, const AVStream *stream)
{
    const AVCodec *codec = nullptr;
    const int result = prepareCodec(&decoder.audioCodec, &codec, stream);
    if (result < 0)
        return result;
    return avcodec_open2(decoder.audioCodec, codec, nullptr);
}

// The stream's display matrix (nine 32-bit values), or null.
const int32_t *displayMatrix(const AVStream *stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    const AVPacketSideData *data = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                           stream->codecpar->nb_coded_side_data,
                                                           AV_PKT_DATA_DISPLAYMATRIX);
    if (!data || data->size < 36)
        return nullptr;
    return reinterpret_cast<const int32_t *>(data->data);
#else
#if LIBAVFORMAT_VERSION_MAJOR >= 59
    size_t size = 0;
#else
    int size = 0;
#endif
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 36)
        return nullptr;
    return reinterpret_cast<const int32_t *>(data);
#endif
}

// The JPEG-range formats that swscale calls deprecated, as their plain equivalents; the range is passed
// separately so nothing is lost.
AVPixelFormat withoutJpegRange(AVPixelFormat format, bool *fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// Below this many target pixels a frame converts faster on one thread than the hand-over to more costs.
constexpr int kThreadedScalingPixels = 640 * 360;

// A bilinear scaler to BGRA for the key's conversion, with the key's colour matrix and range. Large frames
// are converted in slices on several threads: at full size the conversion is as much work as a good part
// of the decoding, and the decoder's own threads are idle while one thread converts.
SwsContext *createScaler(const ScalerKey &key)
{
    SwsContext *scaler = sws_alloc_context();
    if (!scaler)
        return nullptr;
    const bool threaded = qint64(key.targetWidth) * key.targetHeight >= kThreadedScalingPixels;
    av_opt_set_int(scaler, "srcw", key.sourceWidth, 0);
    av_opt_set_int(scaler, "srch", key.sourceHeight, 0);
    av_opt_set_int(scaler, "src_format", key.sourceFormat, 0);
    av_opt_set_int(scaler, "dstw", key.targetWidth, 0);
    av_opt_set_int(scaler, "dsth", key.targetHeight, 0);
    av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(scaler, "threads", threaded ? 0 : 1, 0); // 0: one slice per processor
    if (sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    const int *coefficients = sws_getCoefficients(key.colourSpace);
    sws_setColorspaceDetails(scaler, coefficients, key.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    return scaler;
}

void keepBuffer(void *, uint8_t *)
{
    // The image owns the memory; the frame only borrows it for one conversion.
}

// Scales the whole source into the image's memory.
bool scaleInto(MediaDecoder &decoder, const AVFrame *source, QImage &image)
{
    AVFrame *target = decoder.scaledFrame;
    av_frame_unref(target);
    uchar *bits = image.bits(); // no copy: the pool hands out images that nobody else holds
    target->buf[0] = av_buffer_create(bits, int(image.sizeInBytes()), keepBuffer, nullptr, 0);
    if (!target->buf[0])
        return false;
    target->format = AV_PIX_FMT_BGRA;
    target->width = image.width();
    target->height = image.height();
    target->data[0] = bits;
    target->linesize[0] = int(image.bytesPerLine());
    const int result = sws_scale_frame(decoder.scaler, target, source);
    av_frame_unref(target);
    return result >= 0;
}

// Converts through the scaler, made anew when the key differs from the one it was made for.
bool scaleWithScaler(MediaDecoder &decoder, const ScalerKey &key, const AVFrame *source, QImage &image)
{
    if (!decoder.scaler || !(key == decoder.scalerKey)) {
        sws_freeContext(decoder.scaler);
        decoder.scaler = createScaler(key);
        decoder.scalerKey = key;
        if (!decoder.scaler)
            return false;
    }
    if (!decoder.scaledFrame && !(decoder.scaledFrame = av_frame_alloc()))
        return false;
    return scaleInto(decoder, source, image);
}

} // namespace

void allocateDecoderBuffers(MediaDecoder &decoder)
{
    decoder.packet = av_packet_alloc();
    decoder.frame = av_frame_alloc();
    decoder.transferFrame = av_frame_alloc();
}

int openMediaDecoder(MediaDecoder &decoder, const QString &path, Shared *shared, FirstFrameBudget *budget)
{
    const bool softwareOnly = budget != nullptr;
    QString unavailable;
    if (!ffmpeg_runtime::load(&unavailable)) {
        qWarning("%s", qUtf8Printable(unavailable));
        return AVERROR(ENOSYS); // its text names the missing libraries
    }
    decoder.format = avformat_alloc_context();
    if (!decoder.format || !decoder.packet || !decoder.frame || !decoder.transferFrame)
        return AVERROR(ENOMEM);
    if (softwareOnly) {
        decoder.format->interrupt_callback.callback = interruptOnBudget;
        decoder.format->interrupt_callback.opaque = budget;
        decoder.format->probesize = 4194304;
        decoder.format->max_analyze_duration = qint64(qMin(budget->timeoutMs, 3000)) * 1000;
        decoder.hardwarePixelFormat = kSoftwareOnlyPixelFormat;
    } else {
        decoder.format->interrupt_callback.callback = interruptOnStop;
        decoder.format->interrupt_callback.opaque = shared;
    }

    const QByteArray fileName = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    int result = avformat_open_input(&decoder.format, fileName.constData(), nullptr, nullptr);
    if (result < 0)
        return result; // the context was freed and nulled by FFmpeg
    result = avformat_find_stream_info(decoder.format, nullptr);
    if (result < 0)
        return result;
    decoder.startTimeMs = decoder.format->start_time == AV_NOPTS_VALUE ? 0 : decoder.format->start_time / 1000;

    result = av_find_best_stream(decoder.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (result < 0)
        return result;
    decoder.videoStream = result;
    const AVStream *videoStream = decoder.format->streams[decoder.videoStream];

    const bool tryHardware = !softwareOnly && qEnvironmentVariableIntValue("ORVEX_DISABLE_HW_VIDEO") != 1;
    result = openVideoCodec(decoder, videoStream, tryHardware);
    if (result < 0 && decoder.hardwareDevice) {
        avcodec_free_context(&decoder.videoCodec);
        av_buffer_unref(&decoder.hardwareDevice);
        decoder.hardwarePixelFormat = -1;
        decoder.hardwareActive = false;
        result = openVideoCodec(decoder, videoStream, false);
    }
    if (result < 0)
        return result;

    const int audio = av_find_best_stream(decoder.format, AVMEDIA_TYPE_AUDIO, -1, decoder.videoStream, nullptr, 0);
    decoder.audioStream = audio >= 0 ? audio : -1;
    if (!softwareOnly && decoder.audioStream >= 0) {
        result = openAudioCodec(decoder, decoder.format->streams[decoder.audioStream]);
        if (result < 0) {
            qWarning("Audio decoder unavailable; continuing video preview: %s", qUtf8Printable(ffmpegErrorText(result)));
            avcodec_free_context(&decoder.audioCodec);
            decoder.audioStream = -1;
        }
    }

    if (const int32_t *matrix = displayMatrix(videoStream)) {
        const double rotation = -av_display_rotation_get(matrix);
        decoder.rotationDegrees = std::isfinite(rotation) ? rotation : 0.0;
    }
    return 0;
}

void closeMediaDecoder(MediaDecoder &decoder)
{
    sws_freeContext(decoder.scaler);
    decoder.scaler = nullptr;
    av_frame_free(&decoder.scaledFrame);
    swr_free(&decoder.resampler);
    avcodec_free_context(&decoder.videoCodec);
    avcodec_free_context(&decoder.audioCodec);
    av_buffer_unref(&decoder.hardwareDevice);
    av_frame_free(&decoder.frame);
    av_frame_free(&decoder.transferFrame);
    avformat_close_input(&decoder.format);
    av_packet_free(&decoder.packet);
}

QImage &FrameImagePool::acquire(const QSize &size)
{
    if (!m_images.empty() && m_images.front().size() != size)
        m_images.clear(); // the stream or the bounding box changed size
    for (QImage &image : m_images) {
        if (image.isDetached()) {
            // The last other copy may have been let go on the GUI thread just now: order its reads of the
            // pixels before the writes that follow.
            std::atomic_thread_fence(std::memory_order_acquire);
            return image;
        }
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull() || m_images.size() >= kMaxImages) {
        m_unpooled = image;
        return m_unpooled;
    }
    m_images.push_back(image);
    return m_images.back();
}

QImage convertVideoFrame(MediaDecoder &decoder, int limit)
{
    return convertVideoFrame(decoder, decoder.frame, limit);
}

QImage convertVideoFrame(MediaDecoder &decoder, AVFrame *frame, int limit)
{
    int displayWidth = frame->width;
    const AVRational sar = frame->sample_aspect_ratio;
    if (sar.num >= 1 && sar.den >= 1)
        displayWidth = qRound(double(frame->width) * sar.num / sar.den);
    if (displayWidth < 1 || displayWidth > kMaxFrameSide || frame->height < 1 || frame->height > kMaxFrameSide)
        return {};

    QSize target(displayWidth, frame->height);
    if (limit >= 1 && qMax(target.width(), target.height()) > limit)
        target = target.scaled(limit, limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));

    const AVFrame *source = frame;
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
        av_frame_unref(decoder.transferFrame);
        if (av_hwframe_transfer_data(decoder.transferFrame, frame, 0) < 0
            || av_frame_copy_props(decoder.transferFrame, frame) < 0)
            return {};
        source = decoder.transferFrame;
    }

    QImage &image = decoder.images.acquire(target);
    if (image.isNull())
        return {};

    ScalerKey key;
    key.sourceWidth = source->width;
    key.sourceHeight = source->height;
    key.fullRange = source->color_range == AVCOL_RANGE_JPEG;
    key.sourceFormat = withoutJpegRange(AVPixelFormat(source->format), &key.fullRange);
    key.targetWidth = target.width();
    key.targetHeight = target.height();
    key.colourSpace = SWS_CS_ITU601;
    if (source->colorspace == AVCOL_SPC_BT709)
        key.colourSpace = SWS_CS_ITU709;
    else if (source->colorspace == AVCOL_SPC_BT2020_NCL)
        key.colourSpace = SWS_CS_BT2020;
    const bool converted = key.sourceWidth == key.targetWidth && key.sourceHeight == key.targetHeight
                           && convertYuv420ToRgb32(source, key.colourSpace, key.fullRange, image);
    if (!converted && !scaleWithScaler(decoder, key, source, image))
        return {};

    if (std::abs(decoder.rotationDegrees) > 0.1)
        return image.transformed(QTransform().rotate(decoder.rotationDegrees), Qt::FastTransformation);
    return image;
}

} // namespace ffmpeg_engine
