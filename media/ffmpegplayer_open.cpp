// Opening a video file with FFmpeg, and turning decoded frames into images. Shared by the player's decode
// thread and the first-frame decoder.

#include "media/ffmpegplayer_p.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <QtGlobal>

#include <cmath>

extern "C" {
#include <libavutil/display.h>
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

int openVideoCodec(MediaDecoder &decoder, const AVStream *stream, bool tryHardware)
{
    const AVCodec *codec = nullptr;
    int result = prepareCodec(&decoder.videoCodec, &codec, stream);
    if (result < 0)
        return result;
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
    swr_free(&decoder.resampler);
    avcodec_free_context(&decoder.videoCodec);
    avcodec_free_context(&decoder.audioCodec);
    av_buffer_unref(&decoder.hardwareDevice);
    av_frame_free(&decoder.frame);
    av_frame_free(&decoder.transferFrame);
    avformat_close_input(&decoder.format);
    av_packet_free(&decoder.packet);
}

QImage convertVideoFrame(MediaDecoder &decoder, int limit)
{
    AVFrame *frame = decoder.frame;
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

    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return {};

    bool fullRange = source->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat sourceFormat = withoutJpegRange(AVPixelFormat(source->format), &fullRange);
    decoder.scaler = sws_getCachedContext(decoder.scaler, source->width, source->height, sourceFormat,
                                          target.width(), target.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                          nullptr, nullptr, nullptr);
    if (!decoder.scaler)
        return {};

    int colourSpace = SWS_CS_ITU601;
    if (source->colorspace == AVCOL_SPC_BT709)
        colourSpace = SWS_CS_ITU709;
    else if (source->colorspace == AVCOL_SPC_BT2020_NCL)
        colourSpace = SWS_CS_BT2020;
    const int *coefficients = sws_getCoefficients(colourSpace);
    sws_setColorspaceDetails(decoder.scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);

    uint8_t *destination[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(decoder.scaler, source->data, source->linesize, 0, source->height, destination, destinationStride);

    if (std::abs(decoder.rotationDegrees) > 0.1)
        image = image.transformed(QTransform().rotate(decoder.rotationDegrees), Qt::FastTransformation);
    return image;
}

} // namespace ffmpeg_engine
