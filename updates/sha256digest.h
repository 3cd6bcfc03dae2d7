#pragma once

#include <QByteArray>

#include <memory>

struct evp_md_ctx_st;

namespace updates {

// A running SHA-256 over OpenSSL's digest, which uses the processor's SHA extensions: the download feeds every
// received byte of archives up to 8 GiB through it on the GUI thread, where Qt's own SHA-256 would be the slowest
// step of the download. One thread at a time.
class Sha256Digest
{
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest &) = delete;
    Sha256Digest &operator=(const Sha256Digest &) = delete;

    void addData(const char *data, qint64 length);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // The 32-byte digest of everything added; empty when the digest failed. Ends this digest.
    QByteArray result();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st *)> m_context;
    bool m_ok = true;
};

} // namespace updates
