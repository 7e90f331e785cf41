// Where entities imported into a diagram go first (C++ only). The relationships among them are
// drawn as straight lines between their boxes (relationships.hpp); the entities are put on a grid
// so that none of those lines runs under an entity it does not join: related entities near each
// other, the others in reading order.
#pragma once

#include <gee.h>

#include <vector>

#include "Interface/Objects/Model/Nodes/node.hpp"

namespace corvane::model {

// Places `fresh` (entities of `nodes`, initialised on its canvas) in cells of their largest width and
// height plus `gap`, the top-left cell at (x, y), so that no foreign-key or view line between two
// of them passes under a third. Nodes of `nodes` that are not in `fresh` stay where they are. A
// set whose lines cannot all be kept clear of every box within a wide search (a table referenced
// by more tables than can stand around it) gets the placement that hides the fewest.
void lay_out_entities(GeeArrayList* nodes, const std::vector<CorvaneInterfaceModelNode*>& fresh, double x, double y,
                      double gap);

}  // namespace corvane::model
