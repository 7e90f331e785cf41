#include "Interface/Objects/Model/first_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Objects/Model/relationships.hpp"

namespace corvane::model {

namespace {

using Node = CorvaneInterfaceModelNode;

// How far a line keeps from a box it passes (its crow's feet and bars spread 7 pixels).
constexpr double kClearance = 8;
// How many free cells an entity tries, the nearest to its neighbours first, before it takes the one
// that hides the fewest lines of those tried.
constexpr size_t kTries = 400;
// How much checking of a line against a box one placement may do in all (each try of a cell checks
// a few lines against a few boxes): a set of a thousand related tables stops improving its
// placement there, within seconds.
constexpr uint64_t kWork = 30'000'000;

struct Rect {
    double l, t, r, b;
};

// Whether the segment from (x1, y1) to (x2, y2) enters `box` (Liang-Barsky clipping).
bool crosses(double x1, double y1, double x2, double y2, const Rect& box) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.l, box.r - x1, y1 - box.t, box.b - y1};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

struct Cell {
    int c = 0, r = 0;
    bool operator==(const Cell& o) const { return c == o.c && r == o.r; }
};

// Values by cell over the part of the grid in use, held in one block that grows to take a cell
// outside it (cells are looked up far more often than the block grows).
template <typename T> class CellMap {
public:
    explicit CellMap(T empty = T()) : empty_(std::move(empty)) {}
    T* find(Cell cell) {
        if (cell.c < c0_ || cell.r < r0_ || cell.c >= c0_ + w_ || cell.r >= r0_ + h_) return nullptr;
        return &values_[size_t(cell.r - r0_) * size_t(w_) + size_t(cell.c - c0_)];
    }
    const T* find(Cell cell) const { return const_cast<CellMap*>(this)->find(cell); }
    T& at(Cell cell) {
        if (T* v = find(cell)) return *v;
        grow(cell);
        return *find(cell);
    }

private:
    void grow(Cell cell) {
        int c0 = std::min(c0_, cell.c), r0 = std::min(r0_, cell.r);
        int c1 = std::max(c0_ + w_, cell.c + 1), r1 = std::max(r0_ + h_, cell.r + 1);
        if (w_ == 0) c0 = cell.c, r0 = cell.r, c1 = cell.c + 1, r1 = cell.r + 1;
        // Room for as much again on every side.
        const int mw = std::max(16, c1 - c0), mh = std::max(16, r1 - r0);
        c0 -= mw / 2, c1 += mw / 2, r0 -= mh / 2, r1 += mh / 2;
        std::vector<T> values(size_t(c1 - c0) * size_t(r1 - r0), empty_);
        for (int r = r0_; r < r0_ + h_; r++)
            for (int c = c0_; c < c0_ + w_; c++)
                values[size_t(r - r0) * size_t(c1 - c0) + size_t(c - c0)] =
                    std::move(values_[size_t(r - r0_) * size_t(w_) + size_t(c - c0_)]);
        values_ = std::move(values);
        c0_ = c0, r0_ = r0, w_ = c1 - c0, h_ = r1 - r0;
    }

    T empty_;
    std::vector<T> values_;
    int c0_ = 0, r0_ = 0, w_ = 0, h_ = 0;
};

// The entities on a grid of cells of their largest width and height plus the gap. Each cell's
// area, the gap around its entity included, is a region of a regular grid; the grid knows which
// entity stands in each cell and which lines (between placed entities) pass through each region,
// so that trying a cell looks only at the lines and boxes near it.
class Grid {
public:
    Grid(const LayoutProblem& problem, double gap)
        : size_(problem.widths.size()), widths_(problem.widths), heights_(problem.heights), links_(problem.links),
          cells_(size_), placed_(size_, false), lines_of_(size_) {
        for (size_t i = 0; i < size_; i++) {
            max_w_ = std::max(max_w_, widths_[i]);
            max_h_ = std::max(max_h_, heights_[i]);
        }
        gap_ = gap;
        cw_ = max_w_ + gap;
        ch_ = max_h_ + gap;
        for (size_t a = 0; a < size_; a++)
            for (size_t b : links_[a])
                if (a < b) {
                    const int id = int(ends_.size());
                    ends_.emplace_back(a, b);
                    lines_of_[a].push_back(id);
                    lines_of_[b].push_back(id);
                }
        regions_.resize(ends_.size());
        indexed_.assign(ends_.size(), false);
    }

    // The box of entity `i` standing in `cell`: centred on the cell's entity area.
    Rect box(size_t i, Cell cell) const {
        const double l = cell.c * cw_ + (max_w_ - widths_[i]) / 2, t = cell.r * ch_ + (max_h_ - heights_[i]) / 2;
        return {l, t, l + widths_[i], t + heights_[i]};
    }
    Rect clear_box(size_t i, Cell cell) const {
        const Rect b = box(i, cell);
        return {b.l - kClearance, b.t - kClearance, b.r + kClearance, b.b + kClearance};
    }
    std::pair<double, double> centre(Cell cell) const { return {cell.c * cw_ + max_w_ / 2, cell.r * ch_ + max_h_ / 2}; }
    double distance(Cell a, Cell b) const { return std::hypot((a.c - b.c) * cw_, (a.r - b.r) * ch_); }

    bool placed(size_t i) const { return placed_[i]; }
    Cell cell(size_t i) const { return cells_[i]; }
    bool taken(Cell cell) const {
        const int* e = at_.find(cell);
        return e && *e >= 0;
    }
    void place(size_t i, Cell cell) {
        cells_[i] = cell;
        placed_[i] = true;
        at_.at(cell) = int(i);
        if (count_++ == 0 && !bounded_) {
            min_ = max_ = cell;
            bounded_ = true;
        } else {
            min_ = {std::min(min_.c, cell.c), std::min(min_.r, cell.r)};
            max_ = {std::max(max_.c, cell.c), std::max(max_.r, cell.r)};
        }
        for (int line : lines_of_[i]) {
            const auto [a, b] = ends_[size_t(line)];
            if (placed_[a] && placed_[b]) index(line);
        }
    }
    // Takes entity `i` off the grid (the bounds stay as they were).
    void unplace(size_t i) {
        for (int line : lines_of_[i])
            if (indexed_[size_t(line)]) unindex(line);
        placed_[i] = false;
        at_.at(cells_[i]) = -1;
        count_--;
    }
    size_t count() const { return count_; }
    Cell min() const { return min_; }
    Cell max() const { return max_; }
    size_t size() const { return size_; }
    const std::vector<size_t>& links(size_t i) const { return links_[i]; }
    uint64_t work() const { return work_; }

    // How many lines entity `k` standing in `cell` would hide or have hidden: lines between placed
    // entities passing under its box, and its own lines to its placed neighbours passing under
    // another placed box. `k` is not on the grid, and `cell` is free.
    int hidden_by(size_t k, Cell cell) {
        int hidden = 0;
        const Rect own = clear_box(k, cell);
        if (const auto* through = through_.find(cell)) {
            for (int line : *through) {
                const auto [a, b] = ends_[size_t(line)];
                const auto [x1, y1] = centre(cells_[a]);
                const auto [x2, y2] = centre(cells_[b]);
                work_++;
                if (crosses(x1, y1, x2, y2, own)) hidden++;
            }
        }
        const auto [x1, y1] = centre(cell);
        for (size_t j : links_[k]) {
            if (!placed_[j]) continue;
            const auto [x2, y2] = centre(cells_[j]);
            each_region(cell, cells_[j], [&](Cell region) {
                const int* p = at_.find(region);
                if (!p || *p < 0 || size_t(*p) == j || size_t(*p) == k) return;
                work_++;
                if (crosses(x1, y1, x2, y2, clear_box(size_t(*p), region))) hidden++;
            });
        }
        return hidden;
    }

private:
    // Calls `fn` with every region the segment between the centres of cells `a` and `b` passes
    // through (and perhaps one it only touches), each once. A box with its clearance lies well
    // inside its region, so a line that passes under it passes through the region.
    template <typename Fn> void each_region(Cell a, Cell b, Fn&& fn) const {
        if (a.c == b.c) {
            for (int r = std::min(a.r, b.r); r <= std::max(a.r, b.r); r++) fn(Cell{a.c, r});
            return;
        }
        if (a.c > b.c) std::swap(a, b);
        // In units of regions, the centres are at (c + 0.5, r + 0.5).
        const double u1 = a.c + 0.5, v1 = a.r + 0.5, u2 = b.c + 0.5, v2 = b.r + 0.5;
        const double slope = (v2 - v1) / (u2 - u1);
        for (int c = a.c; c <= b.c; c++) {
            const double from = std::max(double(c), u1), to = std::min(double(c + 1), u2);
            const double va = v1 + (from - u1) * slope, vb = v1 + (to - u1) * slope;
            const int r1 = int(std::floor(std::min(va, vb))), r2 = int(std::floor(std::max(va, vb)));
            for (int r = r1; r <= r2; r++) fn(Cell{c, r});
        }
    }

    void index(int line) {
        const auto [a, b] = ends_[size_t(line)];
        auto& regions = regions_[size_t(line)];
        regions.clear();
        each_region(cells_[a], cells_[b], [&](Cell region) {
            regions.push_back(region);
            through_.at(region).push_back(line);
        });
        indexed_[size_t(line)] = true;
    }
    void unindex(int line) {
        for (const Cell& region : regions_[size_t(line)]) {
            auto* lines = through_.find(region);
            if (!lines) continue;
            auto found = std::find(lines->begin(), lines->end(), line);
            if (found != lines->end()) {
                *found = lines->back();
                lines->pop_back();
            }
        }
        regions_[size_t(line)].clear();
        indexed_[size_t(line)] = false;
    }

    size_t size_;
    std::vector<double> widths_, heights_;
    const std::vector<std::vector<size_t>>& links_;
    std::vector<Cell> cells_;
    std::vector<bool> placed_;
    // The entity standing in each cell (-1: none).
    CellMap<int> at_{-1};
    double max_w_ = 0, max_h_ = 0, gap_ = 0, cw_ = 0, ch_ = 0;
    size_t count_ = 0;
    bool bounded_ = false;
    Cell min_, max_;
    // The lines (each pair of linked entities once), the lines of each entity, and for each line
    // placed at both ends the regions it passes through.
    std::vector<std::pair<size_t, size_t>> ends_;
    std::vector<std::vector<int>> lines_of_;
    std::vector<std::vector<Cell>> regions_;
    std::vector<bool> indexed_;
    CellMap<std::vector<int>> through_;
    uint64_t work_ = 0;
};

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// Places the entities one after the other in `order` on the grid, each in the nearest cell where
// it hides no line (nor has a line of its own hidden), or else, of the cells it tried, where it
// hides the fewest. Returns how many times a line runs under an entity in the end.
int place_all(Grid& grid, const std::vector<size_t>& order, uint64_t budget, const std::atomic<bool>* stop) {
    const size_t n = grid.size();
    int hidden_in_all = 0;
    // Entities without lines fill rows of about the square root of their number of cells (at least
    // as wide as what stands already).
    const int columns = int(std::ceil(std::sqrt(double(n))));
    const int reach = 3 + columns;
    struct Candidate {
        double cost;
        size_t seq;  // the order of listing: the first listed of equal cost comes first
        Cell cell;
    };
    const auto later = [](const Candidate& a, const Candidate& b) {
        return a.cost != b.cost ? a.cost > b.cost : a.seq > b.seq;
    };
    std::vector<Candidate> candidates;
    std::vector<Cell> neighbours;
    for (size_t k : order) {
        if (stopped(stop)) return 0;
        if (grid.count() == 0) {
            grid.place(k, {0, 0});
            continue;
        }
        const Cell lo = grid.min(), hi = grid.max();
        const int width = std::max(columns, hi.c - lo.c + 1);
        neighbours.clear();
        for (size_t j : grid.links(k))
            if (grid.placed(j)) neighbours.push_back(grid.cell(j));
        const bool related = !neighbours.empty();
        // Candidate cells near what stands, the nearest to the placed neighbours first (in reading
        // order for an entity without any).
        candidates.clear();
        int r0 = lo.r - reach, r1 = hi.r + reach, c0 = lo.c - reach, c1 = hi.c + reach;
        // On a large grid only the part where the first cells tried can be is listed: around the
        // placed neighbours, or the first free cells in reading order.
        const bool large = double(r1 - r0 + 1) * double(c1 - c0 + 1) > 4.0 * kTries;
        if (large && related) {
            Cell nlo = neighbours.front(), nhi = neighbours.front();
            for (const Cell& j : neighbours) {
                nlo = {std::min(nlo.c, j.c), std::min(nlo.r, j.r)};
                nhi = {std::max(nhi.c, j.c), std::max(nhi.r, j.r)};
            }
            const int margin = 3 + int(std::ceil(std::sqrt(double(kTries))));
            r0 = std::max(r0, nlo.r - margin), r1 = std::min(r1, nhi.r + margin);
            c0 = std::max(c0, nlo.c - margin), c1 = std::min(c1, nhi.c + margin);
        } else if (large) {
            for (int r = lo.r; r <= r1 && candidates.size() < kTries; r++)
                for (int c = lo.c; c < lo.c + width && candidates.size() < kTries; c++)
                    if (!grid.taken({c, r}))
                        candidates.push_back({double(r - lo.r) * 4 * width + (c - lo.c), candidates.size(), Cell{c, r}});
            if (candidates.size() < kTries) candidates.clear();
        }
        const bool listed = !candidates.empty();
        for (int r = r0; !listed && r <= r1; r++) {
            for (int c = c0; c <= c1; c++) {
                const Cell cell{c, r};
                if (grid.taken(cell)) continue;
                // Reading order from the top-left of what stands; cells above it or left of it last.
                const double reading = double(r - lo.r) * 4 * width + (c - lo.c) + (r < lo.r || c < lo.c ? 1e6 : 0);
                double cost;
                if (related) {
                    cost = 0;
                    for (const Cell& j : neighbours) cost += grid.distance(cell, j);
                    cost += reading * 1e-9;
                } else {
                    const bool inside = c >= lo.c && c < lo.c + width && r >= lo.r;
                    cost = inside ? reading : 1e9 + std::abs(reading);
                }
                candidates.push_back({cost, candidates.size(), cell});
            }
        }
        std::make_heap(candidates.begin(), candidates.end(), later);
        Cell best = candidates.front().cell;
        int fewest = std::numeric_limits<int>::max();
        for (size_t tried = 0; !candidates.empty() && tried < kTries; tried++) {
            std::pop_heap(candidates.begin(), candidates.end(), later);
            const Cell cell = candidates.back().cell;
            candidates.pop_back();
            const int hidden = grid.hidden_by(k, cell);
            if (hidden < fewest) {
                fewest = hidden;
                best = cell;
            }
            // Past the budget the first cell tried will do.
            if (hidden == 0 || grid.work() > budget) break;
        }
        hidden_in_all += fewest;
        grid.place(k, best);
    }
    return hidden_in_all;
}

// Moves entities whose lines are hidden, or who hide lines, to the free cell near the others where
// the fewest lines are hidden (the nearest to its neighbours of those), one after the other, over
// and over as long as a move hides fewer and the budget lasts. Returns how many times a line runs
// under an entity in the end.
int repair(Grid& grid, int hidden, uint64_t budget, const std::atomic<bool>* stop) {
    const size_t n = grid.size();
    for (bool moved = true; moved && hidden > 0;) {
        moved = false;
        for (size_t e = 0; e < n && hidden > 0; e++) {
            if (stopped(stop) || grid.work() > budget) return hidden;
            const Cell at = grid.cell(e);
            grid.unplace(e);
            const int now = grid.hidden_by(e, at);
            int best_gain = 0;
            double best_cost = 0;
            Cell best_cell = at;
            if (now > 0) {
                // The cells near what stands; on a large grid, those near the entity's neighbours.
                const Cell lo = grid.min(), hi = grid.max();
                int r0 = lo.r - 2, r1 = hi.r + 2, c0 = lo.c - 2, c1 = hi.c + 2;
                if (double(r1 - r0 + 1) * double(c1 - c0 + 1) > 4.0 * kTries) {
                    Cell nlo = at, nhi = at;
                    for (size_t j : grid.links(e)) {
                        const Cell n = grid.cell(j);
                        nlo = {std::min(nlo.c, n.c), std::min(nlo.r, n.r)};
                        nhi = {std::max(nhi.c, n.c), std::max(nhi.r, n.r)};
                    }
                    constexpr int kMargin = 4;
                    r0 = std::max(r0, nlo.r - kMargin), r1 = std::min(r1, nhi.r + kMargin);
                    c0 = std::max(c0, nlo.c - kMargin), c1 = std::min(c1, nhi.c + kMargin);
                }
                for (int r = r0; r <= r1; r++)
                    for (int c = c0; c <= c1; c++) {
                        const Cell cell{c, r};
                        if (cell == at || grid.taken(cell)) continue;
                        const int gain = now - grid.hidden_by(e, cell);
                        if (gain <= 0 || gain < best_gain) continue;
                        double cost = 0;
                        for (size_t j : grid.links(e)) cost += grid.distance(cell, grid.cell(j));
                        if (gain > best_gain || cost < best_cost) {
                            best_gain = gain;
                            best_cost = cost;
                            best_cell = cell;
                        }
                    }
            }
            grid.place(e, best_cell);
            if (best_gain > 0) {
                hidden -= best_gain;
                moved = true;
            }
        }
    }
    return hidden;
}

}  // namespace

LayoutProblem layout_problem(const std::vector<Node*>& fresh) {
    LayoutProblem problem;
    const size_t n = fresh.size();
    problem.links.resize(n);
    std::unordered_map<Node*, size_t> index;
    auto list = adopt(gee_array_list_new(CORVANE_INTERFACE_MODEL_TYPE_NODE, g_object_ref, g_object_unref, nullptr,
                                         nullptr, nullptr));
    for (size_t i = 0; i < n; i++) {
        index.emplace(fresh[i], i);
        problem.widths.push_back(std::abs(corvane_interface_model_node_get_width(fresh[i])));
        problem.heights.push_back(std::abs(corvane_interface_model_node_get_height(fresh[i])));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list.get()), fresh[i]);
    }
    // The lines among the new entities, each pair once and either way round.
    std::set<std::pair<size_t, size_t>> pairs;
    for (const auto& r : relationships(list.get(), true)) {
        auto a = index.find(r.from), b = index.find(r.to);
        if (a == index.end() || b == index.end() || a->second == b->second) continue;
        const auto pair = std::minmax(a->second, b->second);
        if (!pairs.insert(pair).second) continue;
        problem.links[a->second].push_back(b->second);
        problem.links[b->second].push_back(a->second);
    }
    return problem;
}

std::vector<std::pair<double, double>> solve_layout(const LayoutProblem& problem, double gap, const std::atomic<bool>* stop) {
    const size_t n = problem.widths.size();
    std::vector<std::pair<double, double>> at(n);
    if (n == 0) return at;
    const auto& links = problem.links;

    // The order of placing: each group of related entities from its most related one outwards,
    // the most related first, every entity's neighbours the most related first; then the
    // entities without lines in their own order.
    auto more_related = [&](size_t a, size_t b) {
        return links[a].size() != links[b].size() ? links[a].size() > links[b].size() : a < b;
    };
    std::vector<size_t> seeds(n);
    for (size_t i = 0; i < n; i++) seeds[i] = i;
    std::stable_sort(seeds.begin(), seeds.end(), more_related);
    std::vector<size_t> order;
    std::vector<bool> queued(n, false);
    for (size_t seed : seeds) {
        if (queued[seed] || links[seed].empty()) continue;
        std::deque<size_t> queue{seed};
        queued[seed] = true;
        while (!queue.empty()) {
            const size_t k = queue.front();
            queue.pop_front();
            order.push_back(k);
            std::vector<size_t> next = links[k];
            std::stable_sort(next.begin(), next.end(), more_related);
            for (size_t j : next)
                if (!queued[j]) {
                    queued[j] = true;
                    queue.push_back(j);
                }
        }
    }
    for (size_t i = 0; i < n; i++)
        if (!queued[i]) order.push_back(i);

    // The tightest grid on which every line shows: wider gaps leave lines more room between the
    // entities (a table referenced by many, tables that all reference each other). Each grid has
    // its share of the budget, placing first, then improving.
    std::unique_ptr<Grid> best;
    int fewest = std::numeric_limits<int>::max();
    const double spacings[] = {gap, 2 * gap, 3 * gap, 5 * gap, 8 * gap};
    const uint64_t share = kWork / std::size(spacings);
    for (double spacing : spacings) {
        auto grid = std::make_unique<Grid>(problem, spacing);
        const int placed = place_all(*grid, order, share * 3 / 4, stop);
        const int hidden = repair(*grid, placed, share, stop);
        if (stopped(stop)) return at;
        if (hidden < fewest) {
            fewest = hidden;
            best = std::move(grid);
        }
        if (hidden == 0) break;
    }
    Grid& grid = *best;
    // The top-left cell that holds an entity is the first (a cell an entity left stays empty).
    Cell origin = grid.cell(0);
    for (size_t i = 1; i < n; i++) origin = {std::min(origin.c, grid.cell(i).c), std::min(origin.r, grid.cell(i).r)};
    for (size_t i = 0; i < n; i++) {
        const Cell cell = grid.cell(i);
        const Rect box = grid.box(i, {cell.c - origin.c, cell.r - origin.r});
        at[i] = {box.l, box.t};
    }
    return at;
}

void lay_out_entities(const std::vector<Node*>& fresh, double x, double y, double gap) {
    const auto at = solve_layout(layout_problem(fresh), gap);
    for (size_t i = 0; i < fresh.size(); i++) {
        corvane_interface_model_node_set_left(fresh[i], x + at[i].first);
        corvane_interface_model_node_set_top(fresh[i], y + at[i].second);
    }
}

}  // namespace corvane::model
