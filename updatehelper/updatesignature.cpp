/*
 * Checks an RSA signature with OpenSSL: the key bytes are decoded into a key object, its size is
 * checked, and the message is then hashed and verified in one call. Every failing step gives the
 * same false, so a caller cannot tell a bad key from a bad signature. Smart pointers own the
 * OpenSSL objects, so early returns free them.
 */
#include "updatehelper/updatesignature.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace updatesignature {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX *context) const { OSSL_DECODER_CTX_free(context); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// Only the bare PKCS#1 RSAPublicKey structure is accepted, and it must fill the key bytes exactly.
std::unique_ptr<EVP_PKEY, PkeyFree> importKey(const unsigned char *key, std::size_t keyLength)
{
    EVP_PKEY *raw = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> decoder(OSSL_DECODER_CTX_new_for_pkey(
        &raw, "DER", "type-specific", "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!decoder)
        return nullptr;
    const unsigned char *data = key;
    std::size_t remaining = keyLength;
    const bool decoded = OSSL_DECODER_from_data(decoder.get(), &data, &remaining) == 1;
    // Takes ownership before the check below, so a key that decoded but left bytes over is still
    // freed.
    std::unique_ptr<EVP_PKEY, PkeyFree> imported(raw);
    // The decoder lowers remaining by what it consumed; a rest means extra bytes follow the key.
    if (!decoded || remaining != 0)
        return nullptr;
    return imported;
}

} // namespace

bool verify(const unsigned char *message, std::size_t messageLength, const unsigned char *signature,
            std::size_t signatureLength, const unsigned char *key, std::size_t keyLength)
{
    if (!key || keyLength == 0 || !signature || signatureLength == 0)
        return false;
    const auto publicKey = importKey(key, keyLength);
    if (!publicKey)
        return false;
    if (EVP_PKEY_get_bits(publicKey.get()) < kMinimumKeyBits)
        return false;
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context)
        return false;
    // Owned by the digest context and freed with it, so it gets no smart pointer.
    EVP_PKEY_CTX *keyContext = nullptr;
    if (EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, publicKey.get()) != 1)
        return false;
    if (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1)
        return false;
    // Stands in for a null message, which is verified as zero bytes whatever length was passed.
    static const unsigned char empty = 0;
    return EVP_DigestVerify(context.get(), signature, signatureLength, message ? message : &empty,
                            message ? messageLength : 0) == 1;
}

} // namespace updatesignature
