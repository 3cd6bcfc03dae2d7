// What points into the picture, carried into a copy that is cropped or turned: the regions a photo manager marks
// (named faces and the like, as MWG's, Microsoft's and IPTC's XMP store them), the subject's area and location the
// camera gives, and where a panorama's picture lies in the whole panorama. They are moved, cut and turned with
// the copy's pixels as the gain map and the depth map are (Edit::geometry), so that a name stays on the face it
// was given to; what the crop cut away goes with its name, and what cannot follow goes, named.

#include "editor/savedmetadatainternal.h"

#include "editor/savedpixels.h"

#include <QPolygonF>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace saved_metadata::detail {

namespace {

const char kMwgRegions[] = "Xmp.mwg-rs.Regions";
const char kMwgList[] = "Xmp.mwg-rs.Regions/mwg-rs:RegionList";
const char kMwgDimensions[] = "Xmp.mwg-rs.Regions/mwg-rs:AppliedToDimensions";
const char kMicrosoftRegions[] = "Xmp.MP.RegionInfo";
const char kMicrosoftList[] = "Xmp.MP.RegionInfo/MPRI:Regions";
const char kIptcRegions[] = "Xmp.iptcExt.ImageRegion";
const char kPanoramaNamespace[] = "http://ns.google.com/photos/1.0/panorama/";

// A point of a picture of `size` where an EXIF orientation lays it out (continuous: pixel edges at whole
// numbers), a rectangle, and the size it is laid out in.
QPointF laidOut(const QPointF &point, const QSizeF &size, int orientation)
{
    const double x = point.x(), y = point.y(), w = size.width(), h = size.height();
    switch (orientation) {
    case 2:
        return {w - x, y};
    case 3:
        return {w - x, h - y};
    case 4:
        return {x, h - y};
    case 5:
        return {y, x};
    case 6:
        return {h - y, x};
    case 7:
        return {h - y, w - x};
    case 8:
        return {y, w - x};
    default:
        return {x, y};
    }
}

QRectF laidOut(const QRectF &rect, const QSizeF &size, int orientation)
{
    const QPointF a = laidOut(rect.topLeft(), size, orientation);
    const QPointF b = laidOut(rect.bottomRight(), size, orientation);
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QSizeF laidOutSize(const QSizeF &size, int orientation)
{
    return orientation >= 5 ? size.transposed() : size;
}

// The part of a polygon inside a rectangle, cut edge by edge of it (Sutherland and Hodgman): a convex rectangle
// leaves one polygon, whose sides along the rectangle's edges are where the cut went.
QPolygonF clipped(const QPolygonF &polygon, const QRectF &rect)
{
    // How far a point lies inside each edge of the rectangle.
    const std::function<double(const QPointF &)> inside[] = {
        [&rect](const QPointF &p) { return p.x() - rect.left(); },
        [&rect](const QPointF &p) { return rect.right() - p.x(); },
        [&rect](const QPointF &p) { return p.y() - rect.top(); },
        [&rect](const QPointF &p) { return rect.bottom() - p.y(); }};
    QPolygonF result = polygon;
    for (const auto &distance : inside) {
        const QPolygonF input = result;
        result.clear();
        for (int i = 0; i < input.size(); ++i) {
            const QPointF &previous = input[(i + input.size() - 1) % input.size()], &current = input[i];
            const double a = distance(previous), b = distance(current);
            if ((a >= 0) != (b >= 0))
                result << previous + (current - previous) * (a / (a - b));
            if (b >= 0)
                result << current;
        }
    }
    // A vertex the cut laid on another (a corner of the polygon on an edge of the rectangle) counts once.
    QPolygonF distinct;
    for (const QPointF &point : result) {
        const auto same = [&point](const QPointF &other) {
            return std::abs(point.x() - other.x()) < 1e-9 && std::abs(point.y() - other.y()) < 1e-9;
        };
        if (distinct.isEmpty() || !same(distinct.last()))
            distinct << point;
    }
    while (distinct.size() > 1
           && std::abs(distinct.first().x() - distinct.last().x()) < 1e-9
           && std::abs(distinct.first().y() - distinct.last().y()) < 1e-9)
        distinct.removeLast();
    return distinct;
}

double area(const QPolygonF &polygon)
{
    double twice = 0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

// The area of a circle that lies in a rectangle, summed over narrow strips across it: within a small fraction of
// a percent of the circle's, which is all the rule of half the area needs.
double circleArea(const QPointF &centre, double radius, const QRectF &rect)
{
    constexpr int kStrips = 2048;
    const double left = std::max(rect.left(), centre.x() - radius);
    const double right = std::min(rect.right(), centre.x() + radius);
    if (right <= left)
        return 0;
    const double step = (right - left) / kStrips;
    double sum = 0;
    for (int i = 0; i < kStrips; ++i) {
        const double x = left + (i + 0.5) * step - centre.x();
        const double half = std::sqrt(std::max(0.0, radius * radius - x * x));
        const double top = std::max(rect.top(), centre.y() - half);
        const double bottom = std::min(rect.bottom(), centre.y() + half);
        sum += std::max(0.0, bottom - top) * step;
    }
    return sum;
}

// Where the copy's pixels lie: the stored pixels of `geometry.region`, laid out as its orientation says, over
// the copy's own size.
struct Layout {
    Geometry geometry;
    QSizeF shown; // the copy's size in pixels

    explicit Layout(const Geometry &g) : geometry(g)
    {
        shown = laidOutSize(QSizeF(g.region.size()), g.orientation);
    }

    // A point of the stored pixels (continuous: pixel edges at whole numbers) where the copy lays it.
    QPointF point(const QPointF &stored) const
    {
        return laidOut(stored - QPointF(geometry.region.topLeft()), QSizeF(geometry.region.size()),
                       geometry.orientation);
    }

    QRectF rect(const QRectF &stored) const
    {
        return laidOut(stored.translated(-QPointF(geometry.region.topLeft())), QSizeF(geometry.region.size()),
                       geometry.orientation);
    }

    bool holds(const QPointF &stored) const
    {
        const QRect &r = geometry.region;
        return stored.x() >= r.x() && stored.x() <= r.x() + r.width() && stored.y() >= r.y()
            && stored.y() <= r.y() + r.height();
    }

    // A region of the stored pixels in the copy, cut to it; none when the crop cut it away. A region that keeps
    // less than half of its area is taken for cut away: what is left of a face is no longer the face the name
    // was given to, and a photo manager would put the name on a fragment of the picture's edge. A region of no
    // area (a point, a line) stays when its centre lies in the copy.
    std::optional<QRectF> cut(const QRectF &stored) const
    {
        const QRectF region(geometry.region);
        const double left = std::max(stored.left(), region.left()), right = std::min(stored.right(), region.right());
        const double top = std::max(stored.top(), region.top()), bottom = std::min(stored.bottom(), region.bottom());
        const double area = stored.width() * stored.height();
        if (area <= 0)
            return holds(stored.center()) ? std::optional<QRectF>(rect(QRectF(QPointF(left, top), QPointF(right, bottom))))
                                          : std::nullopt;
        if (right <= left || bottom <= top || (right - left) * (bottom - top) < area / 2)
            return std::nullopt;
        return rect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }

    // A polygon of the stored pixels in the copy, cut to it as a rectangle is: by the same rule of half its area
    // (one of no area stays when the mean of its vertices lies in the copy), its vertices where the copy lays them.
    std::optional<QPolygonF> cut(const QPolygonF &stored) const
    {
        const QPolygonF kept = clipped(stored, QRectF(geometry.region));
        const double whole = area(stored);
        QPointF mean;
        for (const QPointF &vertex : stored)
            mean += vertex / stored.size();
        if (kept.isEmpty() || (whole <= 0 ? !holds(mean) : area(kept) < whole / 2))
            return std::nullopt;
        QPolygonF now;
        for (const QPointF &vertex : kept)
            now << point(vertex);
        return now;
    }

    // A circle of the stored pixels in the copy, by the same rule of half its area: its centre where the copy lays
    // it. It stays a circle, whole, also where the crop cut into it: at least half of it lies in the copy, so its
    // centre does too (a circle whose centre lies beyond an edge has less than half of it on this side), and
    // what lies beyond the copy's edge marks nothing, as a face the frame cuts into is still the face outlined.
    // Cut to the copy it would be a circle no longer, which a region that was given as a circle should stay.
    std::optional<QPointF> cut(const QPointF &centre, double radius) const
    {
        if (radius <= 0 ? !holds(centre)
                        : circleArea(centre, radius, QRectF(geometry.region))
                              < circleArea(centre, radius, QRectF(centre.x() - radius, centre.y() - radius,
                                                                  2 * radius, 2 * radius))
                                  / 2)
            return std::nullopt;
        return point(centre);
    }
};

std::optional<double> number(const std::string &text)
{
    const QString trimmed = QString::fromStdString(text).trimmed();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A normalised coordinate as photo managers write one: at most six places, no trailing zeros.
std::string fraction(double value)
{
    QString text = QString::number(std::clamp(value, 0.0, 1.0), 'f', 6);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text.toStdString();
}

std::string whole(double value)
{
    return std::to_string(std::lround(value));
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The items of an XMP list of structures ("...RegionList[2]/mwg-rs:Name"): by number, their fields by the path
// below the item ("mwg-rs:Area/stArea:x").
std::map<int, std::map<std::string, std::string>> listItems(const Exiv2::XmpData &xmp, const std::string &list)
{
    std::map<int, std::map<std::string, std::string>> items;
    const std::string open = list + "[";
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string key = datum.key();
        if (!startsWith(key, open))
            continue;
        const size_t close = key.find(']', open.size());
        if (close == std::string::npos)
            continue;
        int item = 0;
        try {
            item = std::stoi(key.substr(open.size(), close - open.size()));
        } catch (const std::exception &) {
            continue;
        }
        auto &fields = items[item];
        if (close + 1 < key.size() && key[close + 1] == '/')
            fields[key.substr(close + 2)] = datum.toString();
    }
    return items;
}

// A list below an item of a list of regions that is written anew whole, as a polygon's vertices, whose number a
// cut changes: its path below the item, and the fields of each of its structures, in their order.
struct Sublist {
    std::string path;
    std::vector<std::vector<std::pair<std::string, std::string>>> items;
};

// What becomes of a list of regions: the items that go, and new values of the fields of those that stay.
struct ListChange {
    std::string list;
    std::string top; // the property the list lies in, which goes whole when no item is left
    std::set<int> gone;
    std::map<int, std::map<std::string, std::string>> values;
    int count = 0;
    std::map<int, Sublist> sublists;
};

// The XMP with a list's items that went left out (those after them moving up) and the new values in place.
Exiv2::XmpData changed(const Exiv2::XmpData &xmp, const ListChange &change)
{
    if (change.gone.empty() && change.values.empty() && change.sublists.empty())
        return xmp;
    const bool noneLeft = int(change.gone.size()) >= change.count;
    const std::string open = change.list + "[";
    Exiv2::XmpData result;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string key = datum.key();
        if (noneLeft && (key == change.top || startsWith(key, change.top + "/"))) {
            continue;
        }
        if (!startsWith(key, open)) {
            result.add(datum);
            continue;
        }
        const size_t close = key.find(']', open.size());
        const int item = containerItemNumber(key.substr(change.list.size()));
        if (close == std::string::npos || item < 1) {
            result.add(datum);
            continue;
        }
        if (change.gone.count(item) != 0)
            continue;
        const int before = int(std::distance(change.gone.begin(), change.gone.lower_bound(item)));
        const std::string moved = open + std::to_string(item - before) + key.substr(close);
        const auto sublist = change.sublists.find(item);
        if (sublist != change.sublists.end() && close + 1 < key.size()) {
            const std::string below = key.substr(close + 2);
            if (startsWith(below, sublist->second.path + "["))
                continue; // written anew after the list's own property
            if (below == sublist->second.path) {
                result.add(Exiv2::XmpKey(moved), &datum.value());
                for (size_t i = 0; i < sublist->second.items.size(); ++i) {
                    const std::string itemKey = moved + "[" + std::to_string(i + 1) + "]";
                    Exiv2::XmpTextValue structure;
                    structure.setXmpStruct();
                    result.add(Exiv2::XmpKey(itemKey), &structure);
                    for (const auto &field : sublist->second.items[i]) {
                        const Exiv2::XmpTextValue text(field.second);
                        result.add(Exiv2::XmpKey(itemKey + "/" + field.first), &text);
                    }
                }
                continue;
            }
        }
        const auto values = change.values.find(item);
        if (values != change.values.end() && close + 1 < key.size()) {
            const auto value = values->second.find(key.substr(close + 2));
            if (value != values->second.end()) {
                const Exiv2::XmpTextValue text(value->second);
                result.add(Exiv2::XmpKey(moved), &text);
                continue;
            }
        }
        result.add(Exiv2::XmpKey(moved), &datum.value());
    }
    return result;
}

std::string field(const std::map<std::string, std::string> &fields, const std::string &name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// A dimension ("w", "h") of those MWG's regions apply to.
std::optional<double> appliedDimension(const Exiv2::XmpData &xmp, const char *name)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(std::string(kMwgDimensions) + "/stDim:" + name));
    return found == xmp.end() ? std::nullopt : number(found->toString());
}

// The orientation that lays the stored pixels out as MWG's regions are given for. MWG has them apply to the stored
// pixels (1); some photo managers give them for the picture as shown after the photo's `orientation`, and say so
// only by the dimensions they apply to: the size as shown where it is not the stored one, as for a photo stored on
// its side. Such regions are read as shown, and written back into the copy as it is shown. A photo stored upside
// down or mirrored, or a square one, shows its stored size, and what its regions are given for cannot be told:
// MWG's rule stands.
int mwgOrientation(const Exiv2::XmpData &xmp, const Layout &layout, int orientation)
{
    const std::optional<double> w = appliedDimension(xmp, "w"), h = appliedDimension(xmp, "h");
    const QSizeF stored(layout.geometry.stored);
    const QSizeF shown = laidOutSize(stored, orientation);
    return w && h && shown != stored && *w == shown.width() && *h == shown.height() ? orientation : 1;
}

// MWG's regions: an area of centre x, y and size w, h, normalised to the picture's size or in pixels of the
// dimensions the regions apply to; the dimensions become the copy's. A circle (a diameter) and an area that does
// not read go, as they cannot be placed. `given`: the orientation that lays the stored pixels out as the regions
// are given for (mwgOrientation()); `copyGiven`: the one that lays the copy's pixels out so.
ListChange mwgRegions(const Exiv2::XmpData &xmp, const std::optional<Layout> &layout, const QSize &copySize,
                      int given, int copyGiven)
{
    ListChange change{kMwgList, kMwgRegions, {}, {}, 0, {}};
    const auto items = listItems(xmp, kMwgList);
    change.count = int(items.size());
    const std::optional<double> appliedW = appliedDimension(xmp, "w"), appliedH = appliedDimension(xmp, "h");
    for (const auto &entry : items) {
        const auto &fields = entry.second;
        const std::string area = "mwg-rs:Area/stArea:";
        const bool placed = std::any_of(fields.begin(), fields.end(),
                                        [&area](const auto &f) { return startsWith(f.first, area); });
        if (!placed)
            continue; // a region that marks no place in the picture points nowhere
        if (!layout) {
            change.gone.insert(entry.first);
            continue;
        }
        // The picture the regions are given for, and the copy's as they are written back for it.
        const QSizeF frame = laidOutSize(QSizeF(layout->geometry.stored), given);
        const QSizeF copyFrame = laidOutSize(layout->shown, copyGiven);
        const bool pixels = field(fields, area + "unit") == "pixel";
        // A pixel is one of the dimensions the regions apply to, which may be another size than the stored one.
        const double scaleX = pixels ? frame.width() / appliedW.value_or(frame.width()) : frame.width();
        const double scaleY = pixels ? frame.height() / appliedH.value_or(frame.height()) : frame.height();
        const auto x = number(field(fields, area + "x")), y = number(field(fields, area + "y"));
        const std::string wText = field(fields, area + "w"), hText = field(fields, area + "h");
        const auto w = wText.empty() ? std::optional<double>(0) : number(wText);
        const auto h = hText.empty() ? std::optional<double>(0) : number(hText);
        const bool circle = !field(fields, area + "d").empty();
        if (!x || !y || !w || !h || circle || *w < 0 || *h < 0 || (pixels && (appliedW.value_or(1) <= 0 || appliedH.value_or(1) <= 0))) {
            change.gone.insert(entry.first);
            continue;
        }
        const QRectF inFrame((*x - *w / 2) * scaleX, (*y - *h / 2) * scaleY, *w * scaleX, *h * scaleY);
        const std::optional<QRectF> cut =
            layout->cut(laidOut(inFrame, frame, saved_pixels::inverseOrientation(given)));
        if (!cut) {
            change.gone.insert(entry.first);
            continue;
        }
        const QRectF now = laidOut(*cut, layout->shown, copyGiven);
        auto &values = change.values[entry.first];
        if (pixels) {
            // In pixels of the copy, which the dimensions now give.
            const QSizeF copy = copySize.isValid() ? laidOutSize(QSizeF(copySize), copyGiven) : copyFrame;
            const double toX = copy.width() / copyFrame.width(), toY = copy.height() / copyFrame.height();
            values[area + "x"] = whole(now.center().x() * toX);
            values[area + "y"] = whole(now.center().y() * toY);
            if (!wText.empty())
                values[area + "w"] = whole(now.width() * toX);
            if (!hText.empty())
                values[area + "h"] = whole(now.height() * toY);
        } else {
            values[area + "x"] = fraction(now.center().x() / copyFrame.width());
            values[area + "y"] = fraction(now.center().y() / copyFrame.height());
            if (!wText.empty())
                values[area + "w"] = fraction(now.width() / copyFrame.width());
            if (!hText.empty())
                values[area + "h"] = fraction(now.height() / copyFrame.height());
        }
    }
    return change;
}

// Microsoft's regions: a rectangle "x, y, w, h" from its top left corner, normalised to the picture's size.
ListChange microsoftRegions(const Exiv2::XmpData &xmp, const std::optional<Layout> &layout)
{
    ListChange change{kMicrosoftList, kMicrosoftRegions, {}, {}, 0, {}};
    const auto items = listItems(xmp, kMicrosoftList);
    change.count = int(items.size());
    const std::string rectangle = "MPReg:Rectangle";
    for (const auto &entry : items) {
        const auto found = entry.second.find(rectangle);
        if (found == entry.second.end())
            continue;
        if (!layout) {
            change.gone.insert(entry.first);
            continue;
        }
        const QStringList parts = QString::fromStdString(found->second).split(QLatin1Char(','));
        std::vector<double> values;
        for (const QString &part : parts) {
            if (const auto value = number(part.toStdString()))
                values.push_back(*value);
        }
        if (values.size() != 4 || parts.size() != 4 || values[2] < 0 || values[3] < 0) {
            change.gone.insert(entry.first);
            continue;
        }
        const QSize &stored = layout->geometry.stored;
        const QRectF inStored(values[0] * stored.width(), values[1] * stored.height(), values[2] * stored.width(),
                              values[3] * stored.height());
        const std::optional<QRectF> now = layout->cut(inStored);
        if (!now) {
            change.gone.insert(entry.first);
            continue;
        }
        const QSizeF &shown = layout->shown;
        change.values[entry.first][rectangle] = fraction(now->x() / shown.width()) + ", "
            + fraction(now->y() / shown.height()) + ", " + fraction(now->width() / shown.width()) + ", "
            + fraction(now->height() / shown.height());
    }
    return change;
}

// IPTC's image regions: each bounded by a rectangle (its top left corner and size), a circle (its centre and
// radius) or a polygon (its vertices), relative to the picture's size (a radius to its width) or in its pixels,
// taken as MWG's rule has them: of the stored picture, as they give no dimensions that could say they were given
// for it as shown. A rectangle and a polygon are cut to the copy, a circle stays whole (Layout::cut); what keeps
// less than half its area goes with its name, identifiers and roles. A boundary that does not read, or of a shape
// or unit IPTC does not name, cannot be placed, and goes too.
ListChange iptcRegions(const Exiv2::XmpData &xmp, const std::optional<Layout> &layout, const QSize &copySize)
{
    ListChange change{kIptcRegions, kIptcRegions, {}, {}, 0, {}};
    const auto items = listItems(xmp, kIptcRegions);
    change.count = int(items.size());
    const std::string boundary = "Iptc4xmpExt:RegionBoundary";
    const std::string own = boundary + "/Iptc4xmpExt:";
    const std::string vertices = own + "rbVertices";
    for (const auto &entry : items) {
        const auto &fields = entry.second;
        const bool placed = std::any_of(fields.begin(), fields.end(),
                                        [&boundary](const auto &f) { return startsWith(f.first, boundary); });
        if (!placed)
            continue; // a region of the whole picture, or one that marks no place in it
        if (!layout) {
            change.gone.insert(entry.first);
            continue;
        }
        const std::string shape = field(fields, own + "rbShape"), unit = field(fields, own + "rbUnit");
        const bool pixels = unit == "pixel";
        const QSizeF stored(layout->geometry.stored);
        const QSizeF &copyPixels = layout->shown;
        // A value of the region in stored pixels, and a length of the copy's pixels as the region gives it.
        const double fromX = pixels ? 1 : stored.width(), fromY = pixels ? 1 : stored.height();
        const QSizeF copy = copySize.isValid() ? QSizeF(copySize) : copyPixels;
        const double toX = pixels ? copy.width() / copyPixels.width() : 1 / copyPixels.width();
        const double toY = pixels ? copy.height() / copyPixels.height() : 1 / copyPixels.height();
        const auto written = [pixels](double value) { return pixels ? whole(value) : fraction(value); };
        const auto value = [&fields, &own](const char *name) { return number(field(fields, own + name)); };
        bool goes = !pixels && unit != "relative";
        if (!goes && shape == "rectangle") {
            const auto x = value("rbX"), y = value("rbY"), w = value("rbW"), h = value("rbH");
            const std::optional<QRectF> now = x && y && w && h && *w >= 0 && *h >= 0
                ? layout->cut(QRectF(*x * fromX, *y * fromY, *w * fromX, *h * fromY))
                : std::nullopt;
            if (now) {
                auto &values = change.values[entry.first];
                values[own + "rbX"] = written(now->x() * toX);
                values[own + "rbY"] = written(now->y() * toY);
                values[own + "rbW"] = written(now->width() * toX);
                values[own + "rbH"] = written(now->height() * toY);
            }
            goes = !now;
        } else if (!goes && shape == "circle") {
            const auto x = value("rbX"), y = value("rbY"), r = value("rbRx");
            const std::optional<QPointF> now = x && y && r && *r >= 0
                ? layout->cut(QPointF(*x * fromX, *y * fromY), *r * fromX)
                : std::nullopt;
            if (now) {
                auto &values = change.values[entry.first];
                values[own + "rbX"] = written(now->x() * toX);
                values[own + "rbY"] = written(now->y() * toY);
                values[own + "rbRx"] = written(*r * fromX * toX);
            }
            goes = !now;
        } else if (!goes && shape == "polygon") {
            // The vertices by their number in the list; each must read.
            std::map<int, std::pair<std::optional<double>, std::optional<double>>> read;
            for (const auto &f : fields) {
                if (!startsWith(f.first, vertices + "["))
                    continue;
                const int vertex = containerItemNumber(f.first.substr(vertices.size()));
                const size_t slash = f.first.find('/', vertices.size());
                if (vertex < 1 || slash == std::string::npos)
                    continue;
                const std::string name = f.first.substr(slash + 1);
                if (name == "Iptc4xmpExt:rbX")
                    read[vertex].first = number(f.second);
                else if (name == "Iptc4xmpExt:rbY")
                    read[vertex].second = number(f.second);
            }
            QPolygonF polygon;
            for (const auto &vertex : read) {
                if (!vertex.second.first || !vertex.second.second)
                    break;
                polygon << QPointF(*vertex.second.first * fromX, *vertex.second.second * fromY);
            }
            const std::optional<QPolygonF> now =
                !polygon.isEmpty() && polygon.size() == int(read.size()) ? layout->cut(polygon) : std::nullopt;
            if (now) {
                Sublist &list = change.sublists[entry.first];
                list.path = vertices;
                for (const QPointF &vertex : *now)
                    list.items.push_back({{"Iptc4xmpExt:rbX", written(vertex.x() * toX)},
                                          {"Iptc4xmpExt:rbY", written(vertex.y() * toY)}});
            }
            goes = !now;
        } else {
            goes = true;
        }
        if (goes)
            change.gone.insert(entry.first);
    }
    return change;
}

// The subject's area as the EXIF gives it, in stored pixels: a point (x, y), a circle (x, y, diameter) or a
// rectangle (centre x, y, width, height). Its values in the copy; none when the crop cut it away.
std::optional<std::vector<double>> subjectArea(const std::vector<double> &values, const Layout &layout)
{
    if (values.size() < 2 || values.size() > 4)
        return std::nullopt;
    const QPointF centre(values[0], values[1]);
    if (values.size() == 4) {
        const std::optional<QRectF> now =
            layout.cut(QRectF(centre.x() - values[2] / 2, centre.y() - values[3] / 2, values[2], values[3]));
        if (!now)
            return std::nullopt;
        return std::vector<double>{now->center().x(), now->center().y(), now->width(), now->height()};
    }
    if (!layout.holds(centre))
        return std::nullopt;
    const QPointF now = layout.point(centre);
    std::vector<double> result{now.x(), now.y()};
    if (values.size() == 3)
        result.push_back(values[2]);
    return result;
}

std::optional<std::vector<double>> subjectNow(const std::vector<double> &values, bool location, const Layout &layout)
{
    if (location && values.size() != 2)
        return std::nullopt;
    return subjectArea(values, layout);
}

// A panorama's layout: its picture lies in the whole panorama at the cropped area's place, in the panorama's
// pixels (which may be more than the picture's). A crop moves that place; a turn leaves a picture that no
// longer lies as the panorama's projection does, and the layout goes whole.
const char *const kPanoramaFields[] = {"CroppedAreaLeftPixels", "CroppedAreaTopPixels",
                                       "CroppedAreaImageWidthPixels", "CroppedAreaImageHeightPixels",
                                       "FullPanoWidthPixels", "FullPanoHeightPixels"};

bool followPanorama(Exiv2::XmpData *xmp, const std::optional<Layout> &layout)
{
    const auto value = [xmp](const char *name) -> std::optional<double> {
        const auto found = xmp->findKey(Exiv2::XmpKey(std::string("Xmp.GPano.") + name));
        return found == xmp->end() ? std::nullopt : number(found->toString());
    };
    const bool laidOut = std::any_of(std::begin(kPanoramaFields), std::end(kPanoramaFields),
                                     [xmp](const char *name) {
                                         return xmp->findKey(Exiv2::XmpKey(std::string("Xmp.GPano.") + name))
                                             != xmp->end();
                                     })
        || xmp->findKey(Exiv2::XmpKey("Xmp.GPano.ProjectionType")) != xmp->end();
    if (!laidOut)
        return true;
    if (!layout || layout->geometry.orientation != 1)
        return false;
    const QSize &stored = layout->geometry.stored;
    const QRect &region = layout->geometry.region;
    const double width = value("CroppedAreaImageWidthPixels").value_or(stored.width());
    const double height = value("CroppedAreaImageHeightPixels").value_or(stored.height());
    if (width <= 0 || height <= 0)
        return false;
    const double scaleX = width / stored.width(), scaleY = height / stored.height();
    const std::string values[] = {whole(value("CroppedAreaLeftPixels").value_or(0) + region.x() * scaleX),
                                  whole(value("CroppedAreaTopPixels").value_or(0) + region.y() * scaleY),
                                  whole(region.width() * scaleX), whole(region.height() * scaleY),
                                  whole(value("FullPanoWidthPixels").value_or(width)),
                                  whole(value("FullPanoHeightPixels").value_or(height))};
    for (int i = 0; i < 6; ++i)
        (*xmp)[std::string("Xmp.GPano.") + kPanoramaFields[i]] = values[i];
    return true;
}

std::optional<Layout> layoutOf(const Edit &edit)
{
    if (!edit.geometry.isValid())
        return std::nullopt;
    return Layout(edit.geometry);
}

} // namespace

bool followsPlaces(const Edit &edit)
{
    return edit.reshaped && !(edit.geometry.isValid() && edit.geometry.keepsAll());
}

void followPlaces(Exiv2::XmpData *xmp, const Edit &edit, const QSize &size, int orientation, bool upright,
                  Removals *removed)
{
    if (!followsPlaces(edit))
        return;
    const std::optional<Layout> layout = layoutOf(edit);
    const QSize copySize = size.isValid() ? size : (layout ? layout->shown.toSize() : QSize());
    // MWG's regions given for the picture as shown are written back for the copy as shown: upright, or laid out
    // by the orientation it keeps.
    const int given = layout ? mwgOrientation(*xmp, *layout, orientation) : 1;
    const int copyGiven = given == 1 || upright ? 1 : orientation;
    for (const ListChange &change : {mwgRegions(*xmp, layout, copySize, given, copyGiven),
                                     microsoftRegions(*xmp, layout), iptcRegions(*xmp, layout, copySize)}) {
        if (!change.gone.empty())
            *removed |= Regions;
        *xmp = changed(*xmp, change);
    }
    if (layout && copySize.isValid() && xmp->findKey(Exiv2::XmpKey(kMwgRegions)) != xmp->end()) {
        const QSize applied = laidOutSize(QSizeF(copySize), copyGiven).toSize();
        for (const auto &dimension : {std::make_pair("w", applied.width()), std::make_pair("h", applied.height())}) {
            const auto found = xmp->findKey(Exiv2::XmpKey(std::string(kMwgDimensions) + "/stDim:" + dimension.first));
            if (found != xmp->end())
                found->setValue(std::to_string(dimension.second));
        }
    }
    // The subject's area and location, as the XMP repeats the EXIF's.
    Exiv2::XmpData subjectKept;
    for (const Exiv2::Xmpdatum &datum : *xmp) {
        const std::string name = datum.tagName();
        const bool location = name == "SubjectLocation";
        if (datum.groupName() != "exif" || !(location || name == "SubjectArea")) {
            subjectKept.add(datum);
            continue;
        }
        std::vector<double> values;
        for (long i = 0; i < datum.count(); ++i) {
            if (const auto value = number(datum.toString(i)))
                values.push_back(*value);
        }
        const auto now = layout && long(values.size()) == datum.count() ? subjectNow(values, location, *layout)
                                                                         : std::nullopt;
        if (!now) {
            *removed |= Regions;
            continue;
        }
        Exiv2::XmpArrayValue value(Exiv2::xmpSeq);
        for (const double v : *now)
            value.read(whole(v));
        subjectKept.add(Exiv2::XmpKey(datum.key()), &value);
    }
    *xmp = subjectKept;
    if (!followPanorama(xmp, layout)) {
        for (auto datum = xmp->begin(); datum != xmp->end();) {
            if (namespaceOf(*datum) == kPanoramaNamespace)
                datum = xmp->erase(datum);
            else
                ++datum;
        }
        *removed |= Panorama;
    }
}

void followSubject(Exiv2::ExifData *exif, const Edit &edit, Removals *removed)
{
    if (!followsPlaces(edit))
        return;
    const std::optional<Layout> layout = layoutOf(edit);
    for (auto datum = exif->begin(); datum != exif->end();) {
        // The subject's location (a point) and its area (a point, a circle or a rectangle), which a TIFF/EP
        // camera gives in the first directory under the same number.
        const std::string group = datum->groupName();
        const bool location = datum->tag() == 0xa214;
        if ((group != "Photo" && group != "Image") || !(location || datum->tag() == 0x9214)) {
            ++datum;
            continue;
        }
        std::vector<double> values;
        for (long i = 0; i < datum->count(); ++i)
            values.push_back(double(datum->toLong(i)));
        const auto now = layout ? subjectNow(values, location, *layout) : std::nullopt;
        if (!now) {
            *removed |= Regions;
            datum = exif->erase(datum);
            continue;
        }
        Exiv2::ValueType<uint16_t> value;
        for (const double v : *now)
            value.value_.push_back(uint16_t(std::clamp<long>(std::lround(v), 0, 65535)));
        datum->setValue(&value);
        ++datum;
    }
}

} // namespace saved_metadata::detail
