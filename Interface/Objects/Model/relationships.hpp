// The relationships a diagram shows between its entities (C++ only): a connector for every foreign
// key of a table whose referenced table is on the diagram too, and, when asked for, one from every
// view to each table or view on the diagram its definition reads. They are not nodes: they follow
// the entities as these move, and come from what the entities' definitions hold (what the database
// said when they were imported, kept in the model file with them).
#pragma once

#include <cairo.h>
#include <gdk/gdk.h>
#include <gee.h>

#include <string>
#include <vector>

#include "Interface/Objects/Model/Nodes/node.hpp"

namespace corvane::model {

struct Relationship {
    CorvaneInterfaceModelNode* from;  // the table holding the foreign key, or the view
    CorvaneInterfaceModelNode* to;    // the table (or view) referenced
    bool view;                        // a view reading `to`, not a foreign key
};

// The relationships among `nodes` (borrowed nodes, each pair once, in node order); view
// relationships only with `views`.
std::vector<Relationship> relationships(GeeArrayList* nodes, bool views);

// The tables and views a view's definition reads, as "schema.name" where the definition names the
// schema and as "name" where it does not (names as the server spells them).
std::vector<std::string> view_sources(const char* definition);

// Draws the relationships among `nodes` in `color`: foreign keys as solid lines with a crow's foot
// at the table holding the key and a bar at the one it references, view relationships dashed with
// an arrow towards what the view reads.
void draw_relationships(cairo_t* cr, GeeArrayList* nodes, bool views, const GdkRGBA& color);

}  // namespace corvane::model
