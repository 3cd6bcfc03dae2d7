#pragma once

#include <QString>
#include <QStringList>

// Makes and inspects real media fixtures at test time with the ffmpeg and ffprobe command-line programs.
namespace ffmpegfixture {

// The ffmpeg program's path, empty when it is not installed (tests then skip their real-media rows).
QString program();

// Runs ffmpeg in `workingDir` with "-y -hide_banner -loglevel error" before the arguments. False, with
// ffmpeg's output in *error, when it could not start, did not finish in time or failed.
bool run(const QStringList &arguments, const QString &workingDir, QString *error = nullptr);

// Runs ffprobe with "-v error" before the arguments; its standard output, trimmed, in *output.
bool probe(const QStringList &arguments, QString *output);

// The display rotation of a file's first video stream as ffprobe reports it, turned into clockwise
// degrees 0, 90, 180 or 270; -1 when it cannot be read.
int clockwiseDisplayRotation(const QString &path);

} // namespace ffmpegfixture
