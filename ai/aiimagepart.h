#pragma once

#include <QString>

class QImage;

// The image part of an AI request: the image fitted within 1536 × 1536 (smooth, only when larger), laid
// on white where it is transparent (JPEG has no alpha and would turn it black), encoded as JPEG quality 86
// and wrapped in a Base64 data URL.
struct AiImagePart
{
    QString dataUrl; // "data:image/jpeg;base64,…"; empty on failure
    bool ok = false;
};

constexpr int kAiImageMaxSide = 1536;
constexpr int kAiImageJpegQuality = 86;

AiImagePart prepareAiImagePart(const QImage &image);
