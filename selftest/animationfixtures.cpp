/*
 * Keeps two small animations as base64 text and decodes them afresh on each call, so the test
 * needs no files beside the program and the caller gets plain bytes to write out.
 */
#include "selftest/animationfixtures.h"

namespace animation_fixtures {

QByteArray gif()
{
    return QByteArray::fromBase64(
        "R0lGODlhEAAQAPAAAP8AAAAAACH5BAAPAAAAIf8LTkVUU0NBUEUyLjADAQAAACwAAAAAEAAQAAACDoSPqcvtD6OctNqLsz4FACH5BAAPAAAA"
        "LAAAAAAQABAAgAAA/wAAAAIOhI+py+0Po5y02ouzPgUAOw==");
}

QByteArray webp()
{
    return QByteArray::fromBase64(
        "UklGRr4AAABXRUJQVlA4WAoAAAACAAAADwAADwAAQU5JTQYAAAAAAAAAAABBTk1GRAAAAAAAAAAAAA8AAA8AAJYAAAJWUDggLAAAAJABAJ0B"
        "KhAAEAACwEwloAJ0ugADmAD+7kMf7mxzi3BX/20P/1of/rQ/6UAAQU5NRkYAAAAAAAAAAAAPAAAPAACWAAAAVlA4IC4AAAC0AQCdASoQABAA"
        "AABMJaACdAEO/gLsAP74Ryo/9tD//20P//bQ/6jvBskU5IAA");
}

} // namespace animation_fixtures
