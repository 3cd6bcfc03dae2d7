/*
 * Runs one OpenSSL digest context through its steps, chained by m_ok: after a failure the later
 * OpenSSL calls are skipped and the result is empty.
 */
#include "updates/sha256digest.h"

#include <openssl/evp.h>

namespace updates {

Sha256Digest::Sha256Digest()
    : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
{
    // The context is tested first because its allocation can return null.
    m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::addData(const char *data, qint64 length)
{
    m_ok = m_ok && EVP_DigestUpdate(m_context.get(), data, size_t(length)) == 1;
}

QByteArray Sha256Digest::result()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    m_ok = m_ok && EVP_DigestFinal_ex(m_context.get(), digest, &length) == 1;
    return m_ok ? QByteArray(reinterpret_cast<const char *>(digest), int(length)) : QByteArray();
}

} // namespace updates
