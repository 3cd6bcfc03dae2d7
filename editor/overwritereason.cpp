/*
 * Turns the cause that keeps the editor from writing over a file into one translated sentence.
 * Fixed wordings pass through text(), while those with a number go to
 * QCoreApplication::translate() directly, because text() has no count to hand on. Nothing is
 * checked on disk here.
 */
#include "editor/overwritereason.h"

#include <QCoreApplication>

namespace overwrite_reason {

namespace {

// The context has to match the one in each QT_TRANSLATE_NOOP, which just marks the literal for
// lupdate; with another, the lookup would miss and the English source would show.
QString text(const char *source)
{
    return QCoreApplication::translate("OverwriteReason", source);
}

} // namespace

QString sentence(const Reason &reason)
{
    switch (reason.kind) {
    case None:
        return QString();
    case Gone:
        return text(QT_TRANSLATE_NOOP("OverwriteReason", "This file is no longer there."));
    case Pages:
        // Only a file of two pages or more is refused.
        return QCoreApplication::translate("OverwriteReason",
                                           "This file holds %n pages; the edited picture keeps only the first.",
                                           nullptr, reason.count);
    // Qt puts the count in place of %n but takes plural forms from a translation, so the source
    // text needs both wordings for when none is loaded.
    case Frames:
        // An animated PNG whose picture shown without the animation is none of its frames may hold one frame.
        return reason.count == 1
            ? QCoreApplication::translate("OverwriteReason",
                                          "This file holds an animation of %n frame; the edited picture is a still "
                                          "picture.",
                                          nullptr, reason.count)
            : QCoreApplication::translate("OverwriteReason",
                                          "This file holds an animation of %n frames; the edited picture is a still "
                                          "picture.",
                                          nullptr, reason.count);
    case Ink:
        return text(QT_TRANSLATE_NOOP("OverwriteReason",
                                      "This file stores CMYK ink values; the edited picture stores its colours as "
                                      "RGB."));
    case DataStopsEarly:
        return text(QT_TRANSLATE_NOOP("OverwriteReason",
                                      "This file's picture data is damaged: part of it could not be read and shows "
                                      "grey, and a save over it would lose it."));
    case NoWriter:
        return text(QT_TRANSLATE_NOOP("OverwriteReason", "This file's format can be read but not written."));
    case ReadOnlyFile:
        return text(QT_TRANSLATE_NOOP("OverwriteReason", "This file is read-only."));
    case ReadOnlyFolder:
        return text(QT_TRANSLATE_NOOP("OverwriteReason", "The folder holding this file is read-only."));
    }
    // A kind without a case above ends here with the same empty text as None, while
    // allowsOverwrite() is false for it; a new kind needs its sentence.
    return QString();
}

} // namespace overwrite_reason
