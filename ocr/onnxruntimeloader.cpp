#include "ocr/onnxruntimeloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <onnxruntime/onnxruntime_cxx_api.h>

#include <dlfcn.h>

namespace onnx_runtime {

namespace {

// Where the library is looked for, in this order: the application folder's own copy (a packaged
// application carries it), the one the program was built against, then the system's library path.
QStringList candidateLibraries()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        candidates << program.filePath(QStringLiteral("../Frameworks/libonnxruntime.so.1"))
                   << program.filePath(QStringLiteral("../lib/libonnxruntime.so.1"));
    }
#ifdef ORVEX_ONNXRUNTIME_LIBRARY
    candidates << QStringLiteral(ORVEX_ONNXRUNTIME_LIBRARY);
#endif
    candidates << QStringLiteral("libonnxruntime.so.1");
    return candidates;
}

QMutex &loadMutex()
{
    static QMutex mutex;
    return mutex;
}

const OrtApi *loadedApi = nullptr;
QStringList candidatesForTest;

} // namespace

bool load(QString *error)
{
    QMutexLocker lock(&loadMutex());
    if (loadedApi)
        return true;
    QString lastFailure;
    const QStringList candidates = candidatesForTest.isEmpty() ? candidateLibraries() : candidatesForTest;
    for (const QString &candidate : candidates) {
        // A bare name goes to the dynamic loader's own search; a path is tried only where a file exists.
        if (candidate.contains(QLatin1Char('/')) && !QFile::exists(candidate))
            continue;
        void *handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            lastFailure = QString::fromLocal8Bit(dlerror());
            continue;
        }
        using GetApiBase = const OrtApiBase *(*)();
        const auto getApiBase = reinterpret_cast<GetApiBase>(dlsym(handle, "OrtGetApiBase"));
        const OrtApiBase *base = getApiBase ? getApiBase() : nullptr;
        const OrtApi *api = base ? base->GetApi(ORT_API_VERSION) : nullptr;
        if (!api) {
            lastFailure = QStringLiteral("%1 不提供所需的 API 版本 %2").arg(candidate).arg(ORT_API_VERSION);
            dlclose(handle);
            continue;
        }
        // The handle stays open for the rest of the process: the engine's objects live until its end.
        Ort::InitApi(api);
        loadedApi = api;
        return true;
    }
    if (error)
        *error = QStringLiteral("无法加载 ONNX Runtime：%1").arg(lastFailure.isEmpty() ? QStringLiteral("未找到库文件")
                                                                                        : lastFailure);
    return false;
}

void setLibraryCandidatesForTest(const QStringList &candidates)
{
    QMutexLocker lock(&loadMutex());
    candidatesForTest = candidates;
}

} // namespace onnx_runtime
