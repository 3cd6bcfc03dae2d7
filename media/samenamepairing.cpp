/*
 * Matches a still photo with the separate video file that holds its moving part. Same-name
 * siblings are tried first, and the first that passes is returned; if none does and the photo
 * carries a content identifier, the rest of its folder is searched for that identifier. An
 * identifier on either side decides by equality alone, and shape and time are compared only when
 * both sides lack one. Whichever way a video matches, its record is returned only after the box
 * check over the whole file succeeds.
 */
#include "media/samenamepairing.h"

#include "media/containerboxes.h"
#include "media/filetimes.h"
#include "media/motionphoto.h"
#include "media/photocapture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cmath>

namespace {

std::atomic_bool pairingEnabled{true};

constexpr qint64 maxMovieDurationMs = 5000;
// Relative, not absolute: against 4:3 (1.333) it admits ratios from about 1.307 to 1.360.
constexpr double aspectTolerance = 0.02;
constexpr qint64 captureTimeToleranceSeconds = 10;
constexpr int zoneStepSeconds = 1800;
constexpr int zoneLimitSeconds = 14 * 3600;
// Running into either limit gives no pair at all, even when a match was already found, because an
// unread file could carry the same identifier.
constexpr int maxFolderEntries = 4096;
constexpr int maxOpenedCandidates = 256;

bool withinRelative(double value, double reference)
{
    return std::abs(value / reference - 1.0) <= aspectTolerance;
}

bool nearStandardRatio(double aspect)
{
    // Portrait ratios are inverted first, so 3:4 (0.75) is compared as 1.333.
    const double a = aspect < 1.0 ? 1.0 / aspect : aspect;
    for (const double ratio : {1.0, 4.0 / 3.0, 3.0 / 2.0, 16.0 / 9.0}) {
        if (withinRelative(a, ratio))
            return true;
    }
    return false;
}

MotionPhotoInfo pairedRecord(const QString &videoPath, const QFile &video, qint64 photoSize)
{
    MotionPhotoInfo record;
    record.pairedVideoPath = QFileInfo(videoPath).absoluteFilePath();
    record.videoSize = video.size();
    record.photoSize = photoSize;
    record.pairedVideoModifiedMs = fileModifiedMs(QFileInfo(videoPath));
    return record;
}

// The record's size must come from this same open file, since it sets the range to check: from
// byte 0 to the end.
bool verifiesOn(QFile &video, const MotionPhotoInfo &record, const CancelFlag &cancel)
{
    return record.hasMotionVideo()
        && verifyVideoBoxRange(&video, 0, record.videoSize, record.videoSize, false, cancel);
}

} // namespace

bool canHaveSameNameVideo(const QString &photoPath)
{
    static const QStringList photoSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                           QStringLiteral("heif")};
    return photoSuffixes.contains(QFileInfo(photoPath).suffix().toLower());
}

QStringList sameNameVideoCandidates(const QString &path)
{
    static const char *const suffixes[] = {"mov", "MOV", "Mov", "mp4", "MP4", "Mp4"};
    const QFileInfo info(path);
    // Only the last suffix is replaced: "a.b.jpg" looks for "a.b.mov", not "a.mov".
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    QStringList found;
    for (const char *suffix : suffixes) {
        const QFileInfo sibling(base + QLatin1String(suffix));
        if (sibling.exists() && sibling.isFile())
            found.append(sibling.absoluteFilePath());
    }
    return found;
}

void setSameNamePairingEnabled(bool enabled)
{
    pairingEnabled.store(enabled, std::memory_order_release);
}

bool sameNamePairingEnabled()
{
    return pairingEnabled.load(std::memory_order_acquire);
}

bool similarToPhoto(const PhotoCaptureInfo &photo, const QuickTimeMovieInfo &movie)
{
    if (movie.durationMs < 1 || movie.durationMs > maxMovieDurationMs || movie.videoTrackCount < 1
        || movie.audioTrackCount > 1 || movie.hasChapters)
        return false;

    QSize photoSize = photo.pixelSize;
    // EXIF orientations 5 to 8 swap the axes, so a 4032 x 3024 photo with orientation 6 is
    // compared as 3024 x 4032.
    if (photo.orientation >= 5)
        photoSize.transpose();
    QSize videoSize = movie.videoPixelSize;
    if (movie.rotationDegrees == 90 || movie.rotationDegrees == 270)
        videoSize.transpose();
    // Also keeps the divisions below away from zero.
    if (photoSize.width() < 1 || photoSize.height() < 1 || videoSize.width() < 1 || videoSize.height() < 1)
        return false;

    const bool photoTimeValid = photo.captureTime.isValid();
    const bool movieTimeValid = movie.creationTime.isValid();
    // A time on one side only is a mismatch; with none on either side, the shape alone decides,
    // and then only by the strict ratio test.
    if (photoTimeValid != movieTimeValid)
        return false;

    const double p = double(photoSize.width()) / photoSize.height();
    const double v = double(videoSize.width()) / videoSize.height();
    const bool aspectsAgree = withinRelative(p, v);
    if (!photoTimeValid)
        return aspectsAgree;
    // A live photo's movie is often cropped to another standard ratio than the still: accept any two
    // standard ratios of the same orientation.
    const bool shapesFit = aspectsAgree || ((p >= 1.0) == (v >= 1.0) && nearStandardRatio(p) && nearStandardRatio(v));
    // A 4:3 still passes with a 16:9 movie, but a 3:4 still does not.
    if (!shapesFit)
        return false;

    // The photo's time is the camera's wall clock labelled UTC; the movie's creation time is real UTC.
    const qint64 d = photo.captureTime.toSecsSinceEpoch() - movie.creationTime.toSecsSinceEpoch()
        - (photo.hasUtcOffset ? photo.utcOffsetSeconds : 0);
    // Photo 14:00:00 at +02:00, movie 12:00:03 UTC: 7200 - 3 - 7200 = -3, accepted.
    if (photo.hasUtcOffset)
        return std::abs(d) <= captureTimeToleranceSeconds;
    // Without an offset, d still contains the time zone, so it must lie near some half-hour step.
    // The same pair gives 7197, 3 seconds from +02:00; a movie from 12:10:00 gives 6600, 600
    // seconds from the nearest step, and fails.
    for (int zone = -zoneLimitSeconds; zone <= zoneLimitSeconds; zone += zoneStepSeconds) {
        if (std::abs(d - zone) <= captureTimeToleranceSeconds)
            return true;
    }
    return false;
}

MotionPhotoInfo findPairedVideo(const QString &photoPath, const PhotoCaptureInfo &capture, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return {};
    const QFileInfo photo(photoPath);
    if (!canHaveSameNameVideo(photoPath))
        return {};
    const qint64 photoSize = photo.size();
    const QString folder = photo.absolutePath();

    // A video reached under several spellings (case-insensitive volumes) is examined once.
    QStringList examined;

    const QStringList candidates = sameNameVideoCandidates(photoPath);
    for (const QString &candidatePath : candidates) {
        const QString canonical = QFileInfo(candidatePath).canonicalFilePath();
        if (examined.contains(canonical))
            continue;
        // Noted before opening, so the folder search below also skips siblings that were
        // unreadable or did not match.
        examined.append(canonical);

        QFile video(candidatePath);
        if (!video.open(QIODevice::ReadOnly))
            continue;
        const QuickTimeMovieInfo movie = readQuickTimeMovieInfo(&video, cancel, 0, -1);
        if (!movie.found)
            continue;
        MotionPhotoInfo record = pairedRecord(candidatePath, video, photoSize);
        // An identifier on just one side compares unequal, and such a video never falls through to
        // the likeness test.
        if (!capture.contentIdentifier.isEmpty() || !movie.contentIdentifier.isEmpty()) {
            if (capture.contentIdentifier != movie.contentIdentifier)
                continue;
            record.contentIdentifier = capture.contentIdentifier;
            if (verifiesOn(video, record, cancel))
                return record;
            continue;
        }
        if (!sameNamePairingEnabled() || !similarToPhoto(capture, movie))
            continue;
        record.pairedByFileName = true;
        if (verifiesOn(video, record, cancel))
            return record;
    }

    if (capture.contentIdentifier.isEmpty())
        return {};

    // The photo carries an identifier but no same-name video has it: the movie may have been renamed.
    QDirIterator entries(folder, QDir::Files | QDir::NoSymLinks);
    int visited = 0;
    int opened = 0;
    MotionPhotoInfo accepted;
    while (entries.hasNext()) {
        // Tested only while another entry is waiting: a folder of exactly 4096 files is searched
        // to its end, one of 4097 gives no pair.
        if (isCancelled(cancel) || visited >= maxFolderEntries)
            return {};
        const QString entryPath = entries.next();
        ++visited;
        const QFileInfo entry = entries.fileInfo();
        if (!isPairableVideoSuffix(entry.suffix()) || examined.contains(entry.canonicalFilePath()))
            continue;
        if (opened >= maxOpenedCandidates)
            return {};
        // Counted before the open, so files that fail to open use up the limit too.
        ++opened;
        QFile video(entryPath);
        if (!video.open(QIODevice::ReadOnly))
            continue;
        const QuickTimeMovieInfo movie = readQuickTimeMovieInfo(&video, cancel, 0, -1);
        if (!movie.found || movie.contentIdentifier != capture.contentIdentifier)
            continue;
        MotionPhotoInfo record = pairedRecord(entryPath, video, photoSize);
        record.contentIdentifier = capture.contentIdentifier;
        // Checked before the duplicate test, so a damaged copy with the same identifier does not
        // make the good one ambiguous.
        if (!verifiesOn(video, record, cancel))
            continue;
        if (accepted.hasMotionVideo())
            return {}; // two videos carry the identifier: which one belongs to the photo is unknown
        // The search goes on after a match, because only reaching the end shows that no second
        // video has the identifier.
        accepted = record;
    }
    // A cancel during the last entry is not seen by the loop, and may have hidden a second match.
    return isCancelled(cancel) ? MotionPhotoInfo() : accepted;
}
