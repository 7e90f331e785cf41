#include "Interface/Objects/Model/first_layout.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/relationships.hpp"

namespace corvane::model {

namespace {

using Node = CorvaneInterfaceModelNode;

// How far a line keeps from a box it passes (its crow's feet and bars spread 7 pixels).
constexpr double kClearance = 8;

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
    bool operator<(const Cell& o) const { return r != o.r ? r < o.r : c < o.c; }
};

class Grid {
public:
    Grid(const std::vector<Node*>& fresh, double gap) : size_(fresh.size()), cells_(fresh.size()), placed_(fresh.size()) {
        for (Node* n : fresh) {
            const double w = std::abs(corvane_interface_model_node_get_width(n));
            const double h = std::abs(corvane_interface_model_node_get_height(n));
            widths_.push_back(w);
            heights_.push_back(h);
            max_w_ = std::max(max_w_, w);
            max_h_ = std::max(max_h_, h);
        }
        cw_ = max_w_ + gap;
        ch_ = max_h_ + gap;
    }

    // The box of entity `i` standing in `cell`: centred on the cell's entity area.
    Rect box(size_t i, Cell cell) const {
        const double l = cell.c * cw_ + (max_w_ - widths_[i]) / 2, t = cell.r * ch_ + (max_h_ - heights_[i]) / 2;
        return {l, t, l + widths_[i], t + heights_[i]};
    }
    std::pair<double, double> centre(Cell cell) const { return {cell.c * cw_ + max_w_ / 2, cell.r * ch_ + max_h_ / 2}; }
    double distance(Cell a, Cell b) const { return std::hypot((a.c - b.c) * cw_, (a.r - b.r) * ch_); }

    bool placed(size_t i) const { return placed_[i]; }
    Cell cell(size_t i) const { return cells_[i]; }
    bool taken(Cell cell) const { return taken_.count(cell) != 0; }
    void place(size_t i, Cell cell) {
        cells_[i] = cell;
        placed_[i] = true;
        taken_.insert(cell);
        if (count_++ == 0) {
            min_ = max_ = cell;
        } else {
            min_ = {std::min(min_.c, cell.c), std::min(min_.r, cell.r)};
            max_ = {std::max(max_.c, cell.c), std::max(max_.r, cell.r)};
        }
    }
    // Takes entity `i` off the grid (the bounds stay as they were).
    void unplace(size_t i) {
        placed_[i] = false;
        taken_.erase(cells_[i]);
        count_--;
    }
    size_t count() const { return count_; }
    Cell min() const { return min_; }
    Cell max() const { return max_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    std::vector<Cell> cells_;
    std::vector<bool> placed_;
    std::set<Cell> taken_;
    std::vector<double> widths_, heights_;
    double max_w_ = 0, max_h_ = 0, cw_ = 0, ch_ = 0;
    size_t count_ = 0;
    Cell min_, max_;
};

// How many lines entity `k` standing in `cell` would hide or have hidden: lines between placed
// entities passing under its box, and its own lines to its placed neighbours passing under another
// placed box.
int hidden_by(const Grid& grid, size_t k, Cell cell, const std::vector<std::vector<size_t>>& links,
              const std::vector<std::pair<size_t, size_t>>& lines) {
    int hidden = 0;
    Rect own = grid.box(k, cell);
    own = {own.l - kClearance, own.t - kClearance, own.r + kClearance, own.b + kClearance};
    for (const auto& [a, b] : lines) {
        const auto [x1, y1] = grid.centre(grid.cell(a));
        const auto [x2, y2] = grid.centre(grid.cell(b));
        if (crosses(x1, y1, x2, y2, own)) hidden++;
    }
    const auto [x1, y1] = grid.centre(cell);
    for (size_t j : links[k]) {
        if (!grid.placed(j)) continue;
        const auto [x2, y2] = grid.centre(grid.cell(j));
        for (size_t p = 0; p < grid.size(); p++) {
            if (p == j || p == k || !grid.placed(p)) continue;
            Rect other = grid.box(p, grid.cell(p));
            other = {other.l - kClearance, other.t - kClearance, other.r + kClearance, other.b + kClearance};
            if (crosses(x1, y1, x2, y2, other)) hidden++;
        }
    }
    return hidden;
}

// Places the entities one after the other in `order` on a grid of `gap`, each in the nearest cell
// where it hides no line (nor has a line of its own hidden), or else where it hides the fewest.
// Returns how many times a line runs under an entity in the end.
int place_all(Grid& grid, const std::vector<size_t>& order, const std::vector<std::vector<size_t>>& links) {
    const size_t n = grid.size();
    int hidden_in_all = 0;
    // Entities without lines fill rows of about the square root of their number of cells (at least
    // as wide as what stands already).
    const int columns = int(std::ceil(std::sqrt(double(n))));
    const int reach = 3 + columns;
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t k : order) {
        if (grid.count() == 0) {
            grid.place(k, {0, 0});
            continue;
        }
        const Cell lo = grid.min(), hi = grid.max();
        const int width = std::max(columns, hi.c - lo.c + 1);
        bool related = false;
        for (size_t j : links[k]) related = related || grid.placed(j);
        // Candidate cells near what stands, the nearest to the placed neighbours first (in reading
        // order for an entity without any).
        std::vector<std::pair<double, Cell>> candidates;
        for (int r = lo.r - reach; r <= hi.r + reach; r++) {
            for (int c = lo.c - reach; c <= hi.c + reach; c++) {
                const Cell cell{c, r};
                if (grid.taken(cell)) continue;
                // Reading order from the top-left of what stands; cells above it or left of it last.
                const double reading =
                    double(r - lo.r) * 4 * width + (c - lo.c) + (r < lo.r || c < lo.c ? 1e6 : 0);
                double cost;
                if (related) {
                    cost = 0;
                    for (size_t j : links[k])
                        if (grid.placed(j)) cost += grid.distance(cell, grid.cell(j));
                    cost += reading * 1e-9;
                } else {
                    const bool inside = c >= lo.c && c < lo.c + width && r >= lo.r;
                    cost = inside ? reading : 1e9 + std::abs(reading);
                }
                candidates.emplace_back(cost, cell);
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Cell best = candidates.front().second;
        int fewest = std::numeric_limits<int>::max();
        for (const auto& [cost, cell] : candidates) {
            const int hidden = hidden_by(grid, k, cell, links, lines);
            if (hidden < fewest) {
                fewest = hidden;
                best = cell;
            }
            if (hidden == 0) break;
        }
        hidden_in_all += fewest;
        grid.place(k, best);
        for (size_t j : links[k])
            if (grid.placed(j) && j != k) lines.emplace_back(k, j);
    }

    return hidden_in_all;
}

// Moves entities whose lines are hidden, or who hide lines, to the free cell near the others where
// the fewest lines are hidden, one move at a time, as long as a move hides fewer. Returns how many
// times a line runs under an entity in the end.
int repair(Grid& grid, const std::vector<std::vector<size_t>>& links, int hidden) {
    const size_t n = grid.size();
    for (size_t round = 0; hidden > 0 && round < 4 * n; round++) {
        int best_gain = 0;
        double best_cost = 0;
        size_t best_entity = n;
        Cell best_cell;
        for (size_t e = 0; e < n; e++) {
            // The lines of the others, and the entity's own.
            std::vector<std::pair<size_t, size_t>> lines;
            for (size_t a = 0; a < n; a++)
                for (size_t b : links[a])
                    if (a < b && a != e && b != e) lines.emplace_back(a, b);
            const Cell at = grid.cell(e);
            grid.unplace(e);
            const int now = hidden_by(grid, e, at, links, lines);
            if (now > 0) {
                const Cell lo = grid.min(), hi = grid.max();
                for (int r = lo.r - 2; r <= hi.r + 2; r++)
                    for (int c = lo.c - 2; c <= hi.c + 2; c++) {
                        const Cell cell{c, r};
                        if (grid.taken(cell) || (c == at.c && r == at.r)) continue;
                        const int gain = now - hidden_by(grid, e, cell, links, lines);
                        if (gain <= 0 || gain < best_gain) continue;
                        double cost = 0;
                        for (size_t j : links[e]) cost += grid.distance(cell, grid.cell(j));
                        if (gain > best_gain || cost < best_cost) {
                            best_gain = gain;
                            best_cost = cost;
                            best_entity = e;
                            best_cell = cell;
                        }
                    }
            }
            grid.place(e, at);
        }
        if (best_entity == n) break;
        grid.unplace(best_entity);
        grid.place(best_entity, best_cell);
        hidden -= best_gain;
    }
    return hidden;
}

}  // namespace

void lay_out_entities(GeeArrayList* nodes, const std::vector<Node*>& fresh, double x, double y, double gap) {
    const size_t n = fresh.size();
    if (n == 0) return;
    std::unordered_map<Node*, size_t> index;
    for (size_t i = 0; i < n; i++) index.emplace(fresh[i], i);

    // The lines among the new entities, each pair once and either way round.
    std::vector<std::vector<size_t>> links(n);
    std::set<std::pair<size_t, size_t>> pairs;
    for (const auto& r : relationships(nodes, true)) {
        auto a = index.find(r.from), b = index.find(r.to);
        if (a == index.end() || b == index.end() || a->second == b->second) continue;
        const auto key = std::minmax(a->second, b->second);
        if (!pairs.insert(key).second) continue;
        links[a->second].push_back(b->second);
        links[b->second].push_back(a->second);
    }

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
    // entities (a table referenced by many, tables that all reference each other).
    std::unique_ptr<Grid> best;
    int fewest = std::numeric_limits<int>::max();
    for (double spacing : {gap, 2 * gap, 3 * gap, 5 * gap, 8 * gap}) {
        auto grid = std::make_unique<Grid>(fresh, spacing);
        const int hidden = repair(*grid, links, place_all(*grid, order, links));
        if (hidden < fewest) {
            fewest = hidden;
            best = std::move(grid);
        }
        if (hidden == 0) break;
    }
    Grid& grid = *best;
    const Cell origin = grid.min();
    for (size_t i = 0; i < n; i++) {
        const Cell at = grid.cell(i);
        const Rect box = grid.box(i, {at.c - origin.c, at.r - origin.r});
        corvane_interface_model_node_set_left(fresh[i], x + box.l);
        corvane_interface_model_node_set_top(fresh[i], y + box.t);
    }
}

}  // namespace corvane::model
