/*
 * Hashes a descriptor from its current offset to its end in fixed-size pieces, so memory use does
 * not grow with the file; a caller that has already read from it must seek back first.
 */
#include "updatehelper/filedigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace macupdate {

std::optional<QByteArray> sha256Hex(int fd)
{
    // OpenSSL's digest uses the processor's SHA extensions where present: archives run to gigabytes.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            if (EVP_DigestUpdate(context.get(), buffer.data(), size_t(n)) != 1)
                return std::nullopt;
        } else if (n == 0) {
            // Only end of input leads to a digest; an interrupted read is repeated, and other
            // errors give nothing, so a partial hash is not returned.
            break;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    // The 32 digest bytes become 64 characters.
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

} // namespace macupdate
