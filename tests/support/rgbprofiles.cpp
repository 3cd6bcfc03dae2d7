/*
 * Builds ICC profiles in memory with LittleCMS. Each public function supplies primaries and a
 * newly built tone curve to one helper, which adds the white point and a description and returns
 * the serialised bytes, or an empty array on failure.
 */
#include "support/rgbprofiles.h"

#include <lcms2.h>

namespace rgb_profiles {

namespace {

QByteArray profileBytes(const cmsCIExyYTRIPLE &primaries, cmsToneCurve *curve, const char *description)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1};
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The helper owns the curve it is passed and frees it here, before the check, so that a failed
    // profile does not leak it.
    cmsFreeToneCurve(curve);
    if (!profile)
        return QByteArray();
    cmsMLU *text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    QByteArray bytes;
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only reports the size needed; the second fills the array.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

QByteArray adobeRgb()
{
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    return profileBytes(primaries, cmsBuildGamma(nullptr, 563.0 / 256.0), "Test Adobe RGB (1998)");
}

QByteArray displayP3()
{
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    // The sRGB curve: type 4, (a x + b)^g above d, c x below.
    const double parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return profileBytes(primaries, cmsBuildParametricToneCurve(nullptr, 4, parameters), "Test Display P3");
}

} // namespace rgb_profiles
