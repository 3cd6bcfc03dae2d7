#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio> // jpeglib.h wants FILE declared

extern "C" {
#include <jpeglib.h>
}

// A copy libjpeg coded from coefficient arrays, read back before it is given: libjpeg codes a block with the
// tables it is given without a word when they have no code for it, and such a copy must never replace a file.
// Reentrant; any thread.
namespace jpeg_readback {

// The digest of the blocks a sequential scan of the output codes from `arrays`, in its order: MCU by MCU,
// component by component, row by row; a scan of one component block by block. An MCU at the right or bottom edge
// codes, where a component has no block of the picture, one that libjpeg makes: no AC, the DC of the block
// before it.
quint64 scanDigest(const jpeg_compress_struct &output, j_common_ptr owner, jvirt_barray_ptr *arrays);

// Whether a copy's data reads back as the blocks whose digest is `intended`. libjpeg codes a block with the
// tables it is given without a word when they have no code for it (a DC difference the original's own tables
// cannot code, as in a damaged photo's data libjpeg read past): such a copy is never given.
bool readsBackAs(const QByteArray &copy, quint64 intended, QString *error);

} // namespace jpeg_readback
