#include "updatehelper/filedigest.h"

#include <QCryptographicHash>

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace macupdate {

std::optional<QByteArray> sha256Hex(int fd)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0)
            hash.addData(buffer.data(), int(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            return std::nullopt;
    }
    return hash.result().toHex();
}

} // namespace macupdate
