// FfmpegPlayer's audio output: one push-mode QAudioOutput per open or seek, 48 kHz stereo 16-bit. Without a
// usable device the video plays silently.

#include "media/ffmpegplayer_p.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>

using namespace ffmpeg_engine;

void FfmpegPlayer::Impl::startAudio()
{
    if (audioOutput) {
        if (audioOutput->state() == QAudio::SuspendedState)
            audioOutput->resume();
        return;
    }
    if (audioAttempted)
        return; // one attempt per open or seek
    audioAttempted = true;

    QAudioFormat format;
    format.setSampleRate(kOutputSampleRate);
    format.setChannelCount(2);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setSampleSize(16);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || !device.isFormatSupported(format))
        return;

    audioOutput.reset(new QAudioOutput(device, format));
    audioOutput->setBufferSize(kAudioBufferBytes);
    applyOutputVolume();
    audioDevice = audioOutput->start();
    if (!audioDevice)
        qWarning("Orvex: PCM audio output unavailable; video continues silently");
}
