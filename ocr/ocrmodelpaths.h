#pragma once

#include <QString>
#include <QStringList>

// Where the OCR models live inside the application: "models" under the bundle's resources folder
// (Contents/MacOS/../Resources/models) or, in a development layout, "models" beside the executable.
namespace ocr_models {

// The executable's folder (QCoreApplication::applicationDirPath), unless a test has set another one.
QString applicationDirectory();
// Makes applicationDirectory return dir; an empty dir restores the real folder. For tests only.
void setApplicationDirectoryForTesting(const QString &dir);

// The folder of the named model inside the application: the resources candidate when it holds
// "model.onnx", else the one beside the executable when that does, else the resources candidate (under
// which the engine then reports the missing files).
QString findAppModelDirectory(const QString &modelName);

// Appends path to a list of candidate folders: trimmed, "/" separators, cleaned; an empty result or one the
// list already holds (letter case ignored) is skipped.
void appendUniqueDirectory(QStringList *list, const QString &path);

} // namespace ocr_models
