// The FFmpeg functions the video engine calls, defined here and forwarded to the libraries loaded at the first
// use. Each definition is checked by the compiler against FFmpeg's own declaration of the function.

#include "media/ffmpegruntime.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/hwcontext.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every forwarded function: (library, result type, name, parameters, arguments).
#define ORVEX_FFMPEG_FUNCTIONS(F) \
    F(avutil, int, av_opt_set_int, (void *obj, const char *name, int64_t val, int search_flags), (obj, name, val, search_flags)) \
    F(avutil, void, av_frame_unref, (AVFrame *frame), (frame)) \
    F(avutil, void, av_frame_free, (AVFrame **frame), (frame)) \
    F(avutil, AVFrame *, av_frame_alloc, (void), ()) \
    F(avutil, int, av_frame_ref, (AVFrame *dst, const AVFrame *src), (dst, src)) \
    F(avutil, int, av_frame_copy_props, (AVFrame *dst, const AVFrame *src), (dst, src)) \
    F(avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq)) \
    F(avutil, int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c)) \
    F(avutil, const AVPixFmtDescriptor *, av_pix_fmt_desc_get, (enum AVPixelFormat pix_fmt), (pix_fmt)) \
    F(avutil, void, av_buffer_unref, (AVBufferRef **buf), (buf)) \
    F(avutil, AVBufferRef *, av_buffer_ref, (const AVBufferRef *buf), (buf)) \
    F(avutil, AVBufferRef *, av_buffer_create, (uint8_t *data, size_t size, void (*free)(void *opaque, uint8_t *data), void *opaque, int flags), (data, size, free, opaque, flags)) \
    F(avutil, int, av_hwframe_transfer_data, (AVFrame *dst, const AVFrame *src, int flags), (dst, src, flags)) \
    F(avutil, int, av_hwdevice_ctx_create, (AVBufferRef **device_ctx, enum AVHWDeviceType type, const char *device, AVDictionary *opts, int flags), (device_ctx, type, device, opts, flags)) \
    F(avutil, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix)) \
    F(avutil, void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout)) \
    F(avutil, void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels)) \
    F(avutil, int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src)) \
    F(avcodec, int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt)) \
    F(avcodec, void, avcodec_free_context, (AVCodecContext **avctx), (avctx)) \
    F(avcodec, int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame)) \
    F(avcodec, int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options)) \
    F(avcodec, void, avcodec_flush_buffers, (AVCodecContext *avctx), (avctx)) \
    F(avcodec, void, av_packet_unref, (AVPacket *pkt), (pkt)) \
    F(avcodec, AVPacket *, av_packet_alloc, (void), ()) \
    F(avcodec, void, av_packet_free, (AVPacket **pkt), (pkt)) \
    F(avcodec, int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par)) \
    F(avcodec, const AVCodecHWConfig *, avcodec_get_hw_config, (const AVCodec *codec, int index), (codec, index)) \
    F(avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id)) \
    F(avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec)) \
    F(avformat, int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt)) \
    F(avformat, int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags)) \
    F(avformat, int64_t, avio_size, (AVIOContext *s), (s)) \
    F(avformat, int, avio_feof, (AVIOContext *s), (s)) \
    F(avformat, int64_t, avio_seek, (AVIOContext *s, int64_t offset, int whence), (s, offset, whence)) \
    F(avformat, int, avformat_seek_file, (AVFormatContext *s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags), (s, stream_index, min_ts, ts, max_ts, flags)) \
    F(avformat, int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options)) \
    F(avformat, int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options)) \
    F(avformat, void, avformat_close_input, (AVFormatContext **s), (s)) \
    F(avformat, AVFormatContext *, avformat_alloc_context, (void), ()) \
    F(avformat, AVRational, av_guess_frame_rate, (AVFormatContext *ctx, AVStream *stream, AVFrame *frame), (ctx, stream, frame)) \
    F(swscale, int, sws_scale_frame, (struct SwsContext *c, AVFrame *dst, const AVFrame *src), (c, dst, src)) \
    F(swscale, int, sws_init_context, (struct SwsContext *sws_context, SwsFilter *srcFilter, SwsFilter *dstFilter), (sws_context, srcFilter, dstFilter)) \
    F(swscale, struct SwsContext *, sws_alloc_context, (void), ()) \
    F(swscale, void, sws_freeContext, (struct SwsContext *swsContext), (swsContext)) \
    F(swscale, const int *, sws_getCoefficients, (int colorspace), (colorspace)) \
    F(swscale, int, sws_setColorspaceDetails, (struct SwsContext *c, const int inv_table[4], int srcRange, const int table[4], int dstRange, int brightness, int contrast, int saturation), (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation)) \
    F(swresample, void, swr_free, (struct SwrContext **s), (s)) \
    F(swresample, int, swr_init, (struct SwrContext *s), (s)) \
    F(swresample, int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples)) \
    F(swresample, int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in, int in_count), (s, out, out_count, in, in_count)) \
    F(swresample, int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))

namespace ffmpeg_runtime {

namespace {

// Builds the versioned file name that dlopen is given: with avcodec and a major version of 60 it
// gives "libavcodec.so.60". AV_STRINGIFY expands its argument before quoting it, so a version
// macro turns into its number. Taking the major version from the headers keeps the loaded library
// in step with the declarations and struct layouts compiled in here.
#define ORVEX_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

// Every forwarded function's address in the loaded libraries.
struct Table {
// The member has the same name as the function, so the leading :: is needed to reach FFmpeg's
// declaration. decltype only reads the type and creates no link-time reference.
#define ORVEX_FFMPEG_POINTER(lib, ret, name, params, args) decltype(&::name) name = nullptr;
    ORVEX_FFMPEG_FUNCTIONS(ORVEX_FFMPEG_POINTER)
#undef ORVEX_FFMPEG_POINTER
    decltype(&::av_strerror) av_strerror = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    // This version condition appears again at the lookup in load() and at the definition below;
    // the three must stay in step, or a pointer is declared without being filled or called.
    decltype(&::av_packet_side_data_get) av_packet_side_data_get = nullptr;
#else
    decltype(&::av_stream_get_side_data) av_stream_get_side_data = nullptr;
#endif
};

// Written under loadMutex before loaded becomes true, and read without a lock afterwards. A
// forwarder may use it only after load() has returned true, since the pointers are null until
// then.
Table forwards;
std::atomic_bool loaded{false};
QMutex loadMutex;
// The text of the latest failed attempt, kept because av_strerror has to report it long after the
// failing call has returned.
QString loadFailure;

// Records only the first failure in *failure, so the reported reason is the earliest one and not a
// later consequence of it. A null handle is returned as it is, and resolve() copes with it.
void *openLibrary(const char *soname, QString *failure)
{
    // RTLD_NOW makes a library with unresolved functions fail here, where it can be reported, and
    // not in the middle of playback. RTLD_LOCAL keeps its symbols out of the global scope, where
    // this program has functions of the same names; the real ones are reached through the handle
    // alone.
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle && failure->isEmpty())
        *failure = QString::fromLocal8Bit(dlerror());
    return handle;
}

// Looks up one symbol and stores it with the exact type of the table member. A null handle counts
// as a missing symbol, so load() can run all lookups without checking each library first.
template<typename Pointer>
bool resolve(void *handle, const char *name, Pointer *pointer, QString *failure)
{
    *pointer = handle ? reinterpret_cast<Pointer>(dlsym(handle, name)) : nullptr;
    // When the library itself did not open, failure already holds the dlopen message, and that
    // message is kept over the name of the symbol.
    if (!*pointer && failure->isEmpty())
        *failure = QStringLiteral("%1 is missing").arg(QLatin1String(name));
    return *pointer != nullptr;
}

// The value a forwarded function answers with while the libraries cannot be loaded.
template<typename Result>
Result unavailable()
{
    // The order of the branches matters: void has no value to return, and AVRational cannot be
    // made from an integer, so both must be caught before the last branch. Integer results get a
    // negative error code; a floating-point result gets 0.0, since an error code there would read
    // as a real measurement such as an angle.
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else if constexpr (std::is_same_v<Result, AVRational>)
        return AVRational{0, 1};
    else if constexpr (std::is_floating_point_v<Result>)
        return 0.0;
    else
        return Result(AVERROR(ENOSYS));
}

} // namespace

// Checks the flag, takes the lock, checks again, and only then opens the libraries. Success is
// permanent, while a failure is not remembered as final, so each later call repeats the whole
// attempt. *error is written only on failure.
bool load(QString *error)
{
    // The acquire pairs with the release store at the end: a thread that sees true here also sees
    // the filled table. After the first success this is the whole cost of a call.
    if (loaded.load(std::memory_order_acquire))
        return true;
    QMutexLocker lock(&loadMutex);
    // Another thread may have finished loading while this one waited for the mutex. Relaxed order
    // is enough, because the mutex already orders the two threads.
    if (loaded.load(std::memory_order_relaxed))
        return true;
    QString failure;
    // These local variables must be named exactly like the first column of the function list,
    // because the lookup macro below uses that column as the handle. avutil comes first since the
    // other four libraries depend on it.
    void *avutil = openLibrary(ORVEX_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), &failure);
    void *swresample = openLibrary(ORVEX_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR), &failure);
    void *swscale = openLibrary(ORVEX_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR), &failure);
    void *avcodec = openLibrary(ORVEX_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), &failure);
    void *avformat = openLibrary(ORVEX_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), &failure);
    // Lookups fill a local table, so an incomplete set of pointers never reaches forwards.
    Table found;
    bool complete = true;
// &= does not short-circuit, so each lookup runs even after one has failed. #name gives the plain
// C name that dlsym expects.
#define ORVEX_FFMPEG_RESOLVE(lib, ret, name, params, args) complete &= resolve(lib, #name, &found.name, &failure);
    ORVEX_FFMPEG_FUNCTIONS(ORVEX_FFMPEG_RESOLVE)
#undef ORVEX_FFMPEG_RESOLVE
    complete &= resolve(avutil, "av_strerror", &found.av_strerror, &failure);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    complete &= resolve(avcodec, "av_packet_side_data_get", &found.av_packet_side_data_get, &failure);
#else
    complete &= resolve(avformat, "av_stream_get_side_data", &found.av_stream_get_side_data, &failure);
#endif
    if (!complete) {
        // Nothing is kept open when any part is missing; the next use tries again.
        for (void *handle : {avformat, avcodec, swscale, swresample, avutil}) {
            // The list runs opposite to the opening order, and a library that did not open has no
            // handle to close.
            if (handle)
                dlclose(handle);
        }
        // A typical result is "FFmpeg libraries unavailable: av_frame_ref is missing".
        loadFailure = QStringLiteral("FFmpeg libraries unavailable: %1").arg(failure);
        if (error)
            *error = loadFailure;
        return false;
    }
    // The table must be complete before the flag is set, as other threads read it without the
    // lock. The handles are deliberately not closed on this path: the pointers stay valid only
    // while the libraries are loaded.
    forwards = found;
    loaded.store(true, std::memory_order_release);
    return true;
}

} // namespace ffmpeg_runtime

using ffmpeg_runtime::load;

// Defines the function under its C name, so the engine's ordinary calls bind to it. params and
// args bring their own parentheses, which is why a function without parameters is listed with
// (void) and (). Returning a void expression is legal in a void function, so the same body serves
// those rows too.
#define ORVEX_FFMPEG_FORWARD(lib, ret, name, params, args)                                                       \
    extern "C" ret name params                                                                                    \
    {                                                                                                             \
        if (!load())                                                                                              \
            return ffmpeg_runtime::unavailable<std::remove_cv_t<ret>>();                                          \
        return ffmpeg_runtime::forwards.name args;                                                               \
    }
ORVEX_FFMPEG_FUNCTIONS(ORVEX_FFMPEG_FORWARD)
#undef ORVEX_FFMPEG_FORWARD

extern "C" int av_strerror(int errnum, char *errbuf, size_t errbuf_size)
{
    // Written out by hand because the caller wants readable text even when nothing could be
    // loaded. The reason for the failed load is given whatever errnum is.
    if (!load()) {
        const QByteArray text = ffmpeg_runtime::loadFailure.toUtf8();
        if (errbuf && errbuf_size > 0) {
            // One byte is reserved for the terminator: with a 64-byte buffer and a 100-byte text,
            // 63 bytes are copied and the zero goes to index 63. The size check above keeps the
            // subtraction from wrapping around at zero.
            const size_t length = qMin(size_t(text.size()), errbuf_size - 1);
            std::memcpy(errbuf, text.constData(), length);
            errbuf[length] = '\0';
        }
        return AVERROR(ENOSYS);
    }
    return ffmpeg_runtime::forwards.av_strerror(errnum, errbuf, errbuf_size);
}

#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
extern "C" const AVPacketSideData *av_packet_side_data_get(const AVPacketSideData *sd, int nb_sd,
                                                          enum AVPacketSideDataType type)
{
    // Null is also FFmpeg's answer when the side data is absent, so callers handle both cases
    // alike.
    return load() ? ffmpeg_runtime::forwards.av_packet_side_data_get(sd, nb_sd, type) : nullptr;
}
#else
extern "C" uint8_t *av_stream_get_side_data(const AVStream *stream, enum AVPacketSideDataType type, size_t *size)
{
    // When loading fails, *size is left untouched, so only the null result tells the caller that
    // there is no data.
    return load() ? ffmpeg_runtime::forwards.av_stream_get_side_data(stream, type, size) : nullptr;
}
#endif
