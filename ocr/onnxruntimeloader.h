#pragma once

#include <QString>
#include <QStringList>

// ONNX Runtime is a large library that only recognition needs: the program does not link it, and loads it
// at the first recognition instead of at every start.
namespace onnx_runtime {

// Loads the library once per process and hands its API to the C++ wrapper. True when the runtime can be
// used; otherwise *error (may be null) holds the reason, and the next call tries again.
bool load(QString *error);

// Replaces the places the library is looked for, until the library is loaded; an empty list restores them.
// Lets tests play a machine without the library.
void setLibraryCandidatesForTest(const QStringList &candidates);

} // namespace onnx_runtime
