/*
 * Checks that the engines' fixed Chinese messages come out in the user's wording, and that a
 * message matching none of them comes back unchanged. Each row pairs an engine message with the
 * expected text, and forUser compares the two exactly, so a change to either wording has to be
 * made in its row as well.
 */
#include "ocr/ocrerrortext.h"

#include <QtTest>

// The engines' fixed error texts as the user reads them: in the interface's language (here the source
// language, with no catalogue installed), their variable parts kept.
class TestOcrErrorText : public QObject
{
    Q_OBJECT

private slots:
    void forUser_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        // Here the detail after the colon is a fixed text too and is translated; in the next row
        // the same prefix is followed by the system loader's words, which are passed on as they
        // are.
        QTest::newRow("runtime not found") << QStringLiteral("无法加载 ONNX Runtime：未找到库文件")
                                           << "Could not load ONNX Runtime: the library file was not found";
        QTest::newRow("runtime loader's own words")
            << QStringLiteral("无法加载 ONNX Runtime：libonnxruntime.so.1: cannot open shared object file: No such file")
            << "Could not load ONNX Runtime: libonnxruntime.so.1: cannot open shared object file: No such file";
        // The path stands before a fixed ending and the version number after it, so both must be
        // cut out of the middle of the message. The space and the "50%" in the path have to
        // survive.
        QTest::newRow("runtime of another version")
            << QStringLiteral("无法加载 ONNX Runtime：/opt/ort/lib 50%/libonnxruntime.so.1 不提供所需的 API 版本 21")
            << "Could not load ONNX Runtime: /opt/ort/lib 50%/libonnxruntime.so.1 does not provide the required API "
               "version 21";
        QTest::newRow("runtime refused its options") << QStringLiteral("初始化 ONNX Runtime 失败：bad alloc")
                                                     << "Could not start ONNX Runtime: bad alloc";
        // The detail holds a "%1" of its own, which must reach the user literally and not be taken
        // for a placeholder to fill in.
        QTest::newRow("inference") << QStringLiteral("ONNX OCR 推理失败：Invalid input %1")
                                   << "Text recognition failed: Invalid input %1";
        QTest::newRow("charset missing") << QStringLiteral("未找到 charset：/m/ctc_rec/charset.txt")
                                         << "Character list not found: /m/ctc_rec/charset.txt";
        QTest::newRow("charset empty") << QStringLiteral("charset.txt 为空，无法进行 CTC 解码")
                                       << "The character list charset.txt is empty";
        QTest::newRow("model missing") << QStringLiteral("未找到 ONNX 模型：/m/det_db/model.onnx")
                                       << "Recognition model not found: /m/det_db/model.onnx";
        QTest::newRow("model without nodes") << QStringLiteral("ONNX 模型缺少输入或输出节点")
                                             << "The recognition model has no input or output";
        QTest::newRow("no image") << QStringLiteral("没有可识别的图片") << "There is no image to recognise";
        QTest::newRow("not loaded") << QStringLiteral("识别模型未初始化") << "The recognition model is not loaded";
        // The expected shape in brackets is dropped from the user's text, unlike paths and counts,
        // which are kept.
        QTest::newRow("input shape") << QStringLiteral("ONNX OCR 模型输入形状不符合当前约定，仅支持 [1,1/3,H,W]")
                                     << "The recognition model's input shape is not supported";
        QTest::newRow("no tensor") << QStringLiteral("ONNX OCR 推理没有返回有效张量")
                                   << "The recognition model returned no result";
        QTest::newRow("output rank") << QStringLiteral("当前 ONNX OCR 仅支持 3 维输出张量")
                                     << "The recognition model's output shape is not supported";
        QTest::newRow("empty output") << QStringLiteral("ONNX OCR 输出张量为空")
                                      << "The recognition model returned an empty result";
        QTest::newRow("output shape") << QStringLiteral("ONNX OCR 输出形状与 charset 不匹配，当前仅支持 CTC 风格输出")
                                      << "The recognition model does not match its character list";
        // Both numbers are carried over in their order.
        QTest::newRow("class count") << QStringLiteral("ONNX OCR 字符表与模型类别数不一致：6624 / 6625")
                                     << "The character list does not match the recognition model: 6624 / 6625";
        // Text that matches no known message is returned as it came, so an unforeseen error is
        // still shown.
        QTest::newRow("anything else stays") << QStringLiteral("Could not create OCR engine: nope")
                                             << "Could not create OCR engine: nope";
    }

    void forUser()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QCOMPARE(ocr_error_text::forUser(engine), user);
    }
};

QTEST_GUILESS_MAIN(TestOcrErrorText)
#include "tst_ocrerrortext.moc"
