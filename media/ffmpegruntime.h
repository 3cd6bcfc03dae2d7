#pragma once

#include <QString>

// FFmpeg and the hundred libraries its codecs and protocols bring with them are needed only once a video is
// opened: the program does not link them, and loads them at the first use instead of at every start. The
// FFmpeg functions the engine calls are defined in ffmpegruntime.cpp and forward to the loaded libraries.
namespace ffmpeg_runtime {

// Loads the libraries once per process. True when they can be used; otherwise *error (may be null) holds the
// reason, and every FFmpeg function answers with a failure (an error code, a null pointer).
bool load(QString *error = nullptr);

} // namespace ffmpeg_runtime
