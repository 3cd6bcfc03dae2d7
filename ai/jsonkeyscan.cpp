/*
 * Walks the JSON bytes once with a stack of open brackets, notes each object's keys as position,
 * length and hash, and looks for a repeat when the object closes. No tree is built: the noted keys
 * point into the caller's bytes, which must stay unchanged during the scan. Strings are consumed
 * whole, so brackets and commas inside them never count as structure. Hashes only bring candidate
 * keys together; the decoded bytes decide.
 */
#include "ai/jsonkeyscan.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A key as it stands in the text: the bytes between its quotes and a hash of its decoded form.
struct KeyRef
{
    quint64 hash = 0;
    int begin = 0;
    // The two bit-fields share 32 bits and have no default value, so both must be set before the
    // key is stored.
    quint32 length : 31;
    quint32 escaped : 1;
    int end() const { return begin + int(length); }
};

// One open bracket. An array gets a level too, so that its commas and strings are not taken for
// those of the object around it.
struct Level
{
    bool object = false;
    // True after "{" and after a comma directly inside the object, false once a key is read. In
    // {"a":"b","c":1} this records a and c but not the value b.
    bool expectKey = false;
    std::vector<KeyRef> keys;
};

constexpr quint64 kFnvOffset = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

// FNV-1a, wrapping at 64 bits. The cast to quint8 keeps bytes from 0x80 up from being
// sign-extended into the high bits.
quint64 hashBytes(const char *data, int size)
{
    quint64 hash = kFnvOffset;
    for (int i = 0; i < size; ++i) {
        hash ^= quint8(data[i]);
        hash *= kFnvPrime;
    }
    return hash;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes must match those of the same character written unescaped, since keys are compared
// bytewise: U+00E9 gives 0xC3 0xA9.
void appendUtf8(QByteArray *out, uint codePoint)
{
    if (codePoint < 0x80) {
        out->append(char(codePoint));
    } else if (codePoint < 0x800) {
        out->append(char(0xc0 | (codePoint >> 6)));
        out->append(char(0x80 | (codePoint & 0x3f)));
    } else if (codePoint < 0x10000) {
        out->append(char(0xe0 | (codePoint >> 12)));
        out->append(char(0x80 | ((codePoint >> 6) & 0x3f)));
        out->append(char(0x80 | (codePoint & 0x3f)));
    } else {
        out->append(char(0xf0 | (codePoint >> 18)));
        out->append(char(0x80 | ((codePoint >> 12) & 0x3f)));
        out->append(char(0x80 | ((codePoint >> 6) & 0x3f)));
        out->append(char(0x80 | (codePoint & 0x3f)));
    }
}

// Reads \uXXXX at data[i] (pointing at the backslash); -1 when it is not one.
int escapedUnit(const char *data, int i, int end)
{
    // The length is tested first, so no byte past the key's end is read.
    if (i + 6 > end || data[i] != '\\' || data[i + 1] != 'u')
        return -1;
    int value = 0;
    for (int k = 2; k < 6; ++k) {
        const int digit = hexValue(data[i + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The key's bytes with its escapes decoded, as UTF-8 (a lone surrogate in its three-byte form, which no
// unescaped key can hold).
QByteArray decodedKey(const char *data, const KeyRef &key)
{
    const int end = key.end();
    QByteArray out;
    out.reserve(int(key.length));
    int i = key.begin;
    while (i < end) {
        const char c = data[i];
        if (c != '\\' || i + 1 >= end) {
            out.append(c);
            ++i;
            continue;
        }
        const char next = data[i + 1];
        if (next != 'u') {
            switch (next) {
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            default: out.append(next); break; // \" \\ \/ and anything the reader would refuse
            }
            i += 2;
            continue;
        }
        const int unit = escapedUnit(data, i, end);
        if (unit < 0) {
            out.append(data + i, 2);
            i += 2;
            continue;
        }
        i += 6;
        uint codePoint = uint(unit);
        if (unit >= 0xd800 && unit < 0xdc00) {
            const int low = escapedUnit(data, i, end);
            if (low >= 0xdc00 && low < 0xe000) {
                codePoint = 0x10000 + ((uint(unit) - 0xd800) << 10) + (uint(low) - 0xdc00);
                i += 6;
            }
        }
        appendUtf8(&out, codePoint);
    }
    return out;
}

// Whether two of an object's keys decode alike. Equal hashes are told apart by their decoded keys, so a
// collision never refuses a sound text.
bool repeats(std::vector<KeyRef> &keys, const char *data)
{
    if (keys.size() < 2)
        return false;
    // Sorting puts equal hashes side by side without comparing every pair. The keys' order in the
    // text is lost, which is harmless because only a repeat is asked for.
    std::sort(keys.begin(), keys.end(), [](const KeyRef &a, const KeyRef &b) { return a.hash < b.hash; });
    size_t group = 0;
    while (group < keys.size()) {
        size_t next = group + 1;
        while (next < keys.size() && keys[next].hash == keys[group].hash)
            ++next;
        if (next - group > 1) {
            // Plain keys are compared where they stand in the text; only escaped ones are decoded.
            std::vector<QByteArray> decoded;
            std::vector<std::pair<const char *, int>> views;
            views.reserve(next - group);
            for (size_t k = group; k < next; ++k) {
                if (keys[k].escaped)
                    decoded.push_back(decodedKey(data, keys[k]));
            }
            // Both loops visit the group in the same order, which keeps this index in step with
            // the decoded keys.
            size_t escapedIndex = 0;
            for (size_t k = group; k < next; ++k) {
                if (keys[k].escaped) {
                    const QByteArray &key = decoded[escapedIndex++];
                    views.emplace_back(key.constData(), key.size());
                } else {
                    views.emplace_back(data + keys[k].begin, int(keys[k].length));
                }
            }
            const auto less = [](const std::pair<const char *, int> &a, const std::pair<const char *, int> &b) {
                // The shared prefix decides first, then the shorter key goes first ("ab" before
                // "abc"), so equal keys end up as neighbours.
                const int common = std::memcmp(a.first, b.first, size_t(qMin(a.second, b.second)));
                return common != 0 ? common < 0 : a.second < b.second;
            };
            const auto equal = [](const std::pair<const char *, int> &a, const std::pair<const char *, int> &b) {
                return a.second == b.second && std::memcmp(a.first, b.first, size_t(a.second)) == 0;
            };
            std::sort(views.begin(), views.end(), less);
            if (std::adjacent_find(views.begin(), views.end(), equal) != views.end())
                return true;
        }
        group = next;
    }
    return false;
}

} // namespace

bool jsonRepeatsKey(const QByteArray &json)
{
    const char *data = json.constData();
    const int size = json.size();
    std::vector<Level> open;
    for (int i = 0; i < size; ++i) {
        switch (data[i]) {
        case '{':
            open.push_back(Level{true, true, {}});
            break;
        case '[':
            open.push_back(Level{false, false, {}});
            break;
        case '}':
        case ']':
            if (open.empty())
                return false; // not JSON
            // Checked before the pop discards the keys. Each object has its own list, so
            // {"a":{"a":1}} holds no repeat.
            if (open.back().object && repeats(open.back().keys, data))
                return true;
            open.pop_back();
            break;
        case ',':
            if (!open.empty() && open.back().object)
                open.back().expectKey = true;
            break;
        case '"': {
            KeyRef key;
            key.begin = i + 1;
            key.escaped = 0;
            int j = key.begin;
            // The byte after a backslash is skipped, so \" does not end the string. A backslash at
            // the very end leaves j one past size, hence the >= below.
            while (j < size && data[j] != '"') {
                if (data[j] == '\\') {
                    key.escaped = 1;
                    ++j;
                }
                ++j;
            }
            if (j >= size)
                return false; // the text ends inside a string
            key.length = quint32(j - key.begin);
            if (!open.empty() && open.back().object && open.back().expectKey) {
                open.back().expectKey = false;
                if (key.escaped) {
                    const QByteArray decoded = decodedKey(data, key);
                    key.hash = hashBytes(decoded.constData(), decoded.size());
                } else {
                    key.hash = hashBytes(data + key.begin, int(key.length));
                }
                open.back().keys.push_back(key);
            }
            // Leaves i on the closing quote, which the loop's increment then passes.
            i = j;
            break;
        }
        default:
            break;
        }
    }
    // Objects the text leaves open: the reader fails on them, but nothing is lost by looking.
    for (Level &level : open) {
        // For example, {"a":1,"a":2 without its closing brace is still answered true here.
        if (level.object && repeats(level.keys, data))
            return true;
    }
    return false;
}
