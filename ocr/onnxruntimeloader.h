#pragma once

#include <QString>

// ONNX Runtime is a large library that only recognition needs: the program does not link it, and loads it
// at the first recognition instead of at every start.
namespace onnx_runtime {

// Loads the library once per process and hands its API to the C++ wrapper. True when the runtime can be
// used; otherwise *error (may be null) holds the reason, and the next call tries again.
bool load(QString *error);

} // namespace onnx_runtime
