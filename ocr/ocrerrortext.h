#pragma once

#include <QString>

// The recognition engines keep fixed error texts of their own (in Chinese), which the engine hands back in
// OcrResult::error. What the user reads is the same message in the interface's language: the fixed texts
// are recognised here and given in the installed translation, their variable parts (paths, the runtime's
// own words) kept as they are. A text that is none of them comes back unchanged.
namespace ocr_error_text {

QString forUser(const QString &engineError);

} // namespace ocr_error_text
