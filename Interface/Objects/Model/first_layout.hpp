// Where entities imported into a diagram go first (C++ only). The relationships among them are
// drawn as straight lines between their boxes (relationships.hpp); the entities are put on a grid
// so that none of those lines runs under an entity it does not join: related entities near each
// other, the others in reading order.
//
// The search works on plain figures (sizes and links), so that it can run on a worker thread while
// the window goes on drawing: `layout_problem` reads them from the nodes on the main thread,
// `solve_layout` places them anywhere, and the caller moves the nodes on the main thread.
#pragma once

#include <gee.h>

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#include "Interface/Objects/Model/Nodes/node.hpp"

namespace corvane::model {

// The entities to place: their sizes and, for each, the entities it has a line to (each pair once
// either way round, no entity linked to itself).
struct LayoutProblem {
    std::vector<double> widths, heights;
    std::vector<std::vector<size_t>> links;
};

// The sizes of `fresh` and the foreign-key and view lines among them (main thread).
LayoutProblem layout_problem(const std::vector<CorvaneInterfaceModelNode*>& fresh);

// The top-left corner of each entity of `problem`, in cells of their largest width and height plus
// `gap`, the top-left cell at (0, 0), so that no line between two of them passes under a third. A
// set whose lines cannot all be kept clear of every box within a wide search (a table referenced
// by more tables than can stand around it) gets the placement that hides the fewest the search
// found; the search is bounded, so a set of a thousand tables is placed in seconds. Any thread;
// `stop`, when set, ends the search early (the result is then of no use).
std::vector<std::pair<double, double>> solve_layout(const LayoutProblem& problem, double gap,
                                                    const std::atomic<bool>* stop = nullptr);

// Places `fresh` (entities initialised on a canvas) with the top-left cell at (x, y): the same
// search, on the calling thread.
void lay_out_entities(const std::vector<CorvaneInterfaceModelNode*>& fresh, double x, double y, double gap);

}  // namespace corvane::model
