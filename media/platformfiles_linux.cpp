#include "media/platformfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform_files {

namespace {

bool statPath(const QString &path, struct stat *st)
{
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::stat(native.constData(), st) == 0;
}

// UTF-8, except that a byte which starts or continues no well-formed sequence reads as U+DC00 + the byte and
// writes back as that byte, so that any byte string reads as text and writes back unchanged. Such a byte is
// therefore no decoding failure: Qt lists a folder's entry only when its name decodes without one. Streamed
// input (a decoder, a text stream) keeps a sequence cut at the end of one piece for the next, in the state's
// own data rather than in its count of remaining characters, which Qt's listing also reads as a failure. No
// byte-order mark is read or written: a name that begins with one keeps it.
class NameBytesCodec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 (name bytes kept)"); }
    int mibEnum() const override { return -1060; } // not UTF-8's 106, which stays with Qt's own codec

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        QByteArray joined;
        if (state && state->state_data[1] > 0) {
            for (uint i = 0; i < state->state_data[1]; ++i)
                joined.append(char((state->state_data[0] >> (8 * i)) & 0xff));
            joined.append(in, length);
            state->state_data[0] = 0;
            state->state_data[1] = 0;
            in = joined.constData();
            length = joined.size();
        }
        const auto *bytes = reinterpret_cast<const uchar *>(in);
        QString text;
        text.reserve(length);
        int at = 0;
        while (at < length) {
            const uchar lead = bytes[at];
            if (lead < 0x80) {
                text.append(QChar(lead));
                ++at;
                continue;
            }
            bool cut = false;
            const int size = sequenceSize(bytes + at, length - at, &cut);
            if (cut && state) {
                // The rest of this sequence comes with the next piece.
                for (int i = 0; at + i < length; ++i)
                    state->state_data[0] |= uint(bytes[at + i]) << (8 * i);
                state->state_data[1] = uint(length - at);
                break;
            }
            if (size == 0) {
                text.append(QChar(ushort(0xdc00 | lead)));
                ++at;
                continue;
            }
            uint code = lead & (size == 2 ? 0x1f : size == 3 ? 0x0f : 0x07);
            for (int i = 1; i < size; ++i)
                code = (code << 6) | (bytes[at + i] & 0x3f);
            if (QChar::requiresSurrogates(code)) {
                text.append(QChar(QChar::highSurrogate(code)));
                text.append(QChar(QChar::lowSurrogate(code)));
            } else {
                text.append(QChar(ushort(code)));
            }
            at += size;
        }
        return text;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        const char replacement = state && (state->flags & ConvertInvalidToNull) ? '\0' : '?';
        QByteArray bytes;
        bytes.reserve(length * 3);
        ushort high = 0;
        if (state && state->state_data[1] > 0) {
            high = ushort(state->state_data[0]);
            state->state_data[0] = 0;
            state->state_data[1] = 0;
        }
        const auto appendCode = [&bytes](uint code) {
            if (code < 0x80) {
                bytes.append(char(code));
            } else if (code < 0x800) {
                bytes.append(char(0xc0 | (code >> 6)));
                bytes.append(char(0x80 | (code & 0x3f)));
            } else if (code < 0x10000) {
                bytes.append(char(0xe0 | (code >> 12)));
                bytes.append(char(0x80 | ((code >> 6) & 0x3f)));
                bytes.append(char(0x80 | (code & 0x3f)));
            } else {
                bytes.append(char(0xf0 | (code >> 18)));
                bytes.append(char(0x80 | ((code >> 12) & 0x3f)));
                bytes.append(char(0x80 | ((code >> 6) & 0x3f)));
                bytes.append(char(0x80 | (code & 0x3f)));
            }
        };
        const auto invalid = [&bytes, state, replacement] {
            bytes.append(replacement);
            if (state)
                ++state->invalidChars;
        };
        for (int i = 0; i < length; ++i) {
            const ushort unit = in[i].unicode();
            if (high) {
                const ushort first = high;
                high = 0;
                if (QChar::isLowSurrogate(unit)) {
                    appendCode(QChar::surrogateToUcs4(first, unit));
                    continue;
                }
                invalid();
            }
            if (QChar::isHighSurrogate(unit)) {
                high = unit;
            } else if (unit >= 0xdc80 && unit <= 0xdcff) {
                bytes.append(char(unit & 0xff)); // a byte of a name that is not UTF-8
            } else if (QChar::isLowSurrogate(unit)) {
                invalid();
            } else {
                appendCode(unit);
            }
        }
        if (high) {
            if (state) {
                state->state_data[0] = high;
                state->state_data[1] = 1;
            } else {
                invalid();
            }
        }
        return bytes;
    }

private:
    // The length of the well-formed UTF-8 sequence of two to four bytes at `bytes`, or 0 when there is none;
    // *cut tells that the bytes available so far are the start of one that goes on past `available`.
    static int sequenceSize(const uchar *bytes, int available, bool *cut)
    {
        *cut = false;
        const uchar lead = bytes[0];
        int size = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            size = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            size = 3;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f; // U+D800 to U+DFFF are no characters
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            size = 4;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else {
            return 0;
        }
        for (int i = 1; i < size; ++i) {
            if (i >= available) {
                *cut = true;
                return 0;
            }
            const uchar next = bytes[i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
                return 0;
        }
        return size;
    }
};

bool fail(int code, RenameFailure *failure, QString *error, int *systemError)
{
    if (systemError)
        *systemError = code;
    if (failure)
        *failure = code == EEXIST || code == ENOTEMPTY ? RenameFailure::TargetExists : RenameFailure::Other;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

} // namespace

bool renameNoReplace(const QString &from, const QString &to, RenameFailure *failure, QString *error,
                     int *systemError)
{
    if (failure)
        *failure = RenameFailure::None;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (source.isEmpty() || target.isEmpty())
        return fail(ENOENT, failure, error, systemError);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int code = errno;
    if (code != EINVAL && code != ENOSYS)
        return fail(code, failure, error, systemError);
    // The file system cannot rename without replacing. A hard link is created only when the name is free,
    // so link plus unlink keeps the same guarantee where links exist.
    if (::link(source.constData(), target.constData()) != 0)
        return fail(errno, failure, error, systemError);
    if (::unlink(source.constData()) != 0) {
        const int unlinkCode = errno;
        ::unlink(target.constData());
        return fail(unlinkCode, failure, error, systemError);
    }
    return true;
}

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (!source.isEmpty() && !target.isEmpty() && ::rename(source.constData(), target.constData()) == 0)
        return true;
    return fail(source.isEmpty() || target.isEmpty() ? ENOENT : errno, nullptr, error, nullptr);
}

bool sameFileIdentity(const QString &first, const QString &second)
{
    struct stat a;
    struct stat b;
    if (!statPath(first, &a) || !statPath(second, &b))
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

AttributeLosses copyAttributes(const QString &from, int toFd)
{
    AttributeLosses losses;
    const QByteArray source = QFile::encodeName(from);
    struct stat old;
    struct stat now;
    if (source.isEmpty() || toFd < 0 || ::stat(source.constData(), &old) != 0 || ::fstat(toFd, &now) != 0)
        return losses;
    auto note = [&losses](int code) {
        if (losses.error.isEmpty())
            losses.error = QString::fromLocal8Bit(std::strerror(code));
    };
    if (now.st_gid != old.st_gid && ::fchown(toFd, uid_t(-1), old.st_gid) != 0) {
        note(errno);
        const struct group *entry = ::getgrgid(old.st_gid);
        losses.group = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(old.st_gid);
    }

    // The list of names, read again while it grows between the two calls.
    std::vector<char> names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(source.constData(), nullptr, 0);
        if (size <= 0)
            return losses;
        names.resize(size_t(size));
        const ssize_t got = ::listxattr(source.constData(), names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE)
            return losses;
        names.clear();
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const char *name = names.data() + at;
        const size_t length = std::strlen(name);
        at += length + 1;
        if (length == 0)
            continue;
        const bool user = std::strncmp(name, "user.", 5) == 0;
        // A new file gets its security label from the system's policy, and capabilities mean nothing on a
        // picture: those stay as the system made them.
        if (std::strncmp(name, "security.", 9) == 0)
            continue;
        bool copied = false;
        int code = 0;
        for (int attempt = 0; attempt < 4 && !copied; ++attempt) {
            const ssize_t size = ::getxattr(source.constData(), name, nullptr, 0);
            if (size < 0) {
                code = errno;
                break;
            }
            value.resize(size_t(size));
            const ssize_t got = ::getxattr(source.constData(), name, value.data(), value.size());
            if (got < 0) {
                code = errno;
                if (code == ERANGE)
                    continue;
                break;
            }
            copied = ::fsetxattr(toFd, name, value.data(), size_t(got), 0) == 0;
            if (!copied) {
                code = errno;
                break;
            }
        }
        // An attribute that vanished from the old file meanwhile is not lost.
        if (!copied && code != ENODATA && user) {
            note(code);
            losses.attributes << QString::fromLocal8Bit(name, int(length));
        }
    }
    return losses;
}

void keepFileNameBytes()
{
    QTextCodec *locale = QTextCodec::codecForLocale();
    if (!locale || locale->mibEnum() != 106)
        return; // another encoding, or done already
    // Qt owns every codec once made, and deletes them when the program ends.
    QTextCodec::setCodecForLocale(new NameBytesCodec);
}

} // namespace platform_files

namespace {
void keepFileNameBytesAtStart()
{
    platform_files::keepFileNameBytes();
}
} // namespace

// Before anything reads a name or an argument: the application object runs this as it is created.
Q_COREAPP_STARTUP_FUNCTION(keepFileNameBytesAtStart)
