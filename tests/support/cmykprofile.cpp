/*
 * Builds ICC profiles in memory with LittleCMS and returns them as bytes. For the two CMYK
 * profiles a sampler function turns each grid point of a lookup table into a colour or an ink mix,
 * using a transform handed to it as cargo, and the finished table is written into the profile as a
 * tag. The transforms therefore have to live until the sampling is over, and the tags have to be
 * written before describedAndSaved() closes the profile. The grey and sRGB profiles come from
 * LittleCMS's own constructors and are only saved.
 */
#include "support/cmykprofile.h"

#include <lcms2.h>

#include <algorithm>

namespace cmyk_profile {

namespace {

// Saves twice: a call without a buffer yields the size, the second fills a buffer of that size. A
// null profile or a failed call gives an empty array. The profile stays open, so closing it is
// left to the caller.
QByteArray saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return QByteArray();
    QByteArray bytes(int(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return QByteArray();
    return bytes;
}

// The profile's bytes, named `name` (description and copyright) with the D50 white point, and the profile
// closed.
QByteArray describedAndSaved(cmsHPROFILE profile, const char *name)
{
    // One text serves both tags, since cmsWriteTag stores a copy of its own; that is also why it
    // can be freed below.
    cmsMLU *text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", name);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsWriteTag(profile, cmsSigCopyrightTag, text);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    const QByteArray bytes = saved(profile);
    cmsMLUfree(text);
    cmsCloseProfile(profile);
    return bytes;
}

// The press: every channel of the sample in 0 ... 65535, 0 being no ink, to Lab through sRGB.
int pressSample(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // Full black still lets 15% of the light through, so black ink alone is a dark grey.
    const double black = 1 - 0.85 * k;
    // The leading factors are the bare paper, the small ones the leaks. Full cyan alone gives red
    // 0.96 * 0.08 = 0.077 but also takes green from 0.95 to 0.9025.
    double rgb[3] = {0.96 * (1 - 0.92 * c - 0.08 * m) * black, 0.95 * (1 - 0.85 * m - 0.10 * y - 0.05 * c) * black,
                     0.90 * (1 - 0.80 * y - 0.15 * m) * black};
    // The weights of red and of green add up to 1, so full inks reach 0 and rounding may land just
    // below it.
    for (double &v : rgb)
        v = v < 0 ? 0 : v;
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // A sampler that returns 0 stops the sampling.
    return 1;
}

// The plain formula, ink (0 ... 65535, 0 being none) to Lab through sRGB.
int plainInkSample(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // Half cyan with half black gives red 0.5 * 0.5 = 0.25, and 0.5 for green and blue.
    const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// And back: Lab to sRGB, clipped, to ink.
int plainColourSample(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), &lab, rgb, 1);
    for (double &v : rgb)
        v = v < 0 ? 0 : v > 1 ? 1 : v;
    // Black is taken out first and the inks are measured against what is left. For (0.5, 0.25,
    // 0.5) white is 0.5, so the result is 0, 32768, 0 and black 32768. Pure black has no white to
    // divide by and gets black ink alone.
    const double white = std::max(rgb[0], std::max(rgb[1], rgb[2]));
    const double k = 1 - white;
    for (int i = 0; i < 3; ++i)
        out[i] = cmsUInt16Number(white > 0 ? (1 - rgb[i] / white) * 65535 + 0.5 : 0);
    out[3] = cmsUInt16Number(k * 65535 + 0.5);
    return 1;
}

// A pipeline of identity curves, the sampled table and identity curves again. The grid has
// `points` to the power of `in` nodes: 9^4 = 6561 from ink, 33^3 = 35937 from Lab. The sampler
// runs during this call only. The pipeline owns its stages, and the caller frees the pipeline.
cmsPipeline *table(int in, int out, int points, cmsSAMPLER16 sampler, void *cargo)
{
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(in), cmsUInt32Number(out));
    cmsStage *clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points), cmsUInt32Number(in),
                                            cmsUInt32Number(out), nullptr);
    cmsStageSampleCLut16bit(clut, sampler, cargo, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(in), nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(out), nullptr));
    return pipeline;
}

} // namespace

QByteArray plainProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
    cmsHTRANSFORM fromLab = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
    // A transform keeps what it needs of its profiles, so they can be closed once it is made.
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    if (!toLab || !fromLab)
        return QByteArray();
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Version 4 makes LittleCMS store the tables as lutAToB and lutBToA types, and matches the Lab
    // encoding the samplers use.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline *toColours = table(4, 3, 9, plainInkSample, toLab);
    cmsPipeline *toInk = table(3, 4, 33, plainColourSample, fromLab);
    // The perceptual and the relative colorimetric intent share one table in each direction.
    for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag})
        cmsWriteTag(profile, tag, toColours);
    for (const cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag})
        cmsWriteTag(profile, tag, toInk);
    const QByteArray bytes = describedAndSaved(profile, "Plain ink");
    cmsPipelineFree(toColours);
    cmsPipelineFree(toInk);
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(fromLab);
    return bytes;
}

QByteArray pressProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    if (!toLab)
        return QByteArray();

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    // A lutAToBType holds curves around its table: identity ones here.
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // 7^4 = 2401 nodes of three 16-bit values make 14,406 bytes, nearly the whole profile.
    cmsStage *table = cmsStageAllocCLut16bit(nullptr, 7, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, pressSample, toLab, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // Only the direction from ink is written: the profile can be converted from, not into.
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    const QByteArray bytes = describedAndSaved(profile, "Test press");
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    return bytes;
}

QByteArray greyProfile()
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    const QByteArray bytes = saved(grey);
    // Unlike describedAndSaved(), saved() leaves the profile open.
    if (grey)
        cmsCloseProfile(grey);
    cmsFreeToneCurve(curve);
    return bytes;
}

QByteArray srgbProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const QByteArray bytes = saved(srgb);
    if (srgb)
        cmsCloseProfile(srgb);
    return bytes;
}

} // namespace cmyk_profile
