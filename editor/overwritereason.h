#pragma once

#include <QString>

// Why the editor will not write over the document in place. The one answer behind the editor's own check, the
// "Save your edits?" question, the greyed Overwrite's tooltip and the refusal of Save as onto the document's
// name, so that all of them name the same cause.
namespace overwrite_reason {

enum Kind {
    None,             // the document may be overwritten
    Gone,             // no regular file at the document's path any more
    Pages,            // a TIFF of `count` pages; a save writes one
    Frames,           // an animation of `count` frames; a save writes one still picture
    Ink,              // ink (CMYK) values a save of this edit would store as RGB
    DataStopsEarly,   // picture data damaged so that the decoder left some of it unread: a save holds less
    NoWriter,         // a format that can be read but not written
    ReadOnlyFile,     // the file may not be written
    ReadOnlyFolder,   // the folder holding the file may not be changed
};

struct Reason
{
    Kind kind = None;
    // The pages or frames for Pages and Frames; 0 otherwise.
    int count = 0;

    bool allowsOverwrite() const { return kind == None; }
};

// One translated sentence naming the reason; empty for None.
QString sentence(const Reason &reason);

} // namespace overwrite_reason
