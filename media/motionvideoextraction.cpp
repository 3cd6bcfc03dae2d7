/*
 * Turns the record of an earlier probe into a standalone video file, provided the sources still
 * match that record. extractMotionPhotoVideo does the cheap checks, then hands over to
 * extractLivpMovie for an archive or to copyVideoRange for an embedded or paired video. Both
 * verify the movie's box structure before writing, poll for cancellation between chunks, and
 * compare the source's size and time again just before the result takes its place at the target.
 * The test hook is the only state shared between calls.
 */
#include "media/motionvideoextraction.h"

#include "media/containerboxes.h"
#include "media/filetimes.h"
#include "media/motionphoto.h"
#include "media/platformfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <atomic>

namespace {

std::atomic<MotionExtractionHook> chunkHook{nullptr};

void beforeChunk(qint64 copied)
{
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // resets the hook in between.
    if (const MotionExtractionHook hook = chunkHook.load())
        hook(copied);
}

// Also the most that is copied between two cancellation checks: a video of 2.5 MiB takes three
// rounds, of 1, 1 and 0.5 MiB.
constexpr qint64 chunkSize = 1024 * 1024;

// The result is false in every case, so callers can set the reason and leave in one return
// statement.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The photo (or LIVP archive) is still the file that was probed.
bool photoUnchanged(const QString &photoPath, const MotionPhotoInfo &record)
{
    const QFileInfo photo(photoPath);
    if (!photo.exists() || !photo.isFile() || photo.size() != record.photoSize)
        return false;
    // A negative recorded time means there is none to compare; the size alone then decides.
    return record.photoModifiedMs < 0 || fileModifiedMs(photo) == record.photoModifiedMs;
}

bool extractLivpMovie(const QString &photoPath, const MotionPhotoInfo &record, const QString &targetPath,
                      const CancelFlag &cancel, QString *error)
{
    const LivpEntry &movie = record.livp.movie;
    // Beside the target, so that a complete movie can be moved into place by a rename.
    QTemporaryDir folder(QFileInfo(targetPath).absolutePath() + QStringLiteral("/orvex-livp-XXXXXX"));
    // The folder and what is left in it are deleted when this object goes out of scope, on every
    // return below.
    if (!folder.isValid())
        return fail(error, QStringLiteral("Cannot create LIVP temporary directory"));
    const QString moviePath = folder.path() + QStringLiteral("/video.") + movie.suffix;
    if (!extractLivpEntry(photoPath, record.livp, movie, moviePath, cancel, error))
        return false;

    QFile extracted(moviePath);
    if (!extracted.open(QIODevice::ReadOnly)
        || !verifyVideoBoxRange(&extracted, 0, movie.uncompressedSize, movie.uncompressedSize, false, cancel))
        return fail(error, QStringLiteral("Invalid LIVP movie"));
    const QuickTimeMovieInfo facts = readQuickTimeMovieInfo(&extracted, cancel, 0, -1);
    // Identifiers are compared only when both the photo and the movie carry one; a missing
    // identifier on either side is accepted.
    if (!facts.found
        || (!record.contentIdentifier.isEmpty() && !facts.contentIdentifier.isEmpty()
            && record.contentIdentifier != facts.contentIdentifier))
        return fail(error, QStringLiteral("LIVP photo and movie identifiers do not match"));
    if (isCancelled(cancel) || !photoUnchanged(photoPath, record))
        return fail(error, QStringLiteral("LIVP changed or operation cancelled"));

    // exists() follows links and reports false for a dangling one, so the link test is needed to
    // send that case to the copy below.
    if (!QFileInfo(targetPath).exists() && !QFileInfo(targetPath).isSymLink()) {
        extracted.close();
        // Never replaces a file that appeared at the target meanwhile; then the copy below takes over.
        if (platform_files::renameNoReplace(moviePath, targetPath))
            return true;
        if (!extracted.open(QIODevice::ReadOnly))
            return fail(error, extracted.errorString());
    }

    // Reading the movie's facts moved the file position, so the copy has to rewind first.
    if (!extracted.seek(0))
        return fail(error, extracted.errorString());
    // QSaveFile collects the data in a temporary file and discards it unless commit() runs, so
    // each early return below leaves the target as it was.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return fail(error, target.errorString());
    qint64 copied = 0;
    while (!extracted.atEnd()) {
        beforeChunk(copied);
        if (isCancelled(cancel))
            return fail(error, QStringLiteral("Cancelled"));
        const QByteArray chunk = extracted.read(chunkSize);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            return fail(error, QStringLiteral("Cannot write LIVP movie"));
        copied += chunk.size();
    }
    const QFileInfo archive(photoPath);
    if (isCancelled(cancel) || archive.size() != record.livp.size
        || fileModifiedMs(archive) != record.livp.modifiedMs)
        return fail(error, QStringLiteral("LIVP changed or operation cancelled"));
    if (!target.commit())
        return fail(error, target.errorString());
    return true;
}

bool copyVideoRange(const QString &photoPath, const MotionPhotoInfo &record, const QString &targetPath,
                    const CancelFlag &cancel, QString *error)
{
    const bool paired = !record.pairedVideoPath.isEmpty();
    if (paired) {
        // The pair is decided by the photo's metadata and the folder: both must still give the same answer.
        const MotionPhotoInfo fresh = probeMotionPhoto(photoPath, cancel);
        // A cancelled probe yields the empty record, so cancelling during it also ends here, with
        // the pairing message.
        if (QFileInfo(photoPath).size() != record.photoSize || !fresh.hasMotionVideo()
            || fresh.pairedVideoPath != record.pairedVideoPath || fresh.contentIdentifier != record.contentIdentifier
            || fresh.videoSize != record.videoSize || fresh.pairedVideoModifiedMs != record.pairedVideoModifiedMs)
            return fail(error, QCoreApplication::translate("MotionVideoExtraction", "Live Photo pairing has changed"));
    }
    const QString sourcePath = paired ? record.pairedVideoPath : photoPath;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, source.errorString());
    // The size of the whole source file, not of the range. For a 5,000,000-byte photo with
    // 2,000,000 bytes of video at offset 3,000,000 it is 5,000,000, while the loop copies
    // 2,000,000.
    const qint64 expectedSourceSize = paired ? record.videoSize : record.photoSize;
    if (!verifyVideoBoxRange(&source, record.videoOffset, record.videoSize, expectedSourceSize, !paired, cancel)
        || !source.seek(record.videoOffset))
        return fail(error, QStringLiteral("Invalid or changed motion-photo video range"));

    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return fail(error, target.errorString());
    qint64 remaining = record.videoSize;
    while (remaining >= 1) {
        beforeChunk(record.videoSize - remaining);
        if (isCancelled(cancel))
            return fail(error, QStringLiteral("Cancelled"));
        // The limit keeps bytes behind the video out of the target: with 1,572,864 left, the reads
        // ask for 1,048,576 and then 524,288.
        const QByteArray chunk = source.read(qMin(remaining, chunkSize));
        if (chunk.isEmpty())
            return fail(error, QStringLiteral("Incomplete embedded video"));
        const qint64 written = target.write(chunk);
        if (written != chunk.size())
            return fail(error, target.errorString());
        remaining -= written;
    }

    // Queried anew after the copy, because the source could have been changed while it was being
    // read.
    const QFileInfo sourceNow(sourcePath);
    if (isCancelled(cancel) || !photoUnchanged(photoPath, record) || sourceNow.size() != expectedSourceSize
        || (paired && fileModifiedMs(sourceNow) != record.pairedVideoModifiedMs))
        return fail(error, QStringLiteral("Source changed or operation cancelled"));
    if (!target.commit())
        return fail(error, target.errorString());
    return true;
}

} // namespace

void setMotionExtractionHookForTesting(MotionExtractionHook hook)
{
    chunkHook.store(hook);
}

bool extractMotionPhotoVideo(const QString &photoPath, const MotionPhotoInfo &record, const QString &targetPath,
                             const CancelFlag &cancel, QString *error)
{
    if (error)
        *error = QString();
    if (!record.hasMotionVideo() || isCancelled(cancel))
        return fail(error, QStringLiteral("Invalid motion photo or operation cancelled"));
    // Has to come before any target is opened: committing onto a source would replace it.
    // Comparing file identity also catches a link or another spelling of the path.
    if (sameMediaFile(photoPath, targetPath) || sameMediaFile(record.pairedVideoPath, targetPath))
        return fail(error, QStringLiteral("The original photo cannot be overwritten"));
    if (!photoUnchanged(photoPath, record))
        return fail(error, QStringLiteral("Source photo changed"));
    if (record.kind() == MotionPhotoInfo::Kind::Livp)
        return extractLivpMovie(photoPath, record, targetPath, cancel, error);
    return copyVideoRange(photoPath, record, targetPath, cancel, error);
}
