#include "associations/launchservices.h"

#include "app/regularfile.h"
#include "associations/xdgmimeapps.h"
#include "media/supportedmedia.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString &desktopSuffix()
{
    static const QString suffix = QStringLiteral(".desktop");
    return suffix;
}

QString &executableFolderOverride()
{
    static QString folder;
    return folder;
}

std::function<QString(const QString &)> &chooserOverride()
{
    static std::function<QString(const QString &)> chooser;
    return chooser;
}

using xdg::applicationDirs;
using xdg::dataHome;
using xdg::desktopFilePath;
using xdg::handlerFor;
using xdg::Lookup;
using xdg::readGroup;
using xdg::unescapeValue;
using xdg::userApplicationsDir;

// The desktop's library looks up the program of an Exec line before it turns "%%" back into "%", so it never
// finds a program whose path holds a "%" and takes such an entry for broken. That program is started through
// the system shell instead, which receives the path as an argument of its own (never as part of its script)
// and replaces itself with the program, handing on the files.
const QStringList &shellLauncher()
{
    static const QStringList launcher = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                         QStringLiteral("exec \"$0\" \"$@\"")};
    return launcher;
}

// The arguments of an Exec line with the literal "%" each "%%" stands for; field codes stay as written.
QStringList execCommand(const QString &exec)
{
    QStringList arguments = xdg::execArguments(exec);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

bool startsThroughShell(const QStringList &command)
{
    return command.size() > shellLauncher().size() && command.mid(0, shellLauncher().size()) == shellLauncher();
}

// The program a desktop entry's Exec line starts.
QString execProgram(const QString &exec)
{
    const QStringList command = execCommand(exec);
    return startsThroughShell(command) ? command.at(shellLauncher().size()) : command.value(0);
}

// The Name of a desktop entry in the user's language, as the desktop-entry rules pick it.
QString localisedName(const QString &desktopFile)
{
    const QHash<QString, QString> entry = readGroup(desktopFile, QStringLiteral("Desktop Entry"));
    const QString locale = QLocale().name();
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString &key : {QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(language),
                               QStringLiteral("Name")}) {
        if (entry.contains(key))
            return unescapeValue(entry.value(key));
    }
    return QString();
}

// A display name loses a trailing ".app" unless nothing would be left.
QString withoutAppSuffix(const QString &name)
{
    if (name.size() > 4 && name.endsWith(QLatin1String(".app")))
        return name.left(name.size() - 4);
    return name;
}

// Display name of an application by identifier: this program, the desktop entry's name, or the identifier.
QString displayNameForId(const QString &bundleId)
{
    if (bundleId.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Orvex");
    const QString file = desktopFilePath(bundleId + desktopSuffix());
    if (file.isEmpty())
        return bundleId;
    return withoutAppSuffix(localisedName(file));
}

// --- writing ----------------------------------------------------------------------------------------------

// Desktop entries and MIME packages are small; anything larger under such a name is not one.
constexpr qint64 MaximumEntryBytes = 1024 * 1024;

bool writeIfChanged(const QString &path, const QByteArray &content, bool *changed = nullptr)
{
    if (changed)
        *changed = false;
    QByteArray existing;
    if (regular_file::read(path, MaximumEntryBytes, &existing) && existing == content)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return false;
    if (changed)
        *changed = true;
    return true;
}

// One Exec argument in the desktop-entry quoting, then escaped as a string value.
QString execArgument(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    QString argument = path;
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); })) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted.append(QLatin1Char('\\'));
            quoted.append(c);
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// The Exec value that starts `program` with the files to open.
QString execLine(const QString &program)
{
    QStringList command;
    if (program.contains(QLatin1Char('%')))
        command = shellLauncher();
    command << program;
    for (QString &argument : command)
        argument = execArgument(argument);
    return command.join(QLatin1Char(' ')) + QStringLiteral(" %F");
}

QStringList orvexMimeTypes()
{
    QStringList types;
    for (const QStringList *list : {&supported_media::imageTypes(), &supported_media::videoTypes()}) {
        for (const QString &extension : *list) {
            const QString type = macContentTypeForExtension(extension);
            if (!type.isEmpty() && !types.contains(type))
                types.append(type);
        }
    }
    return types;
}

QByteArray mimePackage()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"")
           + launch_services::livePhotoMimeType().toUtf8()
           + QByteArrayLiteral("\">\n"
                               "    <comment>iPhone Live Photo</comment>\n"
                               "    <sub-class-of type=\"application/zip\"/>\n"
                               "    <glob pattern=\"*.livp\"/>\n"
                               "  </mime-type>\n"
                               "</mime-info>\n");
}

// The program's icon, installed into the user's icon theme under the program's identifier in these sizes
// (and as a scalable image), so that menus and "Open with" lists show it beside the entry's name.
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString iconThemeFolder() { return dataHome() + QStringLiteral("/icons/hicolor"); }

void installIcons()
{
    const QString name = launch_services::orvexBundleId();
    const auto install = [](const QString &resource, const QString &target) {
        QFile source(resource);
        if (source.open(QIODevice::ReadOnly))
            writeIfChanged(target, source.readAll());
    };
    for (const int size : IconSizes) {
        install(QStringLiteral(":/branding/hicolor/%1.png").arg(size),
                iconThemeFolder() + QStringLiteral("/%1x%1/apps/").arg(size) + name + QStringLiteral(".png"));
    }
    install(QStringLiteral(":/branding/hicolor/app.svg"),
            iconThemeFolder() + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"));
}

// An entry written before the program installed its icon gets the icon's line, and keeps every other line.
QByteArray withIconLine(const QByteArray &entry)
{
    const QByteArray header = "[Desktop Entry]";
    int at = entry.startsWith(header) ? 0 : entry.indexOf('\n' + header);
    if (at < 0)
        return entry;
    at = entry.indexOf('\n', at + (at == 0 ? 0 : 1));
    const QByteArray line = "Icon=" + launch_services::orvexBundleId().toUtf8() + '\n';
    if (at < 0)
        return entry + '\n' + line;
    return entry.left(at + 1) + line + entry.mid(at + 1);
}

bool isLaunchableProgram(const QString &program)
{
    const QFileInfo info(program);
    return QDir::isAbsolutePath(program) && info.isFile() && info.isExecutable();
}

// GIO offers an application for a type (in "Open with" lists, and as the default of a type without a written
// one) only through its folder's mimeinfo.cache, which installers rebuild after changing an entry. Done here the
// same way, by update-desktop-database where the system has it, in a process nobody waits for; the cache is
// rebuilt when an entry was written or when it is missing or older than the entry.
QPointer<QProcess> &cacheRefresh()
{
    static QPointer<QProcess> process;
    return process;
}

void refreshApplicationsCache(const QString &entryPath, bool entryChanged)
{
    const QString folder = QFileInfo(entryPath).absolutePath();
    const QFileInfo cache(folder + QStringLiteral("/mimeinfo.cache"));
    if (!entryChanged && cache.exists() && cache.lastModified() >= QFileInfo(entryPath).lastModified())
        return;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty() || !QCoreApplication::instance() || !QFileInfo(entryPath).isFile())
        return;
    if (cacheRefresh()) {
        // One at a time; the one running may have read the folder before this entry was written.
        QProcess *running = cacheRefresh();
        QObject::connect(running, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), running,
                         [entryPath] { refreshApplicationsCache(entryPath, true); });
        return;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(tool);
    process->setArguments({folder});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Connected first, so that a refresh chained to this one (above) finds none running and starts its own.
    const auto ended = [process] {
        if (cacheRefresh() == process)
            cacheRefresh().clear();
        process->deleteLater();
    };
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, ended);
    QObject::connect(process, &QProcess::errorOccurred, process, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    cacheRefresh() = process;
    process->start();
}

// The default written for a type: the first application named that the desktop can start, or this program
// (whose entry may be about to be written); empty when none.
QString writtenDefault(const QString &type)
{
    for (const QString &id : xdg::writtenDefaults(type)) {
        if (id == launch_services::orvexBundleId() || xdg::isLaunchable(id + desktopSuffix()))
            return id;
    }
    return QString();
}

// Whether the user's own lists name a default for the type that the desktop cannot start now.
bool userChoiceUnseen(const QString &type)
{
    const std::optional<QStringList> chosen = xdg::userDefaults(type);
    if (!chosen)
        return false;
    return std::none_of(chosen->cbegin(), chosen->cend(), [](const QString &id) {
        return id == launch_services::orvexBundleId() + desktopSuffix() || xdg::isLaunchable(id);
    });
}

// The types the entry declares. The applications folder's cache lists this program for each of them, and for a
// type without a written default xdg-mime and GIO take the first application of the user's cache: declaring
// a type would make this program its default. So a type is declared only once a mimeapps.list names its
// default, which every reader takes before any cache (a distribution's defaults.list is not enough: xdg-mime
// reads the user's cache first). A type without one gets the application that opens it now written down as
// its default: the one a defaults.list names, else the first that declares the type itself. An application
// that reaches the type only through a parent type (a text editor for SVG through text/plain) is not written
// down, since that would hide every application for the type installed later; such a type is treated like
// one nothing opens. What opens a type is looked up as if this program were not installed, so a type that an
// earlier version took over this way goes back to its application. A type that nothing else opens, or whose
// default could not be written, stays out of the entry until the user chooses this program for it.
// A line of the user's own lists is never written over, nor outranked by a line of this program's, even when
// no application it names can be found now (its folder missing from the data folders, its program on a drive
// not mounted yet): it stays the user's choice and opens the type again once the application is back. Until
// then the type stays out of the entry, as one whose default cannot be seen.
QStringList typesToDeclare()
{
    const QString ours = launch_services::orvexBundleId();
    const QStringList types = orvexMimeTypes();
    QVector<QPair<QString, QString>> kept;
    for (const QString &type : types) {
        if (!writtenDefault(type).isEmpty() || userChoiceUnseen(type))
            continue;
        QString current = handlerFor(type, Lookup::TypeItself, ours);
        // Before this program registered it, a Live Photo was a ZIP archive to the desktop: that was its type.
        const QString zip = QStringLiteral("application/zip");
        if (current.isEmpty() && type == launch_services::livePhotoMimeType() && !userChoiceUnseen(zip))
            current = handlerFor(zip, Lookup::TypeItself, ours);
        if (!current.isEmpty())
            kept.append({type, current + desktopSuffix()});
    }
    if (!kept.isEmpty())
        xdg::writeDefaults(kept);
    QStringList declared;
    for (const QString &type : types) {
        if (!writtenDefault(type).isEmpty())
            declared.append(type);
    }
    return declared;
}

QByteArray mimeTypeLine(const QStringList &types)
{
    return types.isEmpty() ? QByteArray() : "MimeType=" + types.join(QLatin1Char(';')).toUtf8() + ";\n";
}

// The entry with the given types as its MimeType, every other line kept.
QByteArray withMimeTypes(const QByteArray &entry, const QStringList &types)
{
    QByteArray out;
    bool replaced = false;
    for (int start = 0; start < entry.size();) {
        int end = entry.indexOf('\n', start);
        end = end < 0 ? entry.size() : end + 1;
        const QByteArray line = entry.mid(start, end - start);
        if (line.startsWith("MimeType=")) {
            if (!replaced)
                out += mimeTypeLine(types);
            replaced = true;
        } else {
            out += line;
        }
        start = end;
    }
    if (replaced)
        return out;
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += '\n';
    return out + mimeTypeLine(types);
}

// Makes this program's bundle known to the desktop: its desktop entry, its icon and the MIME type of Live
// Photos. The entry names one copy of the program, and every format set to this program opens with that
// copy; a start of any other copy (a download elsewhere, a build tree) leaves it alone, so the copy the user
// chose keeps its formats and moving or deleting another copy breaks nothing. The entry is written anew
// when it is missing, when the program it names can no longer be started, or, with takeOver, when the user
// makes this copy the default. An entry that names this program stays as it is, with whatever the user
// changed in it, but for the types it declares (typesToDeclare). The MIME database is rebuilt by a process of
// its own that nobody waits for.
enum class Claim { KeepOtherCopy, TakeOver };

void registerOrvexBundle(const QString &bundlePath, Claim claim)
{
    const auto hasControl = [](QChar c) { return c.category() == QChar::Other_Control; };
    if (bundlePath.isEmpty() || std::any_of(bundlePath.cbegin(), bundlePath.cend(), hasControl))
        return; // a line break in the path would add lines of its own to the desktop entry

    const QString mimeDir = dataHome() + QStringLiteral("/mime");
    bool packageChanged = false;
    writeIfChanged(mimeDir + QStringLiteral("/packages/") + launch_services::orvexBundleId()
                       + QStringLiteral(".xml"),
                   mimePackage(), &packageChanged);
    if (packageChanged || !QFileInfo::exists(mimeDir + QStringLiteral("/mime.cache")))
        QProcess::startDetached(QStringLiteral("update-mime-database"), {mimeDir});
    installIcons();

    const QString program = bundlePath + QStringLiteral("/Contents/MacOS/Orvex");
    const QString entryPath =
        userApplicationsDir() + QLatin1Char('/') + launch_services::orvexBundleId() + desktopSuffix();
    const QHash<QString, QString> existing = readGroup(entryPath, QStringLiteral("Desktop Entry"));
    const QString exec = existing.value(QStringLiteral("Exec"));
    const QString named = execProgram(exec);
    // This program, unless in the direct form the desktop cannot start; or another copy that still runs.
    const bool namesThis =
        named == program && (!program.contains(QLatin1Char('%')) || startsThroughShell(execCommand(exec)));
    const bool namesOtherCopy = named != program && claim == Claim::KeepOtherCopy && isLaunchableProgram(named);
    const QStringList declared = typesToDeclare();
    if (namesThis || namesOtherCopy) {
        QByteArray content;
        bool changed = false;
        if (regular_file::read(entryPath, MaximumEntryBytes, &content)) {
            QByteArray updated = existing.contains(QStringLiteral("Icon")) ? content : withIconLine(content);
            if (xdg::listValue(existing.value(QStringLiteral("MimeType"))) != declared)
                updated = withMimeTypes(updated, declared);
            writeIfChanged(entryPath, updated, &changed);
        }
        refreshApplicationsCache(entryPath, changed);
        return;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Orvex\n"
                                         "Icon=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n"
                                         "Categories=Graphics;Viewer;\n")
                              .arg(launch_services::orvexBundleId(), execLine(program));
    bool changed = false;
    writeIfChanged(entryPath, entry.toUtf8() + mimeTypeLine(declared), &changed);
    refreshApplicationsCache(entryPath, changed);
}

bool isOrvexBundle(const QString &path)
{
    return QFileInfo(path).isDir() && launch_services::bundleIdentifier(path) == launch_services::orvexBundleId();
}

// The desktop-file ID of a chosen desktop entry; empty when it cannot be used. An entry that lies outside
// every applications folder is known by its file name once it is copied into the user's applications folder;
// with install the copy is made, without it nothing is written (the user has not confirmed the choice yet).
// Another entry the user already has under that ID is never replaced.
QString desktopIdForFile(const QString &path, bool install)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.fileName().endsWith(desktopSuffix()) || info.fileName() == desktopSuffix())
        return QString();
    const QHash<QString, QString> entry = readGroup(path, QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application") || entry.value(QStringLiteral("Exec")).isEmpty())
        return QString();

    const QString canonical = info.canonicalFilePath();
    for (const QString &dir : applicationDirs()) {
        const QString root = QFileInfo(dir).canonicalFilePath();
        if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/'))) {
            QString id = canonical.mid(root.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            return id.left(id.size() - desktopSuffix().size());
        }
    }
    QByteArray content;
    if (!regular_file::read(path, MaximumEntryBytes, &content))
        return QString();
    const QString target = userApplicationsDir() + QLatin1Char('/') + info.fileName();
    QByteArray existing;
    const bool taken = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (taken && (!regular_file::read(target, MaximumEntryBytes, &existing) || existing != content))
        return QString();
    bool changed = false;
    if (install && !writeIfChanged(target, content, &changed))
        return QString();
    if (install)
        refreshApplicationsCache(target, changed);
    return info.fileName().left(info.fileName().size() - desktopSuffix().size());
}

// The desktop's counterpart of setting a handler, for many types in one change of the user's mimeapps.list;
// a failed write is a non-zero status. An identifier that no installed entry carries is refused rather than
// written, as it would only hide the handler the user had.
int setHandlerStatus(const QStringList &mimeTypes, const QString &bundleId, QString *error)
{
    const QString desktopId = bundleId + desktopSuffix();
    if (desktopFilePath(desktopId).isEmpty())
        return 1;
    QVector<QPair<QString, QString>> pairs;
    for (const QString &type : mimeTypes)
        pairs.append({type, desktopId});
    return xdg::writeDefaults(pairs, error) ? 0 : 1;
}

// Sets with one retry, as a handler change that reports a failure is tried once more. error receives why
// the user's mimeapps.list could not be written, and is emptied when it was.
int setHandlerWithRetry(const QStringList &mimeTypes, const QString &bundleId, QString *error)
{
    QString failure;
    int status = setHandlerStatus(mimeTypes, bundleId, &failure);
    if (status != 0) {
        failure.clear();
        status = setHandlerStatus(mimeTypes, bundleId, &failure);
    }
    if (error)
        *error = failure;
    return status;
}

} // namespace

namespace launch_services {

void setExecutableFolderForTesting(const QString &folder) { executableFolderOverride() = folder; }

bool refreshingApplicationsCache() { return !cacheRefresh().isNull(); }

QString executableFolder()
{
    if (!executableFolderOverride().isEmpty())
        return executableFolderOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString executablePath()
{
    if (executableFolderOverride().isEmpty())
        return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                                      : QStringLiteral("Orvex");
    return executableFolderOverride() + QLatin1Char('/') + name;
}

void setApplicationChooserForTesting(std::function<QString(const QString &)> chooser)
{
    chooserOverride() = std::move(chooser);
}

QString defaultHandlerForMimeType(const QString &mimeType) { return handlerFor(mimeType, Lookup::Everything); }

QString bundleIdentifier(const QString &bundlePath)
{
    // Any folder may claim to be a bundle: its Info.plist is read only as a regular file, without blocking.
    QByteArray plist;
    if (!regular_file::read(bundlePath + QStringLiteral("/Contents/Info.plist"), 1 << 20, &plist))
        return QString();
    QXmlStreamReader xml(plist);
    int depth = 0;
    bool nextIsIdentifier = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // Only the keys of the top-level dictionary (plist > dict > key) describe the bundle.
        if (depth != 3)
            continue;
        if (xml.name() == QLatin1String("key")) {
            nextIsIdentifier = xml.readElementText() == QLatin1String("CFBundleIdentifier");
            --depth;
        } else if (nextIsIdentifier) {
            if (xml.name() != QLatin1String("string"))
                return QString();
            return xml.readElementText();
        }
    }
    return QString();
}

bool writeDefaultHandler(const QString &mimeType, const QString &desktopId)
{
    return xdg::writeDefaults({{mimeType, desktopId}});
}

} // namespace launch_services

void macRegisterApplicationBundle()
{
    const QUrl bundle = macApplicationBundleURL();
    if (bundle.isValid())
        registerOrvexBundle(bundle.toLocalFile(), Claim::KeepOtherCopy);
}

namespace {

// The bundle the running program lies in, or lies beside; empty when it runs from neither.
QString ownBundlePath()
{
    const QString folder = launch_services::executableFolder();
    if (folder.isEmpty())
        return QString();
    const QDir macOS(folder);
    QDir contents(macOS);
    const bool inContents = macOS.dirName() == QLatin1String("MacOS") && contents.cdUp()
                            && contents.dirName() == QLatin1String("Contents");
    QDir bundle(contents);
    if (inContents && bundle.cdUp() && bundle.absolutePath().endsWith(QLatin1String(".app"))
        && isOrvexBundle(bundle.absolutePath()))
        return bundle.absolutePath();
    const QString sibling = macOS.absoluteFilePath(QStringLiteral("Orvex.app"));
    return isOrvexBundle(sibling) ? sibling : QString();
}

// The program the installed desktop entry starts; empty without an entry.
QString entryProgram()
{
    const QString entry = desktopFilePath(launch_services::orvexBundleId() + desktopSuffix());
    if (entry.isEmpty())
        return QString();
    return execProgram(readGroup(entry, QStringLiteral("Desktop Entry")).value(QStringLiteral("Exec")));
}

} // namespace

bool launch_services::desktopEntryNamesThisCopy()
{
    const QString named = entryProgram();
    if (!isLaunchableProgram(named))
        return true; // no entry, or one that starts nothing: this copy will be the one it names
    const QString own = ownBundlePath();
    if (own.isEmpty())
        return false;
    const QString canonicalOwn = QFileInfo(own + QStringLiteral("/Contents/MacOS/Orvex")).canonicalFilePath();
    return !canonicalOwn.isEmpty() && canonicalOwn == QFileInfo(named).canonicalFilePath();
}

QString launch_services::otherCopyNamedByEntry()
{
    if (ownBundlePath().isEmpty() || desktopEntryNamesThisCopy())
        return QString();
    const QString program = entryProgram();
    const QString marker = QStringLiteral("/Contents/MacOS/");
    const int at = program.lastIndexOf(marker);
    return at > 0 ? QDir::cleanPath(program.left(at)) : program;
}

QUrl macApplicationBundleURL()
{
    const QString own = ownBundlePath();
    if (!own.isEmpty())
        return QUrl::fromLocalFile(own);

    // Where the desktop entry this program registered last says it lives.
    const QString program = entryProgram();
    const QString marker = QStringLiteral("/Contents/MacOS/");
    const int at = program.lastIndexOf(marker);
    if (!QDir::isAbsolutePath(program) || at <= 0 || program.indexOf(QLatin1Char('/'), at + marker.size()) >= 0)
        return QUrl();
    const QString bundle = QDir::cleanPath(program.left(at));
    return isOrvexBundle(bundle) ? QUrl::fromLocalFile(bundle) : QUrl();
}

bool macFileAssociationsAvailable() { return macApplicationBundleURL().isValid(); }

QString macContentTypeForExtension(const QString &extension)
{
    const QString suffix = extension.trimmed().toLower();
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('/')))
        return QString();
    // Registered by this program; a running MIME database may not have read the package written just now.
    if (suffix == QLatin1String("livp"))
        return launch_services::livePhotoMimeType();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + suffix, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QString();
    return type.name();
}

bool macIsOrvexDefaultForExtension(const QString &extension)
{
    const QString type = macContentTypeForExtension(extension);
    if (type.isEmpty())
        return false;
    // Only a written default counts: without one, xdg-mime takes any entry declaring the type (this
    // program's among them) while the desktop's library may take another, or none.
    const QString handler = handlerFor(type, Lookup::WrittenDefaults);
    return !handler.isEmpty() && handler.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0;
}

QString macDefaultApplicationForExtension(const QString &extension)
{
    const QString type = macContentTypeForExtension(extension);
    if (type.isEmpty())
        return QString();
    const QString handler = launch_services::defaultHandlerForMimeType(type);
    if (handler.isEmpty())
        return QString();
    return displayNameForId(handler);
}

QStringList macSetDefaultFileAssociations(const QStringList &extensions, QString *error)
{
    if (error)
        error->clear();
    const QUrl bundle = macApplicationBundleURL();
    if (!bundle.isValid())
        return extensions;
    // The entry has to be there for a default to name it; which copy it names changes only with the change.
    registerOrvexBundle(bundle.toLocalFile(), Claim::KeepOtherCopy);

    // One change of the user's mimeapps.list for every type, then each extension read back.
    QStringList types;
    for (const QString &extension : extensions) {
        const QString type = macContentTypeForExtension(extension);
        if (!type.isEmpty() && !types.contains(type))
            types.append(type);
    }
    const int status = types.isEmpty() ? 0 : setHandlerWithRetry(types, launch_services::orvexBundleId(), error);
    // The user made this copy the default: the desktop entry names it from now on. A change that could not be
    // written leaves the entry, and so every format, with the copy it named.
    if (!types.isEmpty() && status == 0)
        registerOrvexBundle(bundle.toLocalFile(), Claim::TakeOver);

    QSet<QString> confirmed;
    QStringList failed;
    for (const QString &extension : extensions) {
        const QString type = macContentTypeForExtension(extension);
        if (type.isEmpty()) {
            failed.append(extension);
            continue;
        }
        if (macIsOrvexDefaultForExtension(extension))
            confirmed.insert(type);
        else if (status != 0 || !confirmed.contains(type))
            failed.append(extension);
    }
    return failed;
}

int candidateRank(const MacApplicationCandidate &candidate, const QString &systemDefault)
{
    if (candidate.isCurrentDefault)
        return 0;
    if (candidate.bundleId.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0)
        return 1;
    if (!systemDefault.isEmpty() && candidate.bundleId.compare(systemDefault, Qt::CaseInsensitive) == 0)
        return 2;
    if (candidate.path.startsWith(QLatin1String("/usr/share/applications/"))
        || candidate.path.startsWith(QLatin1String("/usr/local/share/applications/")))
        return 3;
    return 4;
}

QVector<MacApplicationCandidate> macCandidateApplicationsForExtension(const QString &extension)
{
    const QUrl bundle = macApplicationBundleURL();
    if (bundle.isValid())
        registerOrvexBundle(bundle.toLocalFile(), Claim::KeepOtherCopy);
    const QString type = macContentTypeForExtension(extension);
    if (type.isEmpty())
        return {};

    const QString currentDefault = launch_services::defaultHandlerForMimeType(type);
    const QString suffix = extension.toLower();
    const bool mediaType =
        supported_media::imageTypes().contains(suffix) || supported_media::videoTypes().contains(suffix);
    const QString systemDefault = mediaType ? handlerFor(type, Lookup::SystemListsOnly) : QString();

    QStringList ids;
    if (!currentDefault.isEmpty())
        ids.append(currentDefault);
    ids.append(launch_services::orvexBundleId());
    if (!systemDefault.isEmpty())
        ids.append(systemDefault);
    ids += xdg::handlersListing(type);

    QVector<MacApplicationCandidate> candidates;
    QSet<QString> taken;
    for (const QString &id : qAsConst(ids)) {
        const QString key = id.toLower();
        if (taken.contains(key))
            continue;
        const bool ours = id.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0;
        const QString path = ours ? bundle.toLocalFile() : desktopFilePath(id + desktopSuffix());
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        MacApplicationCandidate candidate;
        candidate.isCurrentDefault = id.compare(currentDefault, Qt::CaseInsensitive) == 0;
        if (!candidate.isCurrentDefault
            && (path.contains(QLatin1String("/Library/Caches/")) || path.contains(QLatin1String("/.cache/"))))
            continue;
        taken.insert(key);
        candidate.bundleId = id;
        candidate.path = path;
        candidate.name = ours ? QStringLiteral("Orvex") : withoutAppSuffix(localisedName(path));
        if (candidate.name.isEmpty())
            candidate.name = id;
        candidates.append(candidate);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&systemDefault](const MacApplicationCandidate &a, const MacApplicationCandidate &b) {
                         const int rankA = candidateRank(a, systemDefault);
                         const int rankB = candidateRank(b, systemDefault);
                         if (rankA != rankB)
                             return rankA < rankB;
                         return QString::localeAwareCompare(a.name, b.name) < 0;
                     });
    return candidates;
}

MacApplicationCandidate macApplicationCandidateForBundlePath(const QString &bundlePath)
{
    MacApplicationCandidate candidate;
    if (bundlePath.isEmpty() || !QFileInfo::exists(bundlePath))
        return candidate;
    // Only looked at: the application is registered when the user confirms it as a default.
    const QString id =
        isOrvexBundle(bundlePath) ? launch_services::orvexBundleId() : desktopIdForFile(bundlePath, false);
    if (id.isEmpty())
        return candidate;
    const QFileInfo info(bundlePath);
    candidate.bundleId = id;
    candidate.path = info.canonicalFilePath().isEmpty() ? bundlePath : info.canonicalFilePath();
    candidate.name = withoutAppSuffix(info.isDir() ? info.fileName() : localisedName(bundlePath));
    if (candidate.name.isEmpty())
        candidate.name = info.completeBaseName();
    return candidate;
}

QString macChooseApplicationBundlePath(const QString &title)
{
    if (chooserOverride())
        return chooserOverride()(title);
    const QString chosen = QFileDialog::getOpenFileName(nullptr, title, QStringLiteral("/usr/share/applications"),
                                                        QStringLiteral("*.desktop"));
    return chosen.isEmpty() ? QString() : chosen;
}

bool macSetDefaultApplicationForExtension(const QString &extension, const QString &bundleId,
                                          const QString &bundlePath, QString *error)
{
    if (error)
        error->clear();
    if (extension.isEmpty() || bundleId.isEmpty())
        return false;
    const bool ours = bundleId.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0;
    // The copy of this program the entry is to name once the change is made.
    QString ownCopy;
    if (!bundlePath.isEmpty() && QFileInfo::exists(bundlePath)) {
        if (isOrvexBundle(bundlePath))
            ownCopy = QFileInfo(bundlePath).absoluteFilePath();
        else
            desktopIdForFile(bundlePath, true);
    } else if (ours) {
        ownCopy = macApplicationBundleURL().toLocalFile();
    }
    // The entry has to be there for a default to name it; which copy it names changes only with the change.
    if (!ownCopy.isEmpty())
        registerOrvexBundle(ownCopy, Claim::KeepOtherCopy);
    const QString type = macContentTypeForExtension(extension);
    if (type.isEmpty())
        return false;
    // Desktop-file IDs are case-sensitive: this program is written under its own spelling.
    const bool failed = setHandlerWithRetry({type}, ours ? launch_services::orvexBundleId() : bundleId, error) != 0;
    if (!failed && !ownCopy.isEmpty())
        registerOrvexBundle(ownCopy, Claim::TakeOver);
    const QString handler = launch_services::defaultHandlerForMimeType(type);
    if (handler.isEmpty())
        return false;
    return !failed && handler.compare(bundleId, Qt::CaseInsensitive) == 0;
}
