// Single-frame decoding for thumbnails and swipe transitions: FfmpegPlayer::firstFrame and its background
// request.

#include "media/firstvideoframe.h"

#include "media/ffmpegplayer_p.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent>

using namespace ffmpeg_engine;

namespace {

constexpr int kPacketsWithoutFrame = 4096;
constexpr int kRequestTimeoutMs = 5000;

// Decodes from an opened decoder until the first video frame; null when the budget runs out first.
QImage decodeFirstFrame(MediaDecoder &decoder, FirstFrameBudget &budget, int maximumDimension)
{
    bool haveFrame = false;
    for (int remaining = kPacketsWithoutFrame; !haveFrame;) {
        if (budget.spent() || av_read_frame(decoder.format, decoder.packet) < 0)
            break;
        if (budget.spent())
            return {};
        if (decoder.packet->stream_index == decoder.videoStream
            && avcodec_send_packet(decoder.videoCodec, decoder.packet) >= 0
            && avcodec_receive_frame(decoder.videoCodec, decoder.frame) >= 0) {
            haveFrame = true;
            break;
        }
        av_packet_unref(decoder.packet);
        if (--remaining == 0)
            break;
    }
    if (!haveFrame) {
        // The decoder may still hold a frame it has not given out (threaded decoding delays output).
        if (budget.spent())
            return {};
        avcodec_send_packet(decoder.videoCodec, nullptr);
        if (avcodec_receive_frame(decoder.videoCodec, decoder.frame) < 0)
            return {};
    }
    if (budget.spent())
        return {};
    QImage image = convertVideoFrame(decoder, maximumDimension);
    if (budget.spent())
        return {};
    return image;
}

} // namespace

QImage FfmpegPlayer::firstFrame(const QString &path, int maximumDimension, CancelFlag cancel, int timeoutMs)
{
    FirstFrameBudget budget;
    budget.cancel = std::move(cancel);
    budget.timeoutMs = std::max(timeoutMs, 0);
    budget.timer.start();
    if (budget.spent())
        return {};

    MediaDecoder decoder;
    allocateDecoderBuffers(decoder);
    QImage image;
    if (openMediaDecoder(decoder, path, nullptr, &budget) >= 0 && !budget.spent())
        image = decodeFirstFrame(decoder, budget, maximumDimension);
    closeMediaDecoder(decoder);
    return image;
}

CancelFlag requestFirstVideoFrame(QObject *context, const QString &path, int maximumDimension,
                                  std::function<void(const QImage &)> callback)
{
    CancelFlag flag = makeCancelFlag();
    const QMetaObject::Connection onDestroyed =
        QObject::connect(context, &QObject::destroyed, [flag] { cancel(flag); });

    auto *watcher = new QFutureWatcher<QImage>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, callback = std::move(callback), onDestroyed] {
                         // The job is over: a later destruction of the context must not touch the flag.
                         QObject::disconnect(onDestroyed);
                         const QImage image = watcher->result();
                         watcher->deleteLater();
                         callback(image);
                     });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path, maximumDimension, flag] {
        return FfmpegPlayer::firstFrame(path, maximumDimension, flag, kRequestTimeoutMs);
    }));
    return flag;
}
