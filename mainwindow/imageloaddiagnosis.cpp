/*
 * Names a file's format by comparing its leading bytes with fixed signatures from top to bottom;
 * the first match returns, and data that matches none gives an empty result.
 */
#include "mainwindow/imageloaddiagnosis.h"

namespace {

bool bytesAt(const QByteArray &data, int offset, const QByteArray &expected)
{
    return data.size() >= offset + expected.size() && data.mid(offset, expected.size()) == expected;
}

ImageSignature signature(const char *name, const QStringList &extensions)
{
    return ImageSignature{name, extensions};
}

} // namespace

ImageSignature detectImageSignature(const QByteArray &head)
{
    if (bytesAt(head, 0, QByteArray("\x89PNG", 4)))
        return signature("PNG", {"png", "apng"});
    if (bytesAt(head, 0, QByteArray("\xFF\xD8\xFF", 3)))
        return signature("JPEG", {"jpg", "jpeg", "jpe", "jfif"});
    if (bytesAt(head, 0, "GIF8"))
        return signature("GIF", {"gif"});
    if (bytesAt(head, 0, "RIFF") && bytesAt(head, 8, "WEBP"))
        return signature("WebP", {"webp"});
    if (bytesAt(head, 0, "BM"))
        return signature("BMP", {"bmp", "dib"});
    // The explicit length 4 keeps the zero byte: read as a plain C string, the second pattern
    // would end after "MM".
    if (bytesAt(head, 0, QByteArray("II*\0", 4)) || bytesAt(head, 0, QByteArray("MM\0*", 4)))
        return signature("TIFF", {"tif", "tiff", "dng", "nef", "cr2", "arw", "orf", "rw2", "pef", "srw"});
    if (bytesAt(head, 0, QByteArray("\0\0\1\0", 4)))
        return signature("ICO", {"ico", "cur"});
    if (bytesAt(head, 0, "8BPS"))
        return signature("PSD", {"psd"});
    // The brand fills bytes 8 to 11, so 12 bytes are needed before it can be compared whole.
    if (bytesAt(head, 4, "ftyp") && head.size() >= 12) {
        const QByteArray brand = head.mid(8, 4);
        if (brand == "avif" || brand == "avis")
            return signature("AVIF", {"avif"});
        if (brand == "heic" || brand == "heix" || brand == "hevc" || brand == "mif1" || brand == "msf1")
            return signature("HEIC", {"heic", "heif", "hif"});
        // Any other brand counts as video: "isom" ends up here.
        return signature("MP4/MOV", {"mp4", "mov", "m4v", "3gp"});
    }
    if (bytesAt(head, 0, QByteArray("PK\3\4", 4)))
        return signature("ZIP", {"zip", "livp"});
    if (bytesAt(head, 0, "%PDF"))
        return signature("PDF", {"pdf"});
    // The tag may follow an XML declaration, so the whole head is searched, after the
    // fixed-position tests have had their turn.
    if (head.contains("<svg"))
        return signature("SVG", {"svg"});
    return ImageSignature();
}
