/*
 * Finds ffmpeg and ffprobe on the PATH, runs them and reduces each run to a bool and one text. run
 * and probe add their fixed options and go through runTool, which hands the process to
 * fixture_program::run and so takes over its time limit and failure text. clockwiseDisplayRotation
 * parses what probe returns.
 */
#include "support/ffmpegfixture.h"

#include "support/fixtureprogram.h"

#include <QStandardPaths>

namespace ffmpegfixture {

namespace {

bool runTool(const QString &tool, const QStringList &arguments, const QString &workingDir, bool mergeErrors,
             QString *output)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        if (output)
            *output = tool + QStringLiteral(" is not installed");
        return false;
    }
    fixture_program::Options options;
    options.workingDirectory = workingDir;
    options.mergeOutput = mergeErrors;
    QByteArray said;
    QString error;
    const bool ok = fixture_program::run(path, arguments, &error, &said, options);
    // One string carries either the tool's trimmed text or the failure message, so callers look at
    // the return value before they parse it.
    if (output)
        *output = ok ? QString::fromLocal8Bit(said).trimmed() : error;
    return ok;
}

} // namespace

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

bool run(const QStringList &arguments, const QString &workingDir, QString *error)
{
    const QStringList common{QStringLiteral("-y"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error")};
    return runTool(QStringLiteral("ffmpeg"), common + arguments, workingDir, true, error);
}

bool probe(const QStringList &arguments, QString *output)
{
    // The error output stays apart, so a message from ffprobe cannot mix with the values being
    // parsed.
    return runTool(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments,
                   QString(), false, output);
}

int clockwiseDisplayRotation(const QString &path)
{
    QString output;
    if (!probe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                QStringLiteral("stream_side_data=rotation"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
               &output))
        return -1;
    // A stream without rotation side data prints nothing, which means upright.
    if (output.isEmpty())
        return 0;
    bool ok = false;
    // ffprobe reports the angle counter-clockwise.
    const int counterClockwise = output.section(QLatin1Char('\n'), 0, 0).trimmed().remove(QLatin1Char(',')).toInt(&ok);
    // In C++ % keeps the sign of its left side, hence the added 360: 90 gives -90, then 270; -90
    // gives 90.
    return ok ? ((-counterClockwise) % 360 + 360) % 360 : -1;
}

} // namespace ffmpegfixture
