#pragma once

#include "media/cancelflag.h"

#include <QImage>
#include <QString>

#include <functional>

class QObject;

// Decodes the first video frame of a file on the global thread pool (5 s budget, software only) and hands
// the image, null on failure, to the callback on the context object's thread. Returns the job's flag:
// setting it abandons the decode (the callback then gets a null image); destroying the context sets it
// too, and the callback is then never called.
CancelFlag requestFirstVideoFrame(QObject *context, const QString &path, int maximumDimension,
                                  std::function<void(const QImage &)> callback);
