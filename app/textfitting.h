#pragma once

#include <QString>

class QFontMetrics;

// Texts that hold names from outside the program (a file name, a path, a reason from the system), fitted to
// a wrapped line of a given width. Word wrapping breaks a text only where a line may break; a run without such
// a place (a long file name) that is wider than the line would widen its dialog or run past the window's edge.
namespace text_fitting {

// The text with every run that no line break can split and that is wider than `width` cut in its middle to
// that width, so its start and its end (a name's suffix) stay readable. The rest of the text is unchanged.
QString elideLongRuns(const QString &text, const QFontMetrics &metrics, int width);

} // namespace text_fitting
