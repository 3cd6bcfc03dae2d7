#include "media/jpegencode.h"

#include "media/jpegencodeinternal.h"
#include "media/jpegentropy.h"
#include "media/jpegerrors.h"
#include "media/jpegreadback.h"

#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>

#include <sys/mman.h>

extern "C" {
#include <jerror.h>
}

// A JPEG saved over its original keeping the blocks the edit did not touch: the touched MCUs coded as
// sub-images, and the rest passed through block by block or through libjpeg's coefficient arrays.
namespace jpeg_encode {

using namespace detail;

namespace {

// Touched runs of MCUs in one MCU row closer than this are coded as one sub-image: a few untouched MCUs cost less
// to code along than another round trip through the coder.
constexpr int kRunMergeGap = 8;
// MCU rows one sub-image spans at most: libjpeg holds a sub-image's coefficients whole when it reads them back,
// and a large drawing coded in one piece would have it take memory the size of the drawing's.
constexpr int kMostBoxRows = 32;
// Threads that code sub-images side by side at most: each holds a sub-image's coefficients while it codes.
constexpr int kMostCodingThreads = 4;

// An array of `count` T (trivial) in memory of its own, asked in huge pages when large: each first touch of a 4 KiB
// page of a fresh allocation costs a fault, which on some machines costs more than the work on it. Null data when
// the memory cannot be had.
template <typename T>
struct HugeBuffer {
    static constexpr size_t kHugePage = size_t(2) << 20;
    T *data = nullptr;
    explicit HugeBuffer(size_t count)
    {
        const size_t bytes = (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
        if (bytes == 0)
            return;
        data = static_cast<T *>(std::aligned_alloc(kHugePage, bytes));
        if (data && bytes >= 8 * kHugePage)
            ::madvise(data, bytes, MADV_HUGEPAGE);
    }
    ~HugeBuffer() { std::free(data); }
    HugeBuffer(const HugeBuffer &) = delete;
    HugeBuffer &operator=(const HugeBuffer &) = delete;
};

// A rectangle of MCUs coded again as one sub-image: right and bottom exclusive.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct KeepState {
    QByteArray original;
    QImage picture;
    QPoint offset;
    QImage touched;
    QByteArray bytes;
    QString error;
    // Made through libjpeg's arrays in one sequential scan: the digest of the blocks it was to code, which the
    // copy's data must read back as.
    bool readsBack = false;
    quint64 intended = 0;

    Coding coding;
    int mcuWidth = 8, mcuHeight = 8;
    int mcuColumns = 0, mcuRows = 0;
    std::vector<uchar> touchedMcus; // mcuColumns x mcuRows, non-zero where the edit changed a pixel
    std::vector<Box> boxes;

    jpeg_errors::Manager errors;
    jpeg_decompress_struct source;   // the original, read as coefficients
    jpeg_compress_struct output;
    ByteArrayDestination outputDestination;
};

// What codes sub-images of touched MCUs and reads their coefficients back, one for each thread that does.
struct BoxCoder {
    jpeg_errors::Manager errors;
    jpeg_compress_struct part;
    jpeg_decompress_struct partRead;
    ByteArrayDestination destination;
    QByteArray bytes;
    std::vector<JSAMPROW> rows;
};

bool anyNonZero(const uchar *bytes, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word)
            return true;
    }
    for (; i < count; ++i) {
        if (bytes[i])
            return true;
    }
    return false;
}

void findTouchedMcus(KeepState *state)
{
    state->touchedMcus.assign(size_t(state->mcuColumns) * size_t(state->mcuRows), 0);
    const int width = state->touched.width();
    for (int y = 0; y < state->touched.height(); ++y) {
        const uchar *row = state->touched.constScanLine(y);
        if (!anyNonZero(row, width))
            continue;
        uchar *flags = state->touchedMcus.data() + size_t(y / state->mcuHeight) * size_t(state->mcuColumns);
        for (int mx = 0; mx < state->mcuColumns; ++mx) {
            const int left = mx * state->mcuWidth;
            if (!flags[mx] && anyNonZero(row + left, std::min(state->mcuWidth, width - left)))
                flags[mx] = 1;
        }
    }
}

// Groups the touched MCUs into boxes: the runs of each MCU row (close runs joined), and a run exactly below a box
// of the row above extends that box, so a drawn rectangle is a single sub-image, or a few stacked ones.
void findBoxes(KeepState *state)
{
    state->boxes.clear();
    std::vector<size_t> above, current;
    for (int my = 0; my < state->mcuRows; ++my) {
        const uchar *flags = state->touchedMcus.data() + size_t(my) * size_t(state->mcuColumns);
        current.clear();
        int mx = 0;
        while (mx < state->mcuColumns) {
            if (!flags[mx]) {
                ++mx;
                continue;
            }
            const int left = mx;
            int right = mx + 1; // past the last touched MCU of the run
            for (int next = right; next < state->mcuColumns && next - right <= kRunMergeGap; ++next) {
                if (flags[next])
                    right = next + 1;
            }
            mx = right;
            const auto below = std::find_if(above.begin(), above.end(), [&](size_t k) {
                return state->boxes[k].left == left && state->boxes[k].right == right
                    && state->boxes[k].bottom - state->boxes[k].top < kMostBoxRows;
            });
            if (below != above.end()) {
                state->boxes[*below].bottom = my + 1;
                current.push_back(*below);
            } else {
                state->boxes.push_back(Box{left, my, right, my + 1});
                current.push_back(state->boxes.size() - 1);
            }
        }
        std::swap(above, current);
    }
}

// Takes the coefficients of one row of blocks of a component in a touched MCU: `h` blocks for MCU (mx, my),
// block row `row` of component `ci`.
using PasteBlocks = std::function<void(int mx, int my, int ci, int row, const JBLOCK *blocks)>;

// Codes one box of the picture as a sub-image and hands on the coefficients of its touched MCUs.
// The sub-image starts on the MCU grid and ends on it or at the picture's own edge, so every block comes out as
// a whole encode of the picture would code it: colour conversion and downsampling never reach past an MCU, and
// edge padding happens only where the whole picture pads too.
void codeBox(const KeepState &state, BoxCoder *coder, const Box &box, const PasteBlocks &paste)
{
    const int left = box.left * state.mcuWidth, top = box.top * state.mcuHeight;
    const int width = std::min(box.right * state.mcuWidth, state.picture.width()) - left;
    const int height = std::min(box.bottom * state.mcuHeight, state.picture.height()) - top;
    jpeg_compress_struct *part = &coder->part;
    part->image_width = JDIMENSION(width);
    part->image_height = JDIMENSION(height);
    coder->rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        coder->rows[size_t(y)] = pictureRow(state.picture, top + y, left);
    jpeg_start_compress(part, TRUE);
    while (part->next_scanline < part->image_height)
        jpeg_write_scanlines(part, coder->rows.data() + part->next_scanline, part->image_height - part->next_scanline);
    jpeg_finish_compress(part);

    jpeg_decompress_struct *read = &coder->partRead;
    setSource(read, coder->bytes);
    jpeg_read_header(read, TRUE);
    jvirt_barray_ptr *coded = jpeg_read_coefficients(read);
    for (int my = box.top; my < box.bottom; ++my) {
        const uchar *flags = state.touchedMcus.data() + size_t(my) * size_t(state.mcuColumns);
        for (int ci = 0; ci < state.coding.components; ++ci) {
            const int h = state.coding.perComponent[size_t(ci)].h, v = state.coding.perComponent[size_t(ci)].v;
            JBLOCKARRAY from = (*read->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(read), coded[ci],
                                                                JDIMENSION((my - box.top) * v), JDIMENSION(v), FALSE);
            for (int mx = box.left; mx < box.right; ++mx) {
                if (!flags[mx])
                    continue;
                for (int row = 0; row < v; ++row)
                    paste(mx, my, ci, row, from[row] + (mx - box.left) * h);
            }
        }
    }
    jpeg_finish_decompress(read);
}

// Codes the boxes from `first` up to `end` with a coder of its own. False, with libjpeg's reason, when it fails.
bool codeBoxRun(const KeepState &state, size_t first, size_t end, const PasteBlocks &paste, QString *error)
{
    const auto coder = std::make_unique<BoxCoder>();
    std::memset(&coder->part, 0, sizeof coder->part);
    std::memset(&coder->partRead, 0, sizeof coder->partRead);
    coder->part.err = coder->partRead.err = jpeg_errors::setUp(&coder->errors);
    if (setjmp(coder->errors.jump)) {
        *error = QString::fromLatin1(coder->errors.message);
        jpeg_destroy_decompress(&coder->partRead);
        jpeg_destroy_compress(&coder->part);
        return false;
    }
    jpeg_compress_struct *part = &coder->part;
    jpeg_create_compress(part);
    setDestination(part, &coder->destination, &coder->bytes, 0);
    configure(part, state.coding, 0);
    // Only the coefficients of the sub-images are used: the standard Huffman tables do, in one pass.
    part->optimize_coding = FALSE;
    part->write_JFIF_header = FALSE;
    jpeg_create_decompress(&coder->partRead);
    for (size_t i = first; i < end; ++i)
        codeBox(state, coder.get(), state.boxes[i], paste);
    jpeg_destroy_decompress(&coder->partRead);
    jpeg_destroy_compress(part);
    return true;
}

// Codes every box of touched MCUs, handing their coefficients on: in runs of boxes on up to `threads` threads at
// once, when `paste` may be called from any of them for different MCUs. A large mosaic is some ten boxes. False,
// with libjpeg's reason, when it fails on one.
bool codeBoxes(const KeepState &state, const PasteBlocks &paste, int threads, QString *error)
{
    const size_t count = state.boxes.size();
    const size_t runs = std::min(count, size_t(std::max(1, threads)));
    if (runs <= 1)
        return count == 0 || codeBoxRun(state, 0, count, paste, error);
    // Runs of about the same number of MCUs.
    std::vector<qint64> upTo(count + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        const Box &box = state.boxes[i];
        upTo[i + 1] = upTo[i] + qint64(box.right - box.left) * (box.bottom - box.top);
    }
    QVector<QPair<size_t, size_t>> parts;
    size_t first = 0;
    for (size_t run = 1; run <= runs && first < count; ++run) {
        const qint64 goal = upTo[count] * qint64(run) / qint64(runs);
        size_t end = first + 1;
        while (end < count && upTo[end] < goal)
            ++end;
        if (run == runs)
            end = count;
        parts.append(qMakePair(first, end));
        first = end;
    }
    std::vector<QString> errors(size_t(parts.size()));
    QVector<int> indices(parts.size());
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](int i) {
        codeBoxRun(state, parts.at(i).first, parts.at(i).second, paste, &errors[size_t(i)]);
    });
    for (const QString &reason : errors) {
        if (!reason.isEmpty()) {
            *error = reason;
            return false;
        }
    }
    return true;
}

// The JFIF segment libjpeg writes for the copy (see setDensity): version 1.01 and the picture's density.
QByteArray jfifSegment(const QImage &picture)
{
    const int x = qRound(picture.dotsPerMeterX() * 0.0254);
    const int y = qRound(picture.dotsPerMeterY() * 0.0254);
    const bool stated = x > 0 && y > 0 && x <= 0xffff && y <= 0xffff;
    const int across = stated ? x : 1, down = stated ? y : 1;
    const char segment[18] = {char(0xff), char(0xe0), 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, char(stated ? 1 : 0),
                              char(across >> 8), char(across & 0xff), char(down >> 8), char(down & 0xff), 0, 0};
    return QByteArray(segment, 18);
}

// A copy over the whole original in a baseline coding whose tables code every block: only its entropy-coded
// data is passed through, block by block, with the coefficients of the touched MCUs in their place. No array
// of the whole picture's coefficients is made. False, with nothing written, when the original is not such a
// JPEG; the caller codes it through libjpeg's arrays then.
bool keepByStreaming(KeepState *state)
{
    const Coding &coding = state->coding;
    if (!state->offset.isNull() || state->picture.size() != coding.size || coding.ink || coding.rgb
        || coding.progressive)
        return false;
    const jpeg_entropy::Scan scan = jpeg_entropy::readScan(state->original);
    if (!scan.valid || !scan.complete || scan.components != coding.components || scan.mcuColumns != state->mcuColumns
        || scan.mcuRows != state->mcuRows)
        return false;
    // The blocks of each touched MCU in the file's order: component by component, row by row.
    std::vector<int> firstBlock(size_t(coding.components) + 1, 0);
    for (int ci = 0; ci < coding.components; ++ci)
        firstBlock[size_t(ci) + 1] = firstBlock[size_t(ci)] + coding.perComponent[size_t(ci)].h * coding.perComponent[size_t(ci)].v;
    if (firstBlock.back() != scan.blocksPerMcu)
        return false;
    static_assert(sizeof(JCOEF) == sizeof(qint16), "libjpeg's coefficients are 16 bits");
    // The blocks of the touched MCUs in one array, an MCU's where its place says: a large drawing touches some
    // hundred thousand of them.
    const size_t perMcu = size_t(scan.blocksPerMcu);
    std::vector<int> places(state->touchedMcus.size(), -1);
    size_t count = 0;
    for (size_t mcu = 0; mcu < places.size(); ++mcu) {
        if (state->touchedMcus[mcu])
            places[mcu] = int(count++);
    }
    HugeBuffer<jpeg_entropy::Block> touchedBlocks(count * perMcu);
    jpeg_entropy::Block *const touched = touchedBlocks.data;
    if (!touched && count > 0)
        return false;
    // Each MCU has its place before the boxes are coded side by side.
    QString error;
    const bool coded = codeBoxes(*state, [&](int mx, int my, int ci, int row, const JBLOCK *blocks) {
        jpeg_entropy::Block *mcu = touched + size_t(places[size_t(my) * size_t(state->mcuColumns) + size_t(mx)]) * perMcu;
        const int h = coding.perComponent[size_t(ci)].h;
        for (int j = 0; j < h; ++j)
            mcu[firstBlock[size_t(ci)] + row * h + j] =
                jpeg_entropy::zigzag(reinterpret_cast<const qint16 *>(blocks[j]));
    }, std::min(QThread::idealThreadCount(), kMostCodingThreads), &error);
    if (!coded) {
        qWarning("Keeping the JPEG's blocks through libjpeg: %s", qPrintable(error));
        return false;
    }
    const auto replace = [&](int mcu) -> const jpeg_entropy::Block * {
        const int place = mcu >= 0 && size_t(mcu) < places.size() ? places[size_t(mcu)] : -1;
        return place < 0 ? nullptr : touched + size_t(place) * perMcu;
    };
    if (!jpeg_entropy::recode(state->original, scan, jfifSegment(state->picture), replace, &state->bytes, &error)) {
        qWarning("Keeping the JPEG's blocks through libjpeg: %s", qPrintable(error));
        state->bytes.clear();
        return false;
    }
    return true;
}

// Gives the output the original's Huffman tables, slot for slot, when they can code whatever the coded-again
// blocks hold: every kept block is then written with the very codes it had, in one pass, where tables made for
// the output would need a pass over the whole picture first. False (the output unchanged) when they cannot.
bool takeOriginalTables(const jpeg_decompress_struct &source, jpeg_compress_struct *output)
{
    const auto everySymbol = [](const JHUFF_TBL *table, bool dc) {
        return table && jpeg_entropy::codesEverySymbol(table->bits, table->huffval, dc);
    };
    if (source.progressive_mode || source.arith_code || source.data_precision != 8
        || output->num_components != source.num_components)
        return false;
    for (int ci = 0; ci < source.num_components; ++ci) {
        const jpeg_component_info &component = source.comp_info[ci];
        if (component.dc_tbl_no < 0 || component.dc_tbl_no >= NUM_HUFF_TBLS || component.ac_tbl_no < 0
            || component.ac_tbl_no >= NUM_HUFF_TBLS || !everySymbol(source.dc_huff_tbl_ptrs[component.dc_tbl_no], true)
            || !everySymbol(source.ac_huff_tbl_ptrs[component.ac_tbl_no], false))
            return false;
    }
    auto copy = [output](JHUFF_TBL **slot, const JHUFF_TBL *from) {
        if (!*slot)
            *slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(output));
        std::memcpy((*slot)->bits, from->bits, sizeof from->bits);
        std::memcpy((*slot)->huffval, from->huffval, sizeof from->huffval);
        (*slot)->sent_table = FALSE;
    };
    for (int ci = 0; ci < source.num_components; ++ci) {
        const jpeg_component_info &component = source.comp_info[ci];
        output->comp_info[ci].dc_tbl_no = component.dc_tbl_no;
        output->comp_info[ci].ac_tbl_no = component.ac_tbl_no;
        copy(&output->dc_huff_tbl_ptrs[component.dc_tbl_no], source.dc_huff_tbl_ptrs[component.dc_tbl_no]);
        copy(&output->ac_huff_tbl_ptrs[component.ac_tbl_no], source.ac_huff_tbl_ptrs[component.ac_tbl_no]);
    }
    return true;
}

// The libjpeg part: no object that needs destroying is made here, as libjpeg may jump back out of any call.
bool runKeep(KeepState *state)
{
    std::memset(&state->source, 0, sizeof state->source);
    std::memset(&state->output, 0, sizeof state->output);
    jpeg_error_mgr *errors = jpeg_errors::setUp(&state->errors);
    state->source.err = state->output.err = errors;
    if (setjmp(state->errors.jump)) {
        if (state->error.isEmpty())
            state->error = QString::fromLatin1(state->errors.message);
        jpeg_destroy_compress(&state->output);
        jpeg_destroy_decompress(&state->source);
        return false;
    }
    jpeg_decompress_struct *source = &state->source;
    jpeg_create_decompress(source);
    setSource(source, state->original);
    jpeg_read_header(source, TRUE);
    // Refused from the header, before the whole file is entropy decoded.
    describe(*source, state->original, &state->coding);
    if (!state->coding.valid) {
        state->error = state->coding.error;
        jpeg_destroy_decompress(source);
        return false;
    }
    const Coding &coding = state->coding;
    state->mcuWidth = coding.mcuSize().width();
    state->mcuHeight = coding.mcuSize().height();
    const QPoint offset = state->offset;
    const QSize size = state->picture.size();
    if (offset.x() % state->mcuWidth != 0 || offset.y() % state->mcuHeight != 0) {
        state->error = QStringLiteral("The offset (%1, %2) is not on the JPEG's %3 x %4 MCU grid")
                           .arg(offset.x()).arg(offset.y()).arg(state->mcuWidth).arg(state->mcuHeight);
        jpeg_destroy_decompress(source);
        return false;
    }
    if (!QRect(QPoint(0, 0), coding.size).contains(QRect(offset, size))) {
        state->error = QStringLiteral("The picture does not lie within the JPEG's %1 x %2 pixels")
                           .arg(coding.size.width()).arg(coding.size.height());
        jpeg_destroy_decompress(source);
        return false;
    }
    state->mcuColumns = (size.width() + state->mcuWidth - 1) / state->mcuWidth;
    state->mcuRows = (size.height() + state->mcuHeight - 1) / state->mcuHeight;
    findTouchedMcus(state);
    findBoxes(state);
    if (keepByStreaming(state)) {
        jpeg_destroy_decompress(source);
        return true;
    }

    jvirt_barray_ptr *sourceArrays = jpeg_read_coefficients(source);
    // libjpeg left some of the picture's data unread (it stopped early, or passed over data after a scan): the
    // blocks it read are less than the file holds, and no copy keeps them as if they were all. The photo is saved
    // from the pixels shown instead.
    if (state->errors.stoppedEarly) {
        state->error = QStringLiteral("libjpeg left some of the JPEG's picture data unread");
        jpeg_destroy_decompress(source);
        return false;
    }
    // The tables the scans were actually decoded with.
    describe(*source, state->original, &state->coding);
    if (!state->coding.valid) {
        state->error = state->coding.error;
        jpeg_destroy_decompress(source);
        return false;
    }

    jpeg_compress_struct *output = &state->output;
    jpeg_create_compress(output);
    setDestination(output, &state->outputDestination, &state->bytes,
                   int(std::min<qint64>(state->original.size() + state->original.size() / 8 + 4096, kLargestOutputStep)));
    jpeg_copy_critical_parameters(source, output);
    output->image_width = JDIMENSION(size.width());
    output->image_height = JDIMENSION(size.height());
    setDensity(output, state->picture);
    output->arith_code = FALSE;
    output->restart_interval = 0;
    output->restart_in_rows = 0;
    output->optimize_coding = TRUE;
    if (coding.progressive)
        jpeg_simple_progression(output);
    else if (takeOriginalTables(*source, output))
        output->optimize_coding = FALSE;

    // The picture covering the whole original keeps the original's own arrays: only the touched MCUs change.
    // Otherwise the output gets arrays of its size, in whole MCUs, with the covered part of the original copied in.
    const bool sameGrid = offset.isNull() && size == coding.size;
    j_common_ptr arrayOwner = sameGrid ? reinterpret_cast<j_common_ptr>(source) : reinterpret_cast<j_common_ptr>(output);
    jvirt_barray_ptr *arrays = sourceArrays;
    if (!sameGrid) {
        arrays = static_cast<jvirt_barray_ptr *>((*output->mem->alloc_small)(
            arrayOwner, JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * size_t(coding.components)));
        for (int ci = 0; ci < coding.components; ++ci) {
            const Coding::Component &component = coding.perComponent[size_t(ci)];
            arrays[ci] = (*output->mem->request_virt_barray)(arrayOwner, JPOOL_IMAGE, FALSE,
                                                             JDIMENSION(state->mcuColumns * component.h),
                                                             JDIMENSION(state->mcuRows * component.v),
                                                             JDIMENSION(component.v));
        }
    }
    jpeg_write_coefficients(output, arrays);

    if (!sameGrid) {
        const int firstColumn = offset.x() / state->mcuWidth, firstRow = offset.y() / state->mcuHeight;
        for (int my = 0; my < state->mcuRows; ++my) {
            for (int ci = 0; ci < coding.components; ++ci) {
                const int h = coding.perComponent[size_t(ci)].h, v = coding.perComponent[size_t(ci)].v;
                JBLOCKARRAY to = (*output->mem->access_virt_barray)(arrayOwner, arrays[ci], JDIMENSION(my * v),
                                                                    JDIMENSION(v), TRUE);
                JBLOCKARRAY from = (*source->mem->access_virt_barray)(
                    reinterpret_cast<j_common_ptr>(source), sourceArrays[ci], JDIMENSION((firstRow + my) * v),
                    JDIMENSION(v), FALSE);
                for (int row = 0; row < v; ++row)
                    std::memcpy(to[row], from[row] + firstColumn * h, sizeof(JBLOCK) * size_t(state->mcuColumns * h));
            }
        }
    }

    // libjpeg's arrays are given out one thread at a time: the boxes are coded one after another.
    const bool coded = codeBoxes(*state, [&](int mx, int my, int ci, int row, const JBLOCK *blocks) {
        const int h = coding.perComponent[size_t(ci)].h, v = coding.perComponent[size_t(ci)].v;
        JBLOCKARRAY to = (*arrayOwner->mem->access_virt_barray)(arrayOwner, arrays[ci], JDIMENSION(my * v),
                                                                JDIMENSION(v), TRUE);
        std::memcpy(to[row] + mx * h, blocks, sizeof(JBLOCK) * size_t(h));
    }, 1, &state->error);
    if (!coded) {
        jpeg_destroy_compress(output);
        jpeg_destroy_decompress(source);
        return false;
    }

    // One sequential scan is read back once written (see readsBackAs); a progressive one libjpeg codes with
    // tables made for it, refusing what no table could code.
    state->readsBack = !coding.progressive;
    if (state->readsBack)
        state->intended = jpeg_readback::scanDigest(*output, arrayOwner, arrays);
    jpeg_finish_compress(output);
    jpeg_destroy_compress(output);
    jpeg_destroy_decompress(source);
    return true;
}

} // namespace

bool encodeKeepingBlocks(const QByteArray &original, const QImage &picture, const QPoint &offset,
                         const QImage &touched, QByteArray *out, QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("The picture is empty"));
    if (touched.format() != QImage::Format_Grayscale8 || touched.size() != picture.size())
        return fail(QStringLiteral("The touched mask must be a greyscale image of the picture's size"));
    if (offset.x() < 0 || offset.y() < 0)
        return fail(QStringLiteral("The offset (%1, %2) lies outside the JPEG").arg(offset.x()).arg(offset.y()));
    auto state = std::make_unique<KeepState>();
    state->original = original;
    state->picture = rowsOf(picture);
    if (state->picture.isNull())
        return fail(QStringLiteral("Cannot convert the picture for encoding"));
    state->offset = offset;
    state->touched = touched;
    if (!runKeep(state.get()))
        return fail(state->error);
    QString readError;
    if (state->readsBack && !jpeg_readback::readsBackAs(state->bytes, state->intended, &readError))
        return fail(readError);
    if (out)
        *out = std::move(state->bytes);
    return true;
}

} // namespace jpeg_encode
