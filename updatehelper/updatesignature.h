#pragma once

#include <cstddef>

// The release signature: RSA PKCS#1 v1.5 over the SHA-256 digest of the message.
namespace updatesignature {

constexpr int kMinimumKeyBits = 3072;

// True when signature is a valid signature of message under key, the DER encoding of an RSA public key in
// its PKCS#1 RSAPublicKey form of at least 3,072 bits. An empty key or signature fails; an empty message is
// allowed.
bool verify(const unsigned char *message, std::size_t messageLength, const unsigned char *signature,
            std::size_t signatureLength, const unsigned char *key, std::size_t keyLength);

} // namespace updatesignature
