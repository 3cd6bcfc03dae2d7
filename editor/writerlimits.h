#pragma once

#include <QByteArray>

namespace saved_metadata {
struct Outcome;
}

// What a picture file holds beyond the one picture the editor saves: further pages, an animation, ink values
// that no RGB picture can carry. The editor writes one RGB (or RGBA) picture, so a save keeps none of these:
// Overwrite is not offered for such a file, and any copy says what it left out. Read from the file's own bytes
// by their headers and chunk or block layout only, nothing decoded: cheap enough for the GUI thread.
// Reentrant; any thread.
namespace writer_limits {

struct Beyond {
    // The pages (TIFF directories) the file holds; only the first is saved.
    int pages = 1;
    // The frames of the animation the file holds (an animated PNG, WebP or GIF); 0 for a still picture. Only
    // the picture shown without the animation (its first frame) is saved.
    int frames = 0;
    // The pixels are stored as ink (CMYK) values; a save stores them as RGB.
    bool inkValues = false;

    bool isEmpty() const { return pages <= 1 && frames == 0 && !inkValues; }
};

// What the file with these bytes holds beyond one RGB picture; nothing for bytes it cannot read (empty
// ones included) or a file of another type. JPEG is not looked at here.
Beyond inspect(const QByteArray &content);

// Whether the picture saved over the file with these bytes would keep all of it. True for no bytes: then
// only the file's name can say, as before the bytes were read.
bool overwriteKeepsAll(const QByteArray &content);

// Names in `outcome` what a copy of the file with these bytes leaves out.
void noteLosses(const QByteArray &content, saved_metadata::Outcome *outcome);

} // namespace writer_limits
