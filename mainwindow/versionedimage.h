#pragma once

#include "app/documentversion.h"
#include "media/mediarecords.h"

// A decoded picture with the version of the file it was decoded from: the bytes are read first, the picture
// decoded, and the version kept only when the file was still those bytes after the decode. What an edit or a
// Save as of the picture later starts from is then exactly what the picture shows.
struct VersionedImage
{
    LoadedImage record;
    document_version::Version version;
};

// Runs decode (which reads path itself) between reading the file's bytes and checking that it is still that
// version. Worker threads only: it reads the file.
template <typename Decode>
VersionedImage decodeVersioned(const QString &path, Decode decode)
{
    VersionedImage result;
    result.version = document_version::read(path);
    result.record = decode();
    if (!document_version::unchanged(path, result.version))
        result.version = document_version::Version();
    return result;
}
