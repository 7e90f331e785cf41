/*
 * Works out which boxes of a model diagram are related and draws the lines between them. A first
 * pass over the nodes indexes the tables and views by schema and name; a second turns foreign
 * keys, and on request the relations a view's SQL reads from, into ordered pairs of nodes. Drawing
 * recomputes these pairs on each call, so the parsed sources of a view are kept on its definition
 * object and read again when the text differs. Names that match no node of the diagram give no
 * line. The line marks are added to the current cairo path, and the caller strokes them.
 */
#include "Interface/Objects/Model/relationships.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/sql_lexer.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"
#include "Interface/Objects/Model/canvas.hpp"

namespace sql = corvane::brennic::sql;
using Node = CorvaneInterfaceModelNode;

namespace corvane::model {

namespace {

// Folds A to Z and leaves other bytes as they are, so UTF-8 names pass through whole whatever the
// locale.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = g_ascii_tolower(c);
    return out;
}

// An identifier token as the server names it: a quoted name without its quotes, a bare one in
// lower case.
std::string identifier(const sql::Token& token) {
    if (token.kind != sql::TokenKind::QuotedIdent) return lower(token.text);
    std::string out;
    // Drops the outer quotes; a token shorter than two characters gives an empty name instead of a
    // wrapped length.
    std::string_view inner = token.text.substr(1, token.text.size() >= 2 ? token.text.size() - 2 : 0);
    for (size_t i = 0; i < inner.size(); i++) {
        out += inner[i];
        // A doubled quote inside the name stands for one: "a""b" becomes a"b.
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') i++;
    }
    return out;
}

// Compares without regard to case. The length test rejects prefixes: the token "fro" agrees with
// "from" over its three characters, but 4 is not 3. A quoted "from" is a name and never matches.
bool is_word(const sql::Token& token, const char* word) {
    return token.kind == sql::TokenKind::Word && g_ascii_strncasecmp(token.text.data(), word, token.text.size()) == 0 &&
           std::strlen(word) == token.text.size();
}

// Accepts both token kinds, so callers needn't know which one the lexer gives a character such as
// the dot or the comma.
bool is_punct(const sql::Token& token, char c) {
    return (token.kind == sql::TokenKind::Punct || token.kind == sql::TokenKind::Operator) && token.text.size() == 1 &&
           token.text[0] == c;
}

// Words that end the list of relations of a FROM clause.
bool ends_from_list(const sql::Token& token) {
    static const char* const words[] = {"where", "group", "having", "order", "limit", "offset", "fetch", "union",
                                        "except", "intersect", "window", "for", "returning", "select"};
    if (token.kind != sql::TokenKind::Word) return false;
    for (const char* w : words)
        if (is_word(token, w)) return true;
    return false;
}

// The entities of the diagram by "schema\x1fname" of their definitions (tables and views that
// carry one).
struct Entities {
    // Holds one node for each schema and name; by_name keeps every node added under a name, which
    // lets find_near tell a unique name from an ambiguous one.
    std::unordered_map<std::string, Node*> by_key;
    std::unordered_map<std::string, std::vector<Node*>> by_name;

    // The separator keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
    // share a key.
    static std::string key(std::string_view schema, std::string_view name) {
        std::string k(schema);
        k += '\x1f';
        k += name;
        return k;
    }

    void add(Node* node, CorvaneBrennicMetaModelMetaObject* meta) {
        const std::string name = str_or(corvane_brennic_meta_model_meta_object_get_name(meta));
        if (name.empty()) return;
        const std::string schema = str_or(corvane_brennic_meta_model_meta_object_get_schema(meta));
        // emplace keeps the first node when two carry the same schema and name, so lines go to the
        // earlier one in the list.
        by_key.emplace(key(schema, name), node);
        by_name[name].push_back(node);
    }

    Node* find(std::string_view schema, std::string_view name) const {
        auto it = by_key.find(key(schema, name));
        return it == by_key.end() ? nullptr : it->second;
    }

    // A name without a schema: the entity of that name in `schema` (the view's own), else the only
    // entity of that name.
    Node* find_near(std::string_view schema, const std::string& name) const {
        // With a view in "sales" that reads "orders", sales.orders wins. Failing that, a lone
        // public.orders is taken, but public.orders beside audit.orders gives NULL, since either
        // could be meant.
        if (Node* n = find(schema, name)) return n;
        auto it = by_name.find(name);
        return it != by_name.end() && it->second.size() == 1 ? it->second.front() : nullptr;
    }
};

// Gives the definition behind a table or view node, and NULL for other kinds of node, which
// relationships() passes over.
CorvaneBrennicMetaModelMetaObject* meta_of(Node* node) {
    if (CORVANE_INTERFACE_MODEL_IS_TABLE(node))
        return CORVANE_BRENNIC_META_MODEL_META_OBJECT(corvane_interface_model_table_get_meta(CORVANE_INTERFACE_MODEL_TABLE(node)));
    if (CORVANE_INTERFACE_MODEL_IS_VIEW(node))
        return CORVANE_BRENNIC_META_MODEL_META_OBJECT(corvane_interface_model_view_get_meta(CORVANE_INTERFACE_MODEL_VIEW(node)));
    return nullptr;
}

// A view's sources, kept on its definition object while the definition text stays the same.
struct Sources {
    std::string definition;
    std::vector<std::string> names;
};

// Parses the view on first use and again when its definition text changes. The returned list
// belongs to the view object and is rewritten in place, so it must not be kept beyond the view's
// life or across a change of definition.
const std::vector<std::string>& cached_sources(CorvaneBrennicMetaModelMetaView* view) {
    static const GQuark quark = g_quark_from_static_string("corvane-model-view-sources");
    const char* definition = str_or(corvane_brennic_meta_model_meta_view_get_definition(view));
    auto* sources = static_cast<Sources*>(g_object_get_qdata(G_OBJECT(view), quark));
    if (!sources) {
        sources = new Sources;
        sources->names = view_sources(definition);
        sources->definition = definition;
        // The view object owns the cache from here on and deletes it when it is finalized.
        g_object_set_qdata_full(G_OBJECT(view), quark, sources, [](gpointer p) { delete static_cast<Sources*>(p); });
    } else if (sources->definition != definition) {
        sources->names = view_sources(definition);
        sources->definition = definition;
    }
    return sources->names;
}

// A node's rectangle in diagram coordinates; box_of makes sure that the width and height are not
// negative.
struct Box {
    double l, t, w, h;
    double cx() const { return l + w / 2; }
    double cy() const { return t + h / 2; }
};

Box box_of(Node* node) {
    Box b{corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_top(node),
          corvane_interface_model_node_get_width(node), corvane_interface_model_node_get_height(node)};
    // A box with left 50 and width -10 becomes left 40 and width 10: the same area, with the edges
    // in the order the border arithmetic expects.
    if (b.w < 0) b.l += b.w, b.w = -b.w;
    if (b.h < 0) b.t += b.h, b.h = -b.h;
    return b;
}

// Where the ray from the box's centre towards (x, y) leaves the box.
std::pair<double, double> border_towards(const Box& b, double x, double y) {
    // The offset is scaled until it meets the nearer pair of sides. For a 100 by 40 box centred at
    // (50, 20) and a target at (150, 40), sx is 50/100 = 0.5 and sy is 20/20 = 1, so the smaller,
    // 0.5, gives (100, 30) on the right side.
    const double dx = x - b.cx(), dy = y - b.cy();
    // Without a direction there is no side to leave by, so the centre itself is returned.
    if (dx == 0 && dy == 0) return {b.cx(), b.cy()};
    // A zero offset on one axis must not divide; the huge value lets the other axis decide.
    const double sx = dx != 0 ? (b.w / 2) / std::abs(dx) : G_MAXDOUBLE;
    const double sy = dy != 0 ? (b.h / 2) / std::abs(dy) : G_MAXDOUBLE;
    const double s = std::min(sx, sy);
    return {b.cx() + dx * s, b.cy() + dy * s};
}

// A crow's foot at (x, y) opening towards it, coming from the direction (ux, uy) (a unit vector
// pointing from the line towards the end).
void crows_foot(cairo_t* cr, double x, double y, double ux, double uy) {
    const double back = 12, spread = 7;
    // At (100, 50) with direction (1, 0) the toes start at (88, 50) and end at y 57, 50 and 43 on
    // the box edge; the bar crosses the line at x 83.
    const double bx = x - ux * back, by = y - uy * back;
    const double px = -uy, py = ux;
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, x + px * spread, y + py * spread);
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, x, y);
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, x - px * spread, y - py * spread);
    // "Many", and at least one bar's worth of "zero or one" further in.
    const double cx = x - ux * (back + 5), cy = y - uy * (back + 5);
    cairo_move_to(cr, cx + px * spread, cy + py * spread);
    cairo_line_to(cr, cx - px * spread, cy - py * spread);
}

// Two bars across the line near (x, y): exactly one.
void one_bars(cairo_t* cr, double x, double y, double ux, double uy) {
    // (px, py) is the direction turned by a right angle, so the bars cross the line squarely
    // however it slopes.
    const double px = -uy, py = ux, spread = 7;
    for (double at : {6.0, 11.0}) {
        const double cx = x - ux * at, cy = y - uy * at;
        cairo_move_to(cr, cx + px * spread, cy + py * spread);
        cairo_line_to(cr, cx - px * spread, cy - py * spread);
    }
}

// Fills a triangle with its tip at (x, y). Unlike the other two marks it paints at once, so the
// line must already be stroked: a path still pending would be filled with it.
void arrow_head(cairo_t* cr, double x, double y, double ux, double uy) {
    const double px = -uy, py = ux, back = 10, spread = 5;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - ux * back + px * spread, y - uy * back + py * spread);
    cairo_line_to(cr, x - ux * back - px * spread, y - uy * back - py * spread);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

// Reads the relation names that follow FROM, JOIN and the commas of a FROM list, in order of first
// appearance and without repeats. "select a, b from s.t x, u join v on x.i = v.i where exists
// (select 1 from w)" gives s.t, u, v and w. NULL or empty text gives an empty list.
std::vector<std::string> view_sources(const char* definition) {
    std::vector<std::string> out;
    if (!definition || !*definition) return out;
    std::vector<sql::Token> tokens;
    // With spaces and comments gone, the parts of a qualified name and a call's opening
    // parenthesis are direct neighbours, which the lookahead below relies on.
    for (const auto& t : sql::tokenize(definition))
        if (t.kind != sql::TokenKind::Space && t.kind != sql::TokenKind::LineComment &&
            t.kind != sql::TokenKind::BlockComment)
            tokens.push_back(t);
    std::set<std::string> seen;
    // A stack, because a subquery opens its own list inside the outer one; the outer list resumes
    // when the parenthesis closes.
    std::vector<int> from_depths;  // paren depths of the FROM lists being read
    int depth = 0;
    bool expect = false;           // a relation name may follow
    for (size_t i = 0; i < tokens.size(); i++) {
        const auto& t = tokens[i];
        if (is_punct(t, '(')) {
            depth++;
            expect = false;
            continue;
        }
        // Lists opened inside this parenthesis end with it, so they are dropped before the depth
        // goes down.
        if (is_punct(t, ')')) {
            while (!from_depths.empty() && from_depths.back() >= depth) from_depths.pop_back();
            depth--;
            expect = false;
            continue;
        }
        // Commas count just at the depth of the innermost open list; those of a select list or of
        // a function's arguments are passed over.
        const bool in_list = !from_depths.empty() && from_depths.back() == depth;
        if (is_word(t, "from")) {
            while (!from_depths.empty() && from_depths.back() >= depth) from_depths.pop_back();
            from_depths.push_back(depth);
            expect = true;
            continue;
        }
        if (is_word(t, "join")) {
            expect = true;
            continue;
        }
        if (in_list && is_punct(t, ',')) {
            expect = true;
            continue;
        }
        if (in_list && ends_from_list(t)) {
            from_depths.pop_back();
            expect = false;
            continue;
        }
        if (!expect) continue;
        // These words stand between FROM or JOIN and the name, so the wait for a name goes on.
        if (is_word(t, "lateral") || is_word(t, "only")) continue;
        // One name is taken for each FROM, JOIN or comma, which keeps an alias after it from being
        // read as another relation.
        expect = false;
        if (t.kind != sql::TokenKind::Word && t.kind != sql::TokenKind::QuotedIdent) continue;
        // A possibly qualified name: its parts, then what follows must not be a call.
        std::vector<std::string> parts{identifier(t)};
        size_t j = i + 1;
        while (j + 1 < tokens.size() && is_punct(tokens[j], '.') &&
               (tokens[j + 1].kind == sql::TokenKind::Word || tokens[j + 1].kind == sql::TokenKind::QuotedIdent)) {
            parts.push_back(identifier(tokens[j + 1]));
            j += 2;
        }
        // The loop's own increment then lands on j, the first token after the name.
        i = j - 1;
        if (j < tokens.size() && is_punct(tokens[j], '(')) continue;  // a function in FROM
        std::string name = parts.back();
        // Keeps the last two parts at most: db.s.t becomes s.t.
        if (parts.size() >= 2) name = parts[parts.size() - 2] + "." + name;
        if (seen.insert(name).second) out.push_back(name);
    }
    return out;
}

// Returns one entry for each ordered pair of nodes. Tables link to the tables their foreign keys
// refer to; views link to their sources when `views` is set.
std::vector<Relationship> relationships(GeeArrayList* nodes, bool views) {
    std::vector<Relationship> out;
    if (!nodes) return out;
    Entities entities;
    const int count = node_count(nodes);
    // The index has to be complete before names are looked up, since a table may refer to a node
    // later in the list.
    for (int i = 0; i < count; i++) {
        Node* node = node_at(nodes, i);
        if (auto* meta = meta_of(node)) entities.add(node, meta);
    }
    if (entities.by_key.empty()) return out;
    std::set<std::pair<Node*, Node*>> drawn;
    // Drops links with an end off the diagram and repeats: two foreign keys from A to B give one
    // line, while A to B and B to A stay two.
    auto link = [&](Node* from, Node* to, bool view) {
        if (from && to && drawn.insert({from, to}).second) out.push_back({from, to, view});
    };
    for (int i = 0; i < count; i++) {
        Node* node = node_at(nodes, i);
        auto* meta = meta_of(node);
        if (!meta) continue;
        const char* schema = str_or(corvane_brennic_meta_model_meta_object_get_schema(meta));
        if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(meta)) {
            GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(CORVANE_BRENNIC_META_MODEL_META_TABLE(meta));
            const int n = constraints ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(constraints)) : 0;
            for (int c = 0; c < n; c++) {
                // The list getter hands out a new reference, which the wrapper releases at the end
                // of each turn.
                auto item = corvane::adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(constraints), c)));
                if (!CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(item.get())) continue;
                auto* key = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(item.get());
                const char* refer_schema = str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(key));
                const char* refer_table = str_or(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(key));
                if (!*refer_table) continue;
                // A key that names its schema is matched exactly; one that doesn't is looked for
                // from the table's own schema.
                link(node, *refer_schema ? entities.find(refer_schema, refer_table) : entities.find_near(schema, refer_table),
                     false);
            }
        } else if (views && CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(meta)) {
            for (const auto& source : cached_sources(CORVANE_BRENNIC_META_MODEL_META_VIEW(meta))) {
                const size_t dot = source.find('.');
                Node* target = dot == std::string::npos ? entities.find_near(schema, source)
                                                        : entities.find(source.substr(0, dot), source.substr(dot + 1));
                // A view gets no loop to itself, whereas a self-referencing table does.
                if (target != node) link(node, target, true);
            }
        }
    }
    return out;
}

void draw_relationships(cairo_t* cr, GeeArrayList* nodes, bool views, const GdkRGBA& color) {
    const auto links = relationships(nodes, views);
    if (links.empty()) return;
    cairo_save(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    gdk_cairo_set_source_rgba(cr, &color);
    for (const auto& r : links) {
        const Box a = box_of(r.from), b = box_of(r.to);
        const double dash[] = {6, 4};
        // Dashes of 6 with gaps of 4 mark a view's link; foreign keys are solid.
        cairo_set_dash(cr, r.view ? dash : nullptr, r.view ? 2 : 0, 0);
        if (r.from == r.to) {
            // A table referencing itself: a loop out of its right side and back.
            const double x = a.l + a.w, y1 = a.t + a.h * 0.35, y2 = a.t + a.h * 0.65, out = 28;
            cairo_move_to(cr, x, y1);
            cairo_line_to(cr, x + out, y1);
            cairo_line_to(cr, x + out, y2);
            cairo_line_to(cr, x, y2);
            cairo_stroke(cr);
            // Cairo applies the dash when it strokes, so the line is stroked first and the dash
            // cleared before the end marks are drawn.
            cairo_set_dash(cr, nullptr, 0, 0);
            crows_foot(cr, x, y1, -1, 0);
            one_bars(cr, x, y2, -1, 0);
            cairo_stroke(cr);
            continue;
        }
        // Each end is aimed at the other box's centre, so the line runs along the line between the
        // two centres.
        const auto [x1, y1] = border_towards(a, b.cx(), b.cy());
        const auto [x2, y2] = border_towards(b, a.cx(), a.cy());
        const double length = std::hypot(x2 - x1, y2 - y1);
        // Also keeps the division below from a zero length, as with two boxes sharing a centre.
        if (length < 1) continue;  // the boxes overlap where the line would run
        const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        if (r.view) {
            arrow_head(cr, x2, y2, ux, uy);
        } else {
            // The crow's foot sits at the table holding the key, with the direction reversed
            // because it must point out of the line into that box; the bars sit at the table
            // referred to.
            crows_foot(cr, x1, y1, -ux, -uy);
            one_bars(cr, x2, y2, ux, uy);
            cairo_stroke(cr);
        }
    }
    // Gives the caller back its own line width, cap, dash and colour.
    cairo_restore(cr);
}

}  // namespace corvane::model
