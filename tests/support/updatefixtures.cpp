/*
 * Makes signed update releases on disk, and a second process that holds a file lock. generateKey
 * fills a key folder that sign and the public key readers use later, so it comes first. makeBundle
 * lays out an application folder, publishRelease zips it, and publishArchive writes the archive
 * next to a manifest and its signature. LockHolder stands apart from this: it forks a child that
 * takes the lock and becomes sleep, and it kills that child on release.
 */
#include "updatefixtures.h"

#include "fixtureprogram.h"
#include "helperprocess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace updatefixtures {

namespace {

// Logs the tool's error as a warning, so callers only have to test the result. input is what the
// command is given to read, and output may be null when the command writes its own file.
bool openssl(const QStringList &arguments, const QByteArray &input = QByteArray(), QByteArray *output = nullptr)
{
    fixture_program::Options options;
    options.input = input;
    QString error;
    if (!fixture_program::run(QStringLiteral("openssl"), arguments, &error, output, options)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permissions are set explicitly because the mode of a newly created file depends on the
// process's umask. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// These are modes 0644 and 0755.
const QFile::Permissions kFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kProgram = kFile | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

// Leaves three files: private.pem for signing, public.der and its base64 form public.b64.
// -RSAPublicKey_out writes the bare PKCS#1 key, not the SubjectPublicKeyInfo wrapper that -pubout
// would give. The second command reads the first one's output, so the order is fixed.
bool generateKey(const QString &folder, int bits)
{
    const QString privateKey = folder + QStringLiteral("/private.pem");
    const QString publicDer = folder + QStringLiteral("/public.der");
    if (!QDir().mkpath(folder)
        || !openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                     QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:%1").arg(bits),
                     QStringLiteral("-out"), privateKey})
        || !openssl({QStringLiteral("rsa"), QStringLiteral("-in"), privateKey, QStringLiteral("-RSAPublicKey_out"),
                     QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), publicDer}))
        return false;
    return writeFile(folder + QStringLiteral("/public.b64"), readAll(publicDer).toBase64(), kFile);
}

QByteArray publicKeyDer(const QString &keyFolder)
{
    return readAll(keyFolder + QStringLiteral("/public.der"));
}

QByteArray publicKeyBase64(const QString &keyFolder)
{
    return readAll(keyFolder + QStringLiteral("/public.b64")).trimmed();
}

// Passes the message as the command's input, since no file is named, and returns the raw
// signature: 256 bytes for a 2048-bit key. An empty result means that signing failed.
QByteArray sign(const QByteArray &message, const QString &keyFolder)
{
    QByteArray signature;
    if (!openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-binary"), QStringLiteral("-sign"),
                  keyFolder + QStringLiteral("/private.pem")},
                 message, &signature))
        return QByteArray();
    return signature;
}

// Fills only the fields that identify the file's format, kind and machine. The entry point and the
// table offsets stay zero, so the result can be recognised as a program but not run. The machine
// number is stored low byte first: 183 gives b7 00.
QByteArray elfHeader(quint16 machine)
{
    QByteArray header(64, '\0');
    header[0] = 0x7f;
    header[1] = 'E';
    header[2] = 'L';
    header[3] = 'F';
    header[4] = 2; // 64-bit
    header[5] = 1; // little-endian
    header[6] = 1; // version
    header[16] = 2; // executable
    header[18] = char(machine & 0xff);
    header[19] = char(machine >> 8);
    return header;
}

quint16 hostMachine()
{
#if defined(__aarch64__)
    // ELF machine numbers: 183 is AArch64 and 62 is x86-64, which is also the answer on every
    // other host.
    return 183;
#else
    return 62;
#endif
}

// Values go in as given, without XML escaping. bundleVersionXml and minimumSystemXml are whole
// elements, such as <string>12</string>, so the caller also picks the element type. The
// four-argument arg() replaces its markers in one pass, so a "%2" inside a value is left alone.
QByteArray infoPlist(const BundleSpec &spec)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>CFBundleIdentifier</key>\n  <string>%1</string>\n"
        "  <key>CFBundleShortVersionString</key>\n  <string>%2</string>\n"
        "  <key>CFBundleVersion</key>\n  %3\n"
        "  <key>CFBundleExecutable</key>\n  <string>%4</string>\n"
        "  <key>NSHighResolutionCapable</key>\n  <true/>\n")
                       .arg(spec.identifier, spec.shortVersion, spec.bundleVersionXml, spec.executable);
    if (!spec.minimumSystemXml.isEmpty())
        text += QStringLiteral("  <key>LSMinimumSystemVersion</key>\n  %1\n").arg(spec.minimumSystemXml);
    text += QStringLiteral("</dict>\n</plist>\n");
    return text.toUtf8();
}

bool makeBundle(const QString &bundlePath, const BundleSpec &spec)
{
    const QString contents = bundlePath + QStringLiteral("/Contents");
    if (!QDir().mkpath(contents + QStringLiteral("/MacOS")) || !QDir().mkpath(contents + QStringLiteral("/Resources")))
        return false;
    if (!writeFile(contents + QStringLiteral("/Info.plist"), infoPlist(spec), kFile))
        return false;
    // Info.plist keeps the executable name as given, but the file on disk uses only its last part:
    // "../tool" is written as MacOS/tool. An empty name writes no program.
    const QString executable = QFileInfo(spec.executable).fileName();
    if (!executable.isEmpty()) {
        const QByteArray program = spec.program.isEmpty() ? elfHeader(hostMachine()) : spec.program;
        if (!writeFile(contents + QStringLiteral("/MacOS/") + executable, program, kProgram))
            return false;
    }
    if (!writeFile(contents + QStringLiteral("/Resources/notes.txt"), "release notes\n", kFile))
        return false;
    // Kit reaches the real file through two relative links, Versions/Current and then A, so the
    // bundle can be moved as a whole. symlink() fails on an existing name, so a second call for
    // the same path returns false.
    if (spec.withFramework) {
        const QString framework = contents + QStringLiteral("/Frameworks/Kit.framework");
        if (!QDir().mkpath(framework + QStringLiteral("/Versions/A"))
            || !writeFile(framework + QStringLiteral("/Versions/A/Kit"), elfHeader(hostMachine()), kProgram)
            || ::symlink("A", QFile::encodeName(framework + QStringLiteral("/Versions/Current")).constData()) != 0
            || ::symlink("Versions/Current/Kit", QFile::encodeName(framework + QStringLiteral("/Kit")).constData()) != 0)
            return false;
    }
    return true;
}

// Zip entries made on Unix keep the file mode in the high 16 bits: 0100755 (0x81ED) becomes
// 0x81ED0000.
quint32 unixAttributes(quint32 mode)
{
    return mode << 16;
}

// Lists the folder as zip entries with their Unix modes. prefix is joined directly to each
// relative path and also names the top directory entry, so it must end with a slash.
QList<zipwriter::Entry> zipEntriesOf(const QString &folder, const QByteArray &prefix)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Directory iteration has no fixed order. Sorting makes the archive's order repeatable and
    // puts a folder before its contents.
    paths.sort();
    QList<zipwriter::Entry> entries;
    zipwriter::Entry top = zipwriter::storedEntry(prefix, QByteArray());
    top.externalAttributes = unixAttributes(S_IFDIR | 0755);
    entries << top;
    for (const QString &path : paths) {
        const QByteArray name = prefix + QDir(folder).relativeFilePath(path).toUtf8();
        struct stat status;
        // lstat describes a link itself; stat would follow it and the link would be stored as a
        // copy of its target. An entry that cannot be examined is left out.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        zipwriter::Entry entry;
        if (S_ISDIR(status.st_mode)) {
            entry = zipwriter::storedEntry(name + '/', QByteArray());
        } else if (S_ISLNK(status.st_mode)) {
            // A zip stores a link as an entry whose content is the target path. readlink adds no
            // terminating zero, so the length comes from its result, and a failure (-1) becomes an
            // empty target.
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            entry = zipwriter::storedEntry(name, QByteArray(target, int(qMax<ssize_t>(length, 0))));
        } else {
            entry = zipwriter::deflatedEntry(name, readAll(path));
        }
        entry.externalAttributes = unixAttributes(quint32(status.st_mode));
        entries << entry;
    }
    return entries;
}

// size, when given, receives the archive's length before publishing starts, so it is set even if
// publishing then fails.
bool publishRelease(const QString &bundle, const QString &folder, const QString &version, qint64 build,
                    const QString &platformKey, const QString &keyFolder, qint64 *size)
{
    zipwriter::Archive zip;
    zip.entries = zipEntriesOf(bundle, QByteArrayLiteral("Orvex.app/"));
    const QByteArray bytes = zipwriter::build(zip);
    if (size)
        *size = bytes.size();
    return publishArchive(bytes, folder, version, build, platformKey, keyFolder);
}

// Accepts arbitrary bytes, not just a valid zip: the manifest's hash and size are computed from
// what is passed in, so they match download.part in either case.
bool publishArchive(const QByteArray &bytes, const QString &folder, const QString &version, qint64 build,
                    const QString &platformKey, const QString &keyFolder)
{
    if (!QDir().mkpath(folder) || !writeFile(QDir(folder).filePath(QStringLiteral("download.part")), bytes, kFile))
        return false;
    // Both manifest times come from this one reading: published an hour ago and expiring in 30
    // days, so the release is current when a test uses it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QJsonObject asset{{QStringLiteral("url"), QStringLiteral("https://downloads.example.org/Orvex.zip")},
                            {QStringLiteral("kind"), QStringLiteral("app-zip")},
                            {QStringLiteral("sha256"),
                             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
                            {QStringLiteral("minimumOS"), QStringLiteral("12")},
                            {QStringLiteral("size"), double(bytes.size())},
                            {QStringLiteral("version"), version},
                            {QStringLiteral("build"), double(build)}};
    const QJsonObject root{{QStringLiteral("schemaVersion"), 1},
                           {QStringLiteral("product"), QStringLiteral("orvex")},
                           {QStringLiteral("channel"), QStringLiteral("stable")},
                           {QStringLiteral("version"), version},
                           {QStringLiteral("build"), double(build)},
                           {QStringLiteral("url"), QStringLiteral("https://example.org/releases/") + version},
                           {QStringLiteral("publishedAt"), now.addSecs(-3600).toString(Qt::ISODate)},
                           {QStringLiteral("expiresAt"), now.addDays(30).toString(Qt::ISODate)},
                           {QStringLiteral("assets"), QJsonObject{{platformKey, asset}}}};
    // The manifest is serialised once, and the same bytes are signed and written. Serialising
    // again after a change of layout would break the signature.
    const QByteArray manifest = QJsonDocument(root).toJson(QJsonDocument::Compact);
    const QByteArray signature = sign(manifest, keyFolder);
    // With an empty signature neither manifest file is written, though download.part is already in
    // place.
    return !signature.isEmpty() && writeFile(QDir(folder).filePath(QStringLiteral("manifest.json")), manifest, kFile)
        && writeFile(QDir(folder).filePath(QStringLiteral("manifest.json.sig")), signature, kFile);
}

// Returns once the child has either started sleep with the lock held or reported a failure, so the
// caller needs no delay of its own.
LockHolder::LockHolder(const QString &path, const QStringList &sleepArguments)
{
    // Everything the child needs is made before the fork: between fork and exec it may only make system calls.
    const QByteArray file = QFile::encodeName(path);
    QList<QByteArray> words{QByteArrayLiteral("sleep")};
    for (const QString &argument : sleepArguments)
        words << argument.toLocal8Bit();
    // argv points into the buffers of words, so words must stay unchanged until the exec. execvp
    // needs the closing null pointer.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The pipe's write end closes when the child's exec succeeds: read() then returns 0, with the lock held and
    // the command line the lock's holder shows already the command's.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    // Read before the fork, because getpid() in the child would return the child's own id.
    const pid_t test = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // The lock's holder sleeps for minutes: it ends with the test, not after it.
        helper_process::dieWithParent(test);
        ::close(pipe[0]);
        // Opened without O_CLOEXEC on purpose: a flock lock belongs to the open file, so the
        // descriptor has to survive the exec for sleep to keep the lock. LOCK_NB makes a lock held
        // elsewhere fail at once; otherwise child and parent would both wait.
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const char failed = 1;
            (void)!::write(pipe[1], &failed, 1);
            ::_exit(1);
        }
        ::execvp("sleep", argv.data());
        // Reached only when execvp fails, since a successful exec does not return.
        const char failed = 1;
        (void)!::write(pipe[1], &failed, 1);
        ::_exit(1);
    }
    ::close(pipe[1]);
    // No child exists here, so there is nothing to wait for or kill.
    if (child < 0) {
        ::close(pipe[0]);
        return;
    }
    // The parent has closed its own write end by now. With it open, read() would never see the end
    // of the pipe and would block after a successful exec.
    char answer = 0;
    ssize_t read = 0;
    do
        read = ::read(pipe[0], &answer, 1);
    while (read < 0 && errno == EINTR);
    ::close(pipe[0]);
    // Set before the answer is checked, so that release() also reaps a child that reported failure
    // and exited.
    m_pid = child;
    if (read != 0) {
        qWarning() << "could not hold a lock on" << path << "in another process";
        release();
    }
}

LockHolder::~LockHolder()
{
    release();
}

// Killing the child closes its descriptor, which drops the lock. Waiting for it leaves no zombie
// and means the lock is gone when this returns.
void LockHolder::release()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    while (::waitpid(pid_t(m_pid), nullptr, 0) < 0 && errno == EINTR) {
    }
    // Makes a further call, such as the destructor's after an explicit release, do nothing instead
    // of signalling a process id the system may have reused.
    m_pid = -1;
}

} // namespace updatefixtures
