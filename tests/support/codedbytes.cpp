/*
 * Encodes a byte array in one pass, as Ascii85 text or as a zlib or gzip stream; the two encoders
 * share no state.
 */
#include "support/codedbytes.h"

#include <zlib.h>

#include <algorithm>

namespace coded_bytes {

QByteArray ascii85(const QByteArray &bytes, bool framed)
{
    QByteArray text;
    for (int at = 0; at < bytes.size(); at += 4) {
        const int count = std::min(4, int(bytes.size()) - at);
        quint32 group = 0;
        for (int i = 0; i < 4; ++i)
            group = (group << 8) | (i < count ? uchar(bytes[at + i]) : 0);
        // Only a full group may become 'z'. A short last one is padded with zeros and written as
        // count + 1 digits: the single byte 1 gives "!<".
        if (group == 0 && count == 4) {
            text += 'z';
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = char('!' + group % 85);
            group /= 85;
        }
        text += QByteArray(digits, count + 1);
    }
    QByteArray lines = framed ? "<~" : "";
    for (int at = 0; at < text.size(); at += 75)
        lines += text.mid(at, 75) + (framed || at + 75 < text.size() ? "\n" : "");
    return framed ? lines + "~>" : lines;
}

QByteArray compressed(const QByteArray &bytes, bool gzip)
{
    z_stream stream{};
    // Adding 16 to the window bits selects the gzip wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single deflate() call finish the stream.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace coded_bytes
