#pragma once

#include "media/cancelflag.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QThreadPool;

// Writes one frame as a PNG file through a save file: nothing is committed unless the whole image was
// written and the job was not cancelled, and none of the source paths is ever written over. False with the
// reason in error (may be null; cleared on entry) on failure. Runs on any thread.
bool exportMediaFrame(const QImage &frame, const QString &outputPath, const QStringList &sourcePaths,
                      const CancelFlag &cancel, QString *error = nullptr);

// The one export pool of the process: a child of the application object named "viewerExportPool" with at
// most one thread, so the exports of all windows run one after the other. Found or created on first use;
// null without an application object. GUI thread only.
QThreadPool *mediaExportPool();
