#pragma once

// Bytes written as text or compressed the ways a picture may be hidden in metadata: ascii85 as PostScript and PDF
// write it, and zlib or gzip streams.

#include <QByteArray>

namespace coded_bytes {

// Ascii85: groups of four bytes as five characters from '!' on, 'z' for a group of zeros, in lines of 75
// characters; `framed` puts it between "<~" and "~>" with a line break after every line.
QByteArray ascii85(const QByteArray &bytes, bool framed);
// `bytes` deflated at the best compression, as a zlib stream or, with `gzip`, a gzip file.
QByteArray compressed(const QByteArray &bytes, bool gzip);

} // namespace coded_bytes
