#include "capture/UWindowHitGrid.h"

#include "platform/FrameShape.h"
#include "platform/null/NullPlatform.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

namespace zc {

QRgb ShapedCaptureBackground(const TProgramSettings& settings) {
    return settings.UseEffects && (settings.UseDropShadow || settings.UseTornEdge) ? kShapedEffectsBackground
                                                                                   : QRgb(0xFFFFFFFFu);
}

std::vector<platform::WindowId> OutlineWindows(const QList<platform::WindowNode>& nodes) {
    const int n = int(nodes.size());
    // Parents come before their children, so one pass in order knows each parent's facts.
    std::vector<int> top(std::size_t(n), -1), client(std::size_t(n), -1);
    std::vector<bool> holdsClient(std::size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const int p = nodes[i].parent;
        top[std::size_t(i)] = p < 0 ? i : top[std::size_t(p)];
        client[std::size_t(i)] = nodes[i].client ? i : (p < 0 ? -1 : client[std::size_t(p)]);
        if (nodes[i].client)
            holdsClient[std::size_t(top[std::size_t(i)])] = true;
    }
    std::vector<platform::WindowId> out(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const int t = top[std::size_t(i)], c = client[std::size_t(i)];
        int stop = -1;
        if (c >= 0 && c != i)
            stop = c; // a native child inside a client
        else if (c < 0 && !holdsClient[std::size_t(t)] && i != t)
            stop = t; // a native child inside an unmanaged window
        int w = i;
        if (stop >= 0)
            while (w != stop && nodes[w].parent >= 0 && nodes[w].rect == nodes[nodes[w].parent].rect)
                w = nodes[w].parent;
        // A client, its frame's decorations, or a child that only fills its client: the frame.
        out[std::size_t(i)] = nodes[stop >= 0 && w != stop ? w : t].id;
    }
    return out;
}

void TWindowHitGrid::Clear() {
    columns_ = rows_ = 0;
    cells_.clear();
    ids_.clear();
    outlines_.clear();
    desktop_ = QRect();
}

void TWindowHitGrid::Build(const QList<platform::WindowNode>& nodes, const QRect& desktop) {
    Clear();
    desktop_ = desktop;
    columns_ = std::max(0, desktop.width() / kHitCell);
    rows_ = std::max(0, desktop.height() / kHitCell);
    cells_.assign(std::size_t(columns_) * std::size_t(rows_), 0);
    ids_.assign(1, 0);
    QHash<platform::WindowId, std::uint32_t> indexOfId;
    const std::vector<platform::WindowId> outline = OutlineWindows(nodes);
    const int n = int(nodes.size());

    // What each window shows: its own area inside what its parent lets through.
    std::vector<QRegion> inside(static_cast<std::size_t>(n)); // the part its children may draw on
    for (int i = 0; i < n; ++i) {
        const platform::WindowNode& node = nodes[i];
        QRegion own;
        if (node.shape) {
            for (const QRect& r : *node.shape)
                own += r.translated(node.rect.topLeft());
        } else {
            own = QRegion(node.rect);
        }
        const QRegion visible = own & (node.parent < 0 ? QRegion(desktop) : inside[std::size_t(node.parent)]);
        const int b = node.border;
        inside[std::size_t(i)] = visible & QRegion(node.rect.adjusted(b, b, -b, -b));
        if (visible.isEmpty() || columns_ == 0 || rows_ == 0)
            continue;
        const platform::WindowId id = outline[std::size_t(i)];
        std::uint32_t cell = id ? indexOfId.value(id, 0) : 0;
        if (id && !cell) {
            cell = std::uint32_t(ids_.size());
            ids_.push_back(id);
            indexOfId.insert(id, cell);
        }
        // Cells whose centre (4 i + 2, 4 j + 2) lies in the window; drawing order makes the
        // last one written the top-most.
        for (const QRect& r : visible) {
            const auto firstCell = [](int from) {
                return from <= 2 ? 0 : (from - 2 + kHitCell - 1) / kHitCell;
            };
            const int i0 = firstCell(r.left() - desktop.left());
            const int i1 = std::min(columns_ - 1, (r.right() - desktop.left() - 2) / kHitCell);
            const int j0 = firstCell(r.top() - desktop.top());
            const int j1 = std::min(rows_ - 1, (r.bottom() - desktop.top() - 2) / kHitCell);
            if (r.right() - desktop.left() < 2 || r.bottom() - desktop.top() < 2)
                continue;
            for (int j = j0; j <= j1; ++j)
                std::fill_n(cells_.begin() + std::ptrdiff_t(j) * columns_ + i0, std::max(0, i1 - i0 + 1),
                            cell);
        }
    }

    // The outline of every window that some cell holds.
    QHash<platform::WindowId, int> indexOf;
    for (int i = 0; i < n; ++i)
        indexOf.insert(nodes[i].id, i);
    // Neighbouring cells mostly hold the same window: one look per run of equal cells.
    QSet<platform::WindowId> held;
    platform::WindowId last = 0;
    std::uint32_t lastCell = 0;
    for (std::uint32_t cell : cells_)
        if (cell != lastCell)
            held.insert(last = ids_[lastCell = cell]);
    for (platform::WindowId id : held) {
        if (!id || !indexOf.contains(id))
            continue;
        const int i = indexOf.value(id);
        Outline o{nodes[i].rect, nodes[i].shape};
        if (!o.shape && nodes[i].parent < 0) {
            // A frame without its own shape shows its client's outline.
            for (int k = i + 1; k < n && nodes[k].parent >= i; ++k) {
                if (!nodes[k].client)
                    continue;
                if (nodes[k].shape) {
                    QList<QRect> rects;
                    for (const QRect& r :
                         platform::FrameShapeAroundClient(o.rect, nodes[k].rect, *nodes[k].shape))
                        rects.append(r);
                    o.shape = rects;
                }
                break;
            }
        }
        outlines_.insert(id, o);
    }
}

platform::WindowId TWindowHitGrid::At(QPoint point) const {
    if (columns_ == 0 || rows_ == 0 || point.x() < 0 || point.y() < 0)
        return 0;
    const int i = std::min(point.x() / kHitCell, columns_ - 1);
    const int j = std::min(point.y() / kHitCell, rows_ - 1);
    return ids_[cells_[std::size_t(i) + std::size_t(columns_) * std::size_t(j)]];
}

namespace {

// The snapshot's outlines through the platform interface, so they are measured by the same
// routine as a live window.
class OutlinePlatform : public platform::NullPlatform {
  public:
    OutlinePlatform(const QHash<platform::WindowId, TWindowHitGrid::Outline>& outlines, QRect desktop)
        : outlines_(outlines), desktop_(desktop) {}
    QList<QRect> Monitors() const override { return {desktop_}; }
    QRect DesktopRect() const override { return desktop_; }
    std::optional<QRect> WindowRect(platform::WindowId w) override {
        const auto it = outlines_.find(w);
        return it == outlines_.end() ? std::nullopt : std::optional<QRect>(it->rect);
    }
    std::optional<QList<QRect>> WindowShape(platform::WindowId w) override {
        const auto it = outlines_.find(w);
        return it == outlines_.end() ? std::nullopt : it->shape;
    }

  private:
    const QHash<platform::WindowId, TWindowHitGrid::Outline>& outlines_;
    QRect desktop_;
};

} // namespace

QHash<platform::WindowId, TMyWinObject> TWindowHitGrid::Objects() const {
    OutlinePlatform pf(outlines_, desktop_);
    TScreenGrab grab(pf);
    QHash<platform::WindowId, TMyWinObject> out;
    for (auto it = outlines_.begin(); it != outlines_.end(); ++it)
        out.insert(it.key(), grab.GetWindowShape(it.key()));
    return out;
}

TShapedCut CutWindowShape(const QImage& desktop, const TMyWinObject& object, QRgb background) {
    TShapedCut cut;
    const QRect b = object.Bounds;
    if (b.width() < 1 || b.height() < 1 || desktop.isNull())
        return cut;
    cut.image = QImage(b.size(), QImage::Format_RGB32);
    if (cut.image.isNull())
        return cut;
    cut.image.fill(background);
    cut.region = object.Region.translated(-b.topLeft());
    QPainter p(&cut.image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRegion(cut.region);
    // Pixel for pixel whatever ratio the picture is shown at (a target rectangle, not a
    // point, keeps the painter from scaling by the picture's device-pixel ratio).
    p.drawImage(QRect(QPoint(0, 0), b.size()), desktop, b);
    return cut;
}

} // namespace zc
