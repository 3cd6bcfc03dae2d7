#include "media/filerename.h"

#include "media/motionphoto.h"
#include "media/platformfiles.h"
#include "media/samenamepairing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <unistd.h>

namespace file_rename {

namespace {

std::atomic<RenameFunction> renameOverride{nullptr};

QString translated(const char *text)
{
    return QCoreApplication::translate("FileRename", text);
}

// The bytes a file name may take on Linux file systems; some take fewer, which the folder tells.
constexpr int kLongestName = 255;

bool tooLongFor(const QString &folder, const QString &name)
{
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return QFile::encodeName(name).size() > (longest > 0 ? longest : kLongestName);
}

QString tooLongText()
{
    return translated(QT_TRANSLATE_NOOP("FileRename", "File name is too long"));
}

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    if (const RenameFunction function = renameOverride.load())
        return function(from, to);
    return platform_files::renameNoReplace(from, to);
}

// Something, even a dangling symbolic link, occupies the path.
bool pathOccupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

enum class RenameStep { Done, Failed, TargetTaken };

RenameStep plainRenameStep(const QString &from, const QString &to)
{
    return renameWithoutReplacing(from, to) ? RenameStep::Done : RenameStep::Failed;
}

// A rename that never replaces refuses a target that is the source itself (a new name that differs only
// in letter case on vfat, exFAT or a casefolded folder), so the file first moves to a free temporary name
// in its folder and from there to the new name. Should the target still be there once the file has left
// (another link to the same file), the file goes back.
RenameStep renameThroughTemporaryName(const QString &from, const QString &to)
{
    const QString folder = QFileInfo(from).absolutePath() + QLatin1Char('/');
    QString temporary;
    do {
        temporary = folder + QStringLiteral(".orvex-rename-")
            + QString::number(QRandomGenerator::global()->generate64(), 36);
    } while (pathOccupied(temporary));
    if (!renameWithoutReplacing(from, temporary))
        return RenameStep::Failed;
    const bool taken = pathOccupied(to);
    if (!taken && renameWithoutReplacing(temporary, to))
        return RenameStep::Done;
    renameWithoutReplacing(temporary, from);
    return taken ? RenameStep::TargetTaken : RenameStep::Failed;
}

RenameResult failure(RenameResult result, const QString &error)
{
    result.ok = false;
    result.error = error;
    return result;
}

} // namespace

void setRenameFunctionForTesting(RenameFunction function)
{
    renameOverride.store(function);
}

bool validateFileName(const QString &name, QString *error)
{
    auto reject = [error](const char *text) {
        if (error)
            *error = translated(text);
        return false;
    };
    if (name.trimmed().isEmpty())
        return reject(QT_TRANSLATE_NOOP("FileRename", "File name cannot be empty"));
    if (name != name.trimmed())
        return reject(QT_TRANSLATE_NOOP("FileRename", "File name cannot start or end with a space"));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return reject(QT_TRANSLATE_NOOP("FileRename", "Invalid file name"));
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return reject(QT_TRANSLATE_NOOP("FileRename", "File name contains invalid characters"));
    }
    if (QFile::encodeName(name).size() > kLongestName)
        return reject(QT_TRANSLATE_NOOP("FileRename", "File name is too long"));
    return true;
}

QString pairedVideoPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || isPairableVideoSuffix(info.suffix()))
        return QString();
    // The same six spellings the pairing and the listing look for: on a case-sensitive volume a video
    // named "X.Mov" is a partner as much as "X.mov".
    const QStringList candidates = sameNameVideoCandidates(path);
    return candidates.isEmpty() ? QString() : candidates.first();
}

RenameResult renameFile(const QString &path, const QString &newName)
{
    return renameFile(path, newName, pairedVideoPath(path));
}

RenameResult renameFile(const QString &path, const QString &newName, const QString &pairedVideo)
{
    RenameResult result;
    const QFileInfo source(path);
    if (!source.exists() || !source.isFile())
        return failure(result, translated(QT_TRANSLATE_NOOP("FileRename", "Source file does not exist")));
    QString validation;
    if (!validateFileName(newName, &validation))
        return failure(result, validation);
    if (newName == source.fileName())
        return failure(result, translated(QT_TRANSLATE_NOOP("FileRename", "The name is unchanged")));

    const QString folder = source.absolutePath();
    if (tooLongFor(folder, newName))
        return failure(result, tooLongText());
    const QString oldPath = source.absoluteFilePath();
    const QString target = folder + QLatin1Char('/') + newName;
    const QString nameTaken = translated(QT_TRANSLATE_NOOP("FileRename", "A file with that name already exists"));
    // An occupied target is free only when it is the file itself: on a case-insensitive volume a new name
    // that differs only in letter case finds the file being renamed.
    const bool occupied = pathOccupied(target);
    if (occupied && (QFileInfo(target).isSymLink() || !sameMediaFile(oldPath, target)))
        return failure(result, nameTaken);
    const bool targetIsSource = occupied;

    const QFileInfo video(pairedVideo);
    if (!pairedVideo.isEmpty() && video.exists() && video.isFile())
        result.pairedOldPath = video.absoluteFilePath();
    if (!result.pairedOldPath.isEmpty()) {
        const QString pairedNew = folder + QLatin1Char('/') + QFileInfo(newName).completeBaseName()
            + QLatin1Char('.') + QFileInfo(result.pairedOldPath).suffix();
        if (tooLongFor(folder, QFileInfo(pairedNew).fileName()))
            return failure(result, tooLongText());
        if (pathOccupied(pairedNew) && pairedNew != result.pairedOldPath)
            return failure(result,
                           translated(QT_TRANSLATE_NOOP("FileRename", "The paired video name already exists")));
        const QString absolute = QFileInfo(pairedNew).absoluteFilePath();
        if (absolute != result.pairedOldPath)
            result.pairedNewPath = absolute;
    }

    const RenameStep step
        = targetIsSource ? renameThroughTemporaryName(oldPath, target) : plainRenameStep(oldPath, target);
    if (step == RenameStep::TargetTaken)
        return failure(result, nameTaken);
    if (step == RenameStep::Failed)
        return failure(result, translated(QT_TRANSLATE_NOOP("FileRename", "Could not rename the file. Check "
                                                                          "permissions and whether it is in use.")));
    result.newPath = QFileInfo(target).absoluteFilePath();

    if (!result.pairedNewPath.isEmpty() && !renameWithoutReplacing(result.pairedOldPath, result.pairedNewPath)) {
        // Undo the first step so that photo and video keep matching names.
        if (renameWithoutReplacing(result.newPath, oldPath)) {
            result.newPath.clear();
            return failure(result,
                           translated(QT_TRANSLATE_NOOP("FileRename", "Could not rename the paired video. Check "
                                                                      "permissions and whether it is in use.")));
        }
        // The roll-back failed too: say so, and report where the file really is now.
        return failure(result, translated(QT_TRANSLATE_NOOP("FileRename", "Could not rename the paired video, and "
                                                                          "the file could not get its former name "
                                                                          "back. It keeps its new name.")));
    }
    result.ok = true;
    return result;
}

} // namespace file_rename
