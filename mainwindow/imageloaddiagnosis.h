#pragma once

#include <QByteArray>
#include <QStringList>

// The format that a file's first bytes show, whatever its name says.
struct ImageSignature {
    // A static ASCII name; null when no signature matched.
    const char *formatName = nullptr;
    // The lower-case file extensions that belong to the format.
    QStringList extensions;
};

// Tests the leading bytes of a file (512 are enough) against the signatures of the image and container
// formats a viewer meets; data too short for a signature never matches it.
ImageSignature detectImageSignature(const QByteArray &head);
