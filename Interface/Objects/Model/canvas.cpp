/*
 * Draws a diagram of nodes on a gridded sheet and turns mouse and keyboard input into selection,
 * moves, resizes and edits. Selection, hover and editing are mode bits stored on the nodes
 * themselves, so input code sets bits and the next frame shows them. A press records a point and
 * the node under it, motion turns the distance from that point into a step or a rubber band, and
 * the release decides between click and drag. Edits finish with a redraw and "nodes-changed"; mere
 * selection only redraws. Creating and deleting with Delete are left to signal handlers.
 */
#include "Interface/Objects/Model/canvas.hpp"

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Helpers/style_helper.hpp"
#include "Interface/Objects/Model/Nodes/entity.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/text.hpp"
#include "Interface/Objects/Model/Styles/style.hpp"
#include "Interface/Objects/Model/model_clipboard.hpp"
#include "Interface/Objects/Model/relationships.hpp"

using corvane::CString;
using corvane::Ref;
using Node = CorvaneInterfaceModelNode;
namespace model = corvane::model;

enum { PROP_0, PROP_DESIGNER_MODE, N_PROPS };
static GParamSpec* props[N_PROPS];

enum { SIGNAL_NODE_DELETE_REQUEST, SIGNAL_NODE_CREATE_REQUEST, SIGNAL_NODES_CHANGED, N_SIGNALS };
static guint signals[N_SIGNALS];

// Modes are combined and tested as bits, so one node can be hovered, focused and editable at once.
// Focused is what the rest of the code treats as selected.
constexpr guint kNone = CORVANE_INTERFACE_MODEL_NODE_MODE_NONE;
constexpr guint kHovered = CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED;
constexpr guint kFocused = CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED;
constexpr guint kEditable = CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE;

struct _CorvaneInterfaceModelCanvas {
    GtkDrawingArea parent_instance;
};

struct CorvaneInterfaceModelCanvasPrivate {
    // Shared with the caller, not copied: what is added or removed here shows up in the caller's
    // list too. List order is also paint order. It is filled in right after construction, and the
    // loops read it without a null check.
    Ref<GeeArrayList> nodes;
    // Supplies the sheet's minimum size and the spacing of the page breaks; freed by hand in
    // finalize.
    GtkPaperSize* paper = nullptr;
    // Where the last press landed. While a node is dragged it follows the pointer; during a rubber
    // band it stays put as the fixed corner. Aligning, adding a point and selecting by type read
    // it later, so they depend on a press coming first.
    double press_x = 0, press_y = 0;
    // Last pointer position seen by motion. Pasting places nodes here, and drawing hands it to the
    // nodes.
    double pointer_x = 0, pointer_y = 0;
    // The node under the last press, or empty for bare canvas. Holding a reference keeps it valid
    // even if the list drops the node in the middle of a gesture.
    Ref<Node> pressed;
    // The step since the last motion when a node is held, or the whole rubber band's size when
    // none is. Both zero at the release means the press was a click.
    double delta_x = 0, delta_y = 0;
    // The kind to create, meaningful while pending is true.
    int pending_kind = 0;
    // True between arming a creation and the primary press that places it, or Escape. Motion
    // neither hovers nor drags in the meantime.
    bool pending = false;
    bool designer_mode = false;
    bool view_relations = false;  // views are drawn linked to what they read
    // Borrowed pointer, kept so that a press which created a node can reset the gesture.
    GtkGesture* click = nullptr;  // owned by the widget
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceModelCanvas, corvane_interface_model_canvas, GTK_TYPE_DRAWING_AREA)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelCanvas, corvane_interface_model_canvas)

// libgee's array list keeps its items in a public array; reading it directly saves a reference
// count round trip per node in the loops that run for every frame and pointer motion.
CorvaneInterfaceModelNode* corvane::model::node_at(GeeArrayList* nodes, int i) {
    // The pointer is borrowed and the index unchecked: keep it below node_count, and take a
    // reference if the node must outlive its place in the list.
    return static_cast<Node*>(nodes->_items[i]);
}
int corvane::model::node_count(GeeArrayList* nodes) { return nodes->_size; }

namespace {

guint mode_of(Node* node) { return corvane_interface_model_node_get_mode(node); }
void set_mode(Node* node, guint mode) {
    corvane_interface_model_node_set_mode(node, CorvaneInterfaceModelNodeMode(mode));
}
// Adds bits and leaves the others alone, whereas set_mode replaces the whole mode.
void add_mode(Node* node, guint bits) { set_mode(node, mode_of(node) | bits); }
// True if at least one of the given bits is set, not necessarily all of them.
bool has(Node* node, guint bits) { return (mode_of(node) & bits) != 0; }
bool is_line(Node* node) { return CORVANE_INTERFACE_MODEL_IS_LINE(node); }

// Visits the nodes in list order, reading the count again at each step. The callback must not
// remove or reorder nodes: after a removal the next node slides into the current index and is
// skipped.
template <typename Fn> void each(CorvaneInterfaceModelCanvasPrivate* d, Fn&& fn) {
    GeeArrayList* nodes = d->nodes.get();
    for (int i = 0; i < model::node_count(nodes); i++) fn(model::node_at(nodes, i));
}

// Clears hover, focus and editing together. The node passed as except keeps its mode untouched,
// which lets callers set it before or after this call.
void set_all_none(CorvaneInterfaceModelCanvasPrivate* d, Node* except = nullptr) {
    each(d, [&](Node* n) { if (n != except) set_mode(n, kNone); });
}

void redraw(CorvaneInterfaceModelCanvas* self) { gtk_widget_queue_draw(GTK_WIDGET(self)); }

// The model changed (not only what is selected or hovered): the diagram marks its page.
void changed(CorvaneInterfaceModelCanvas* self) { g_signal_emit(self, signals[SIGNAL_NODES_CHANGED], 0); }

void set_cursor(CorvaneInterfaceModelCanvas* self, const char* name) {
    corvane_interface_helpers_style_helper_update_cursor_with_standard(GTK_WIDGET(self), name);
}

void set_creation_cursor(CorvaneInterfaceModelCanvas* self) {
    corvane::CString icon(
        corvane_interface_model_node_factory_cursor(CorvaneInterfaceModelNodeKind(priv(self)->pending_kind)));
    corvane_interface_helpers_style_helper_update_cursor_with_model(GTK_WIDGET(self), icon.get());
}

// The sheet's colours: white with black and grey lines, or, in the dark style, a dark sheet with
// lighter lines. Nodes keep the colours their styles hold.
struct Sheet {
    GdkRGBA paper, major, minor, band_line, band_fill, links;
};

// Until libadwaita is initialised there is no style manager to ask, so the sheet counts as light.
bool dark_style() { return adw_is_initialized() && adw_style_manager_get_dark(adw_style_manager_get_default()); }

// Chosen again at every call, so a switch of style or a plain drawing takes effect with the next
// colour fetched. The initialisers follow the field order of Sheet: paper, major, minor,
// band_line, band_fill, links.
const Sheet& sheet() {
    static const Sheet light{{1, 1, 1, 1},
                             {0, 0, 0, 1},
                             {128 / 255.0, 128 / 255.0, 128 / 255.0, 1},
                             {0, 0, 0, 1},
                             {249 / 255.0, 251 / 255.0, 1, 0.5},
                             {0.25, 0.25, 0.3, 1}};
    static const Sheet dark{{0.14, 0.14, 0.15, 1},
                            {0.62, 0.62, 0.65, 1},
                            {0.36, 0.36, 0.38, 1},
                            {0.9, 0.9, 0.92, 1},
                            {0.4, 0.5, 0.7, 0.3},
                            {0.78, 0.8, 0.85, 1}};
    // A picture made for a file (export, print) is always the light one.
    return dark_style() && !corvane::model::plain_drawing() ? dark : light;
}

// Grid lines every 9 pixels, every fifth black, counted from the canvas's edge; only the lines
// within the clip are drawn.
void draw_grid(cairo_t* cr, int width, int height) {
    double cx1, cy1, cx2, cy2;
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_set_line_width(cr, 0.1);
    // Shared by both directions: extent is the canvas size along the axis, low and high are the
    // clip's range on it, and stroke draws one line at an offset.
    auto lines = [&](int extent, double low, double high, const auto& stroke) {
        // Starts a step or two before the clip instead of at zero, while count still numbers lines
        // from the edge so the fifth ones stay in place. With low at 100, floor(100 / 9) is 11 and
        // count starts at 10; the first line drawn is number 11 at 99.
        int count = std::max(0, int(std::floor(low / 9)) - 1);
        for (int offset = count * 9; offset < extent;) {
            count++;
            offset += 9;
            // Lines go up in order, so the first one beyond the clip ends the loop. The extra
            // pixel keeps a line whose stroke straddles the clip's edge.
            if (offset > high + 1) break;
            // Number 5 at 45 and number 10 at 90 get the major colour, the ones between the minor
            // colour. As the colour alternates, each line needs its own stroke.
            gdk_cairo_set_source_rgba(cr, count % 5 == 0 ? &sheet().major : &sheet().minor);
            stroke(offset);
        }
    };
    lines(width, cx1, cx2, [&](int offset) {
        cairo_move_to(cr, offset, std::max(0.0, cy1 - 1));
        cairo_line_to(cr, offset, std::min(double(height), cy2 + 1));
        cairo_stroke(cr);
    });
    lines(height, cy1, cy2, [&](int offset) {
        cairo_move_to(cr, std::max(0.0, cx1 - 1), offset);
        cairo_line_to(cr, std::min(double(width), cx2 + 1), offset);
        cairo_stroke(cr);
    });
}

// Dashed red lines where one sheet of paper ends and the next begins. All segments are gathered in
// one path and stroked once at the end.
void draw_page_breaks(CorvaneInterfaceModelCanvasPrivate* d, cairo_t* cr, int width, int height) {
    // Points are taken as canvas units and cut to whole numbers: A4 is about 595.28 by 841.89
    // points and becomes 595 by 841.
    const int page_w = int(gtk_paper_size_get_width(d->paper, GTK_UNIT_POINTS));
    const int page_h = int(gtk_paper_size_get_height(d->paper, GTK_UNIT_POINTS));
    // Both sizes are divisors below, so a paper under one point must stop here.
    if (page_w <= 0 || page_h <= 0) return;
    // A canvas no wider than a page has no break to show. At a width of 1200 the division 1200 /
    // 595 gives 2, with lines at 595 and 1190.
    if (width > page_w)
        for (int i = 1; i <= width / page_w; i++) {
            cairo_move_to(cr, page_w * i, 0);
            cairo_line_to(cr, page_w * i, height);
        }
    if (height > page_h)
        for (int i = 1; i <= height / page_h; i++) {
            cairo_move_to(cr, 0, page_h * i);
            cairo_line_to(cr, width, page_h * i);
        }
    const double dash[] = {9};
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_set_line_width(cr, 0.1);
    cairo_set_dash(cr, dash, 1, 0);
    cairo_stroke(cr);
}

// The part of the canvas its scrolled window shows, in canvas coordinates; false when the canvas
// is not inside one.
bool visible_area(CorvaneInterfaceModelCanvas* self, graphene_rect_t& area) {
    GtkWidget* scrolled = gtk_widget_get_ancestor(GTK_WIDGET(self), GTK_TYPE_SCROLLED_WINDOW);
    if (!scrolled) return false;
    graphene_rect_t bounds;
    // Expresses the scrolled window's box in the canvas's own coordinates, so scrolling right
    // moves its origin right. The box can reach past the canvas; the caller cuts it to size.
    if (!gtk_widget_compute_bounds(scrolled, GTK_WIDGET(self), &bounds)) return false;
    area = bounds;
    return true;
}

// Paints from back to front: paper, grid, page breaks, relationships and nodes, then the rubber
// band. Width and height are those of the whole canvas even when the context is clipped to a small
// part, which keeps the grid and the page breaks in place while scrolling.
void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer) {
    auto* self = CORVANE_INTERFACE_MODEL_CANVAS(area);
    auto* d = priv(self);
    gdk_cairo_set_source_rgba(cr, &sheet().paper);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    draw_grid(cr, width, height);
    draw_page_breaks(d, cr, width, height);
    corvane_interface_model_canvas_draw_all(self, cr, d->pointer_x, d->pointer_y);
    // The band belongs to a drag that began on bare canvas; with a node held the deltas describe
    // its movement instead.
    if (!d->pressed && d->delta_y != 0) {
        // Page breaks set a dash on this same context, so it is cleared for a solid outline. The
        // new path likewise drops whatever path the node drawing left unfinished.
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_new_path(cr);
        // The deltas may be negative when dragging up or left; cairo accepts that, so the corner
        // needs no reordering.
        cairo_rectangle(cr, d->press_x, d->press_y, d->delta_x, d->delta_y);
        gdk_cairo_set_source_rgba(cr, &sheet().band_line);
        cairo_set_line_width(cr, 1);
        // Keeps the path so that the fill below can use the same rectangle.
        cairo_stroke_preserve(cr);
        gdk_cairo_set_source_rgba(cr, &sheet().band_fill);
        cairo_fill(cr);
    }
}

void on_pressed(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data) {
    model::canvas_press(CORVANE_INTERFACE_MODEL_CANVAS(data),
                        gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)), n_press, x, y);
}

void on_released(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
    model::canvas_release(CORVANE_INTERFACE_MODEL_CANVAS(data),
                          gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)), x, y,
                          gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture)));
}

gboolean on_key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    return model::canvas_key_pressed(CORVANE_INTERFACE_MODEL_CANVAS(data), keyval, state);
}

void on_key_released(GtkEventControllerKey*, guint, guint, GdkModifierType, gpointer) {}

void on_motion(GtkEventControllerMotion* controller, double x, double y, gpointer data) {
    model::canvas_motion(CORVANE_INTERFACE_MODEL_CANVAS(data), x, y,
                         gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller)));
}

void on_enter(GtkEventControllerMotion*, double, double, gpointer data) {
    model::canvas_enter(CORVANE_INTERFACE_MODEL_CANVAS(data));
}

void on_leave(GtkEventControllerMotion*, gpointer data) { model::canvas_leave(CORVANE_INTERFACE_MODEL_CANVAS(data)); }

// Leaves the event unhandled, so that an enclosing scrolled window can still scroll.
gboolean on_scroll(GtkEventControllerScroll*, double, double, gpointer) { return FALSE; }

// Whether anything of the node can fall inside the rectangle (x1, y1)-(x2, y2). Generous: a
// column name may run past its entity, and hover outlines, handles and arrow heads lie outside
// the bounds. A text node's caption can be far wider than its box and is always drawn.
bool may_show(Node* n, double x1, double y1, double x2, double y2) {
    if (CORVANE_INTERFACE_MODEL_IS_TEXT(n)) return true;
    const double l = corvane_interface_model_node_get_left(n), t = corvane_interface_model_node_get_top(n);
    const double w = corvane_interface_model_node_get_width(n), h = corvane_interface_model_node_get_height(n);
    // During a resize an extent can be negative until the release puts it right, so the edges are
    // sorted here. Left 100 with width -30 covers 70 to 100.
    double left = std::min(l, l + w), right = std::max(l, l + w), top = std::min(t, t + h), bottom = std::max(t, t + h);
    if (is_line(n)) {
        // A line's bends may lie outside its box, so the box is widened to take in all its points.
        for (const auto& p : model::line_points(CORVANE_INTERFACE_MODEL_LINE(n))) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    const int lw = corvane_interface_model_style_get_line_width(corvane_interface_model_node_get_style(n));
    // With a line width of 1 the margin is 301: a node at left 1000 still counts for a view that
    // ends at 720, since 1000 - 301 = 699.
    const double margin = 300 + std::abs(lw);
    return left - margin <= x2 && right + margin >= x1 && top - margin <= y2 && bottom + margin >= y1;
}

// Ascending, so that after a sort the higher nodes come later in the list and are painted over the
// lower ones.
int compare_zindex(gconstpointer a, gconstpointer b, gpointer) {
    const int za = corvane_interface_model_node_get_zindex(CORVANE_INTERFACE_MODEL_NODE(const_cast<gpointer>(a)));
    const int zb = corvane_interface_model_node_get_zindex(CORVANE_INTERFACE_MODEL_NODE(const_cast<gpointer>(b)));
    return za < zb ? -1 : za > zb ? 1 : 0;
}

}  // namespace

// Records what was pressed and gives early feedback. A primary press does not yet select: that
// waits for the release or the first drag step, because pressing a node of a larger selection may
// be the start of dragging all of it.
void corvane::model::canvas_press(CorvaneInterfaceModelCanvas* self, guint button, int n_press, double x, double y) {
    auto* d = priv(self);
    d->press_x = x;
    d->press_y = y;
    // The lookup returns a reference of its own, which is adopted here rather than counted a
    // second time.
    d->pressed = corvane::adopt(corvane_interface_model_canvas_get_node_at_pointer(self, x, y));
    Node* pressed = d->pressed.get();
    if (d->pending) {
        // Other buttons neither place the node nor cancel the creation, which stays armed.
        if (button != GDK_BUTTON_PRIMARY) return;
        // Cleared before the signal, whose handlers run inside the emit: one that arms another
        // creation is not undone by this line.
        d->pending = false;
        g_signal_emit(self, signals[SIGNAL_NODE_CREATE_REQUEST], 0, d->pending_kind, d->click, n_press, x, y);
        // The press made a node and is done with: its release may go to a dialog the creation
        // opened (an image's file), and nothing of it stays pending here.
        d->pressed.reset();
        if (d->click) gtk_event_controller_reset(GTK_EVENT_CONTROLLER(d->click));
        redraw(self);
        return;
    }
    if (n_press == 1) {
        if (button == GDK_BUTTON_PRIMARY) {
            if (pressed) add_mode(pressed, kHovered);
            else set_all_none(d);
            redraw(self);
        } else if (button == GDK_BUTTON_SECONDARY) {
            // A secondary press inside the selection leaves all of it in place, so that a menu can
            // act on several nodes. Outside it, the pressed node becomes the sole selection, or
            // nothing does on bare canvas.
            if (pressed && has(pressed, kFocused)) return;
            set_all_none(d, pressed);
            if (pressed) add_mode(pressed, kHovered | kFocused);
            redraw(self);
        }
    } else if (n_press == 2) {
        // A double press narrows the selection to this node. The release that follows then finds
        // exactly one focused node and puts it into editing mode.
        set_all_none(d);
        if (pressed) add_mode(pressed, kHovered | kFocused);
        redraw(self);
    }
}

// Ends a gesture. Without movement it is a click, which settles selection and editing; after
// movement it tidies sizes and reports the edit.
void corvane::model::canvas_release(CorvaneInterfaceModelCanvas* self, guint button, double, double,
                                    GdkModifierType state) {
    auto* d = priv(self);
    // The deltas leave zero only through motion with the primary button held, so zero in both
    // means nothing was dragged.
    if (d->delta_x == 0 && d->delta_y == 0) {
        // A secondary click keeps the selection it made at the press: the node menu acts on it.
        if (d->pending || button == GDK_BUTTON_SECONDARY) {
            redraw(self);
            return;
        }
        if (Node* pressed = d->pressed.get()) {
            // Counted before modes change below. With A and B focused, a plain click on A counts
            // 2, so A is merely kept and B cleared; the next click on A counts 1 and opens it for
            // editing.
            const bool only = has(pressed, kFocused) && corvane_interface_model_canvas_get_selected_nodes(self) == 1;
            set_mode(pressed, only ? (kHovered | kFocused | kEditable) : (kHovered | kFocused));
            // With Control held the other nodes keep their modes, which is how a selection grows
            // click by click.
            if (!(state & GDK_CONTROL_MASK)) set_all_none(d, pressed);
        } else {
            set_all_none(d);
        }
        set_cursor(self, "default");
        redraw(self);
        return;
    }
    // A drag that held a node moved or resized the selection; a rubber band only selected.
    const bool edited = d->pressed != nullptr;
    // The deltas must be zero before the redraw: with no node held any more, a leftover value
    // would be painted as a rubber band. It also lets the next release count as a click again.
    d->press_x = d->press_y = 0;
    d->delta_x = d->delta_y = 0;
    d->pressed.reset();
    // Dragging an edge past its opposite leaves a negative size. Width -30 at left 100 becomes
    // width 30 at left 70: the same area, described from its top left corner.
    each(d, [](Node* n) {
        const double w = corvane_interface_model_node_get_width(n), h = corvane_interface_model_node_get_height(n);
        if (w < 0) {
            corvane_interface_model_node_set_width(n, -w);
            corvane_interface_model_node_set_left(n, corvane_interface_model_node_get_left(n) + w);
        }
        if (h < 0) {
            corvane_interface_model_node_set_height(n, -h);
            corvane_interface_model_node_set_top(n, corvane_interface_model_node_get_top(n) + h);
        }
    });
    redraw(self);
    if (edited) changed(self);
}

// With the primary button down this drags nodes or stretches the rubber band; otherwise it keeps
// the hover marks and the cursor up to date.
void corvane::model::canvas_motion(CorvaneInterfaceModelCanvas* self, double x, double y, GdkModifierType state) {
    auto* d = priv(self);
    // Stored before the early return, so the position stays current even while a creation is
    // armed.
    d->pointer_x = x;
    d->pointer_y = y;
    if (d->pending) return;
    if (state & GDK_BUTTON1_MASK) {
        d->delta_x = x - d->press_x;
        d->delta_y = y - d->press_y;
        if (Node* pressed = d->pressed.get()) {
            // Dragging a node outside the selection selects it alone first. Dragging one inside
            // takes the whole selection along.
            if (!has(pressed, kFocused)) {
                add_mode(pressed, kFocused);
                set_all_none(d, pressed);
            }
            // Asked at the previous position, where the held edge or corner still is, not at the
            // new one the node has yet to reach.
            const auto direction = corvane_interface_model_node_get_size_direction(pressed, d->press_x, d->press_y);
            const double dx = d->delta_x, dy = d->delta_y;
            if (direction != CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN) {
                each(d, [&](Node* n) {
                    if (!has(n, kFocused)) return;
                    // Lines have their own way to follow a resize of the selection: they are given
                    // the pointer and the step through move, not a direction.
                    if (is_line(n)) corvane_interface_model_node_move(n, x, y, dx, dy, FALSE);
                    else corvane_interface_model_node_resize(n, direction, dx, dy);
                });
            } else {
                set_cursor(self, "move");
                each(d, [&](Node* n) {
                    if (has(n, kFocused)) corvane_interface_model_node_move(n, x, y, dx, dy, TRUE);
                });
            }
            // The next step is measured from here. Pressed at 100 and moved to 110, then 115, the
            // steps are 10 and 5, 15 in all; without this they would be 10 and 15 and the node
            // would run ahead of the pointer.
            d->press_x = x;
            d->press_y = y;
        } else {
            // The press point stays fixed here, and sorting the corners lets the band be pulled in
            // any direction.
            const double x1 = std::min(d->press_x, x), x2 = std::max(d->press_x, x);
            const double y1 = std::min(d->press_y, y), y2 = std::max(d->press_y, y);
            each(d, [&](Node* n) {
                // Judged afresh at each motion, so a node joins when the band reaches it and drops
                // out when the band shrinks away.
                if (corvane_interface_model_node_is_landed_bounds(n, x1, y1, x2, y2)) add_mode(n, kFocused);
                else if (has(n, kFocused)) set_mode(n, kNone);
            });
        }
        redraw(self);
        return;
    }
    // Local flag for repainting, which hides the function of the same name: hovering is no change
    // to the model and sends no signal.
    bool changed = false;
    each(d, [&](Node* n) {
        if (corvane_interface_model_node_is_contain_pointer(n, x, y)) {
            add_mode(n, kHovered);
            if (has(n, kFocused)) corvane_interface_model_canvas_update_border_cursor(self, n, x, y);
            // Set for each motion over a node, not just on entering it, because nodes are drawn
            // with the pointer's position.
            changed = true;
        } else if (has(n, kHovered)) {
            // Takes away the hover bit alone, so a focused node stays focused when the pointer
            // leaves it.
            set_mode(n, mode_of(n) & ~kHovered);
            set_cursor(self, "default");
            changed = true;
        }
    });
    if (changed) redraw(self);
}

// Returns true on every path, so GTK treats each key press that gets here as handled and passes
// none on.
bool corvane::model::canvas_key_pressed(CorvaneInterfaceModelCanvas* self, guint keyval, GdkModifierType state) {
    auto* d = priv(self);
    // Anything typed with Shift is swallowed, including combinations with Control. The upper case
    // keys below are therefore for Caps Lock.
    if (state & GDK_SHIFT_MASK) return true;
    if (state & GDK_CONTROL_MASK) {
        switch (keyval) {
        case GDK_KEY_a:
        case GDK_KEY_A:
            corvane_interface_model_canvas_select_nodes_all(self);
            break;
        case GDK_KEY_c:
        case GDK_KEY_C:
            corvane_interface_model_canvas_do_node_copy(self);
            break;
        case GDK_KEY_x:
        case GDK_KEY_X:
            corvane_interface_model_canvas_do_node_cut(self);
            break;
        case GDK_KEY_v:
        case GDK_KEY_V:
            corvane_interface_model_canvas_do_node_paste(self);
            break;
        default:
            break;
        }
        return true;
    }
    // Moves the focused nodes by one step of the grid, 9 pixels, and reports a change only if
    // there was a node to move.
    auto nudge = [&](double dx, double dy) {
        bool moved = false;
        each(d, [&](Node* n) {
            if (!has(n, kFocused)) return;
            // The axis that does not move is left unset rather than written back unchanged.
            if (dx != 0) corvane_interface_model_node_set_left(n, corvane_interface_model_node_get_left(n) + dx);
            if (dy != 0) corvane_interface_model_node_set_top(n, corvane_interface_model_node_get_top(n) + dy);
            moved = true;
        });
        redraw(self);
        if (moved) changed(self);
    };
    switch (keyval) {
    case GDK_KEY_Escape: {
        // An armed creation is dropped; else a node in editing mode leaves it and stays selected.
        if (d->pending) {
            d->pending = false;
            set_cursor(self, "default");
            break;
        }
        bool left = false;
        each(d, [&](Node* n) {
            if (!has(n, kEditable)) return;
            // Hover and focus survive, so the node can be nudged or deleted right after editing.
            set_mode(n, mode_of(n) & ~kEditable);
            left = true;
        });
        if (left) redraw(self);
        break;
    }
    case GDK_KEY_Left: nudge(-9, 0); break;
    case GDK_KEY_Right: nudge(9, 0); break;
    case GDK_KEY_Up: nudge(0, -9); break;
    case GDK_KEY_Down: nudge(0, 9); break;
    case GDK_KEY_Delete:
        // Nothing is removed here: the handler of the signal decides what happens to the
        // selection.
        g_signal_emit(self, signals[SIGNAL_NODE_DELETE_REQUEST], 0, int(CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN));
        break;
    default:
        break;
    }
    return true;
}

void corvane::model::canvas_enter(CorvaneInterfaceModelCanvas* self) {
    // Key presses reach the widget that has focus, so shortcuts work as soon as the pointer is
    // over the canvas, without a click.
    gtk_widget_grab_focus(GTK_WIDGET(self));
    if (priv(self)->pending) set_creation_cursor(self);
}

void corvane::model::canvas_leave(CorvaneInterfaceModelCanvas* self) {
    // The creation stays armed; coming back brings its cursor again.
    if (priv(self)->pending) set_cursor(self, "default");
}

// A frame paints only what the scrolled window shows: a drawing area's frame is an image of its
// whole size (hundreds of megabytes for a large diagram), while the part on screen is small. The
// canvas redraws when it scrolls.
static void snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = CORVANE_INTERFACE_MODEL_CANVAS(widget);
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) return;
    graphene_rect_t whole = GRAPHENE_RECT_INIT(0, 0, float(width), float(height)), shown;
    // Outside a scrolled window, or when the two areas do not meet, the whole canvas is painted.
    // Otherwise the visible box, which can be larger than the canvas, is cut to it.
    if (!visible_area(self, shown) || !graphene_rect_intersection(&whole, &shown, &shown)) shown = whole;
    // Widened to whole pixels, so that a fractional scroll position does not cut off the outermost
    // ones.
    graphene_rect_round_extents(&shown, &shown);
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &shown);
    // The context covers only the visible part but keeps the canvas's coordinates, so draw needs
    // no offset and can skip what lies outside the clip.
    draw(GTK_DRAWING_AREA(widget), cr, width, height, nullptr);
    cairo_destroy(cr);
}

// A frame paints only the visible part, so scrolling must repaint.
static void map(GtkWidget* widget) {
    // The parent must map first for the widget to be mapped at all.
    GTK_WIDGET_CLASS(corvane_interface_model_canvas_parent_class)->map(widget);
    GtkWidget* scrolled = gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
    if (!scrolled) return;
    for (GtkAdjustment* adjustment : {gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled)),
                                      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled))}) {
        // Mapping can happen many times, for instance when a tab is hidden and shown. The mark on
        // the adjustment stops a second pair of handlers from being connected for the same canvas.
        if (g_object_get_data(G_OBJECT(adjustment), "corvane-canvas-redraw") == widget) continue;
        g_object_set_data(G_OBJECT(adjustment), "corvane-canvas-redraw", widget);
        // Tied to the widget's lifetime, as the adjustment may outlive it. Swapped, so the widget
        // arrives as the argument that queue_draw expects.
        g_signal_connect_object(adjustment, "value-changed", G_CALLBACK(gtk_widget_queue_draw), widget, G_CONNECT_SWAPPED);
        // Fires when the range or page size changes, as on a window resize, which also exposes new
        // parts of the canvas.
        g_signal_connect_object(adjustment, "changed", G_CALLBACK(gtk_widget_queue_draw), widget, G_CONNECT_SWAPPED);
    }
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_DESIGNER_MODE) g_value_set_boolean(value, priv(CORVANE_INTERFACE_MODEL_CANVAS(object))->designer_mode);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_DESIGNER_MODE) priv(CORVANE_INTERFACE_MODEL_CANVAS(object))->designer_mode = g_value_get_boolean(value);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void finalize(GObject* object) {
    auto* d = priv(CORVANE_INTERFACE_MODEL_CANVAS(object));
    // A plain pointer that no destructor releases, so it is freed before the private data goes.
    // The click gesture needs nothing, as the widget owns it.
    if (d->paper) gtk_paper_size_free(d->paper);
    corvane::priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_model_canvas_parent_class)->finalize(object);
}

static void corvane_interface_model_canvas_class_init(CorvaneInterfaceModelCanvasClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    GTK_WIDGET_CLASS(klass)->map = map;
    GTK_WIDGET_CLASS(klass)->snapshot = snapshot;
    // Can be given at construction only; there is no setter to go with the getter.
    props[PROP_DESIGNER_MODE] =
        g_param_spec_boolean("designer-mode", nullptr, nullptr, FALSE,
                             GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
    signals[SIGNAL_NODE_DELETE_REQUEST] =
        g_signal_new("node-delete-request", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                     G_TYPE_NONE, 1, CORVANE_INTERFACE_MODEL_TYPE_NODE_KIND);
    // The arguments are the kind, the click gesture, the press count and the x and y of the press.
    // The emit in canvas_press passes them as varargs, so their order and types must match this
    // list exactly.
    signals[SIGNAL_NODE_CREATE_REQUEST] =
        g_signal_new("node-create-request", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                     G_TYPE_NONE, 5, CORVANE_INTERFACE_MODEL_TYPE_NODE_KIND, GTK_TYPE_GESTURE_CLICK, G_TYPE_INT,
                     G_TYPE_DOUBLE, G_TYPE_DOUBLE);
    signals[SIGNAL_NODES_CHANGED] = g_signal_new("nodes-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                 nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_model_canvas_init(CorvaneInterfaceModelCanvas* self) {
    // Comes before any use of the private data: GObject hands out zeroed memory and runs no C++
    // initialisers. Construct properties are set after this function, so the default of
    // designer_mode does not overwrite them.
    auto* d = corvane::priv_construct(priv(self));
    auto* widget = GTK_WIDGET(self);
    d->paper = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    // The canvas never asks for less than one page.
    gtk_widget_set_size_request(widget, int(gtk_paper_size_get_width(d->paper, GTK_UNIT_POINTS)),
                                int(gtk_paper_size_get_height(d->paper, GTK_UNIT_POINTS)));
    gtk_widget_set_focusable(widget, TRUE);
    gtk_widget_set_focus_on_click(widget, TRUE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(self), draw, nullptr, nullptr);

    GtkGesture* click = gtk_gesture_click_new();
    // Zero listens to all buttons; the default would be the primary one alone, and secondary
    // presses would not arrive.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    g_signal_connect(click, "pressed", G_CALLBACK(on_pressed), self);
    g_signal_connect(click, "released", G_CALLBACK(on_released), self);
    // The widget takes over the gesture here, so the pointer stored next carries no reference.
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(click));
    d->click = click;

    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key_pressed), self);
    g_signal_connect(keys, "key-released", G_CALLBACK(on_key_released), self);
    gtk_widget_add_controller(widget, keys);

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "enter", G_CALLBACK(on_enter), self);
    g_signal_connect(motion, "motion", G_CALLBACK(on_motion), self);
    g_signal_connect(motion, "leave", G_CALLBACK(on_leave), self);
    gtk_widget_add_controller(widget, motion);

    // The sheet follows the light and dark style.
    if (adw_is_initialized())
        g_signal_connect_object(adw_style_manager_get_default(), "notify::dark", G_CALLBACK(gtk_widget_queue_draw), widget,
                                G_CONNECT_SWAPPED);

    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(scroll, "scroll", G_CALLBACK(on_scroll), self);
    gtk_widget_add_controller(widget, scroll);
}

// The list is handed over after construction rather than as a property, so a canvas must be made
// through this function before it is drawn or receives input. Both share the one list.
CorvaneInterfaceModelCanvas* corvane_interface_model_canvas_new(GeeArrayList* nodes, gboolean designer_mode) {
    g_return_val_if_fail(GEE_IS_ARRAY_LIST(nodes), nullptr);
    auto* self = CORVANE_INTERFACE_MODEL_CANVAS(
        g_object_new(CORVANE_INTERFACE_MODEL_TYPE_CANVAS, "designer-mode", designer_mode, nullptr));
    priv(self)->nodes = corvane::retain(nodes);
    return self;
}

// Guards for the public functions: a wrong or null canvas logs a critical message and returns
// before the private data is touched.
#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_CANVAS(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_CANVAS(self), v)

gboolean corvane_interface_model_canvas_get_designer_mode(CorvaneInterfaceModelCanvas* self) {
    CHECK_VAL(self, FALSE);
    return priv(self)->designer_mode;
}

// Draws the diagram without paper or grid on any cairo context, the screen's or another. Nodes
// outside the context's clip are skipped, and x and y go to the nodes as the pointer's position.
void corvane_interface_model_canvas_draw_all(CorvaneInterfaceModelCanvas* self, cairo_t* ctx, gdouble x, gdouble y) {
    CHECK(self);
    g_return_if_fail(ctx != NULL);
    auto* d = priv(self);
    double x1, y1, x2, y2;
    cairo_clip_extents(ctx, &x1, &y1, &x2, &y2);
    // Relationships run between entities, below them.
    model::draw_relationships(ctx, d->nodes.get(), d->view_relations, sheet().links);
    each(d, [&](Node* n) {
        if (!has(n, kEditable) && may_show(n, x1, y1, x2, y2)) corvane_interface_model_node_draw(n, ctx, x, y);
    });
    // Nodes being edited come last, so they lie above all others whatever their place in the list,
    // and are drawn without the visibility test.
    each(d, [&](Node* n) { if (has(n, kEditable)) corvane_interface_model_node_draw(n, ctx, x, y); });
}

// The smallest rectangle around all nodes; each result may be null if not wanted. A single node at
// 100, 50 sized 200 by 80 on a 595 by 841 canvas gives exactly those four numbers.
void corvane_interface_model_canvas_document_rectangle(CorvaneInterfaceModelCanvas* self, gdouble* x, gdouble* y,
                                                       gdouble* width, gdouble* height) {
    CHECK(self);
    // The minimum starts at the far corner and the maximum at zero, so the first node pulls both
    // in. With no nodes, x and y remain the canvas's size and the rectangle is empty.
    double min_x = gtk_widget_get_allocated_width(GTK_WIDGET(self));
    double min_y = gtk_widget_get_allocated_height(GTK_WIDGET(self));
    double max_x = 0, max_y = 0;
    auto take = [&](double px, double py, double rx, double by) {
        min_x = std::min(min_x, px);
        min_y = std::min(min_y, py);
        max_x = std::max(max_x, rx);
        max_y = std::max(max_y, by);
    };
    each(priv(self), [&](Node* n) {
        const double l = corvane_interface_model_node_get_left(n), t = corvane_interface_model_node_get_top(n);
        if (is_line(n)) {
            // A line counts by its start and its points; its width and height are left out.
            take(l, t, l, t);
            for (const auto& p : model::line_points(CORVANE_INTERFACE_MODEL_LINE(n))) take(p.x, p.y, p.x, p.y);
        } else {
            take(l, t, l + corvane_interface_model_node_get_width(n), t + corvane_interface_model_node_get_height(n));
        }
    });
    if (x) *x = min_x;
    if (y) *y = min_y;
    // Without nodes the difference is negative, hence the floor at zero.
    if (width) *width = std::max(max_x - min_x, 0.0);
    if (height) *height = std::max(max_y - min_y, 0.0);
}

// Returns the node with the highest z-index under the point, or null. The caller owns the
// reference. Among equal z-indexes the one earlier in the list wins.
CorvaneInterfaceModelNode* corvane_interface_model_canvas_get_node_at_pointer(CorvaneInterfaceModelCanvas* self,
                                                                              gdouble x, gdouble y) {
    CHECK_VAL(self, nullptr);
    Node* found = nullptr;
    each(priv(self), [&](Node* n) {
        // Cheap comparison first: a node that could not win is not tested against the pointer.
        if (found && corvane_interface_model_node_get_zindex(n) <= corvane_interface_model_node_get_zindex(found)) return;
        if (corvane_interface_model_node_is_contain_pointer(n, x, y)) found = n;
    });
    return found ? CORVANE_INTERFACE_MODEL_NODE(g_object_ref(found)) : nullptr;
}

// Returns the first node of that name in list order with a reference for the caller, or null. The
// comparison copes with a node that has no name.
CorvaneInterfaceModelNode* corvane_interface_model_canvas_get_node_by_name(CorvaneInterfaceModelCanvas* self,
                                                                           const gchar* name) {
    CHECK_VAL(self, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    GeeArrayList* nodes = priv(self)->nodes.get();
    for (int i = 0; i < model::node_count(nodes); i++) {
        Node* n = model::node_at(nodes, i);
        if (g_strcmp0(corvane_interface_model_node_get_name(n), name) == 0) return CORVANE_INTERFACE_MODEL_NODE(g_object_ref(n));
    }
    return nullptr;
}

// Hands the caller a new list that holds its own references, so it stays valid when nodes leave
// the canvas. What result pointed to before is overwritten, not released.
void corvane_interface_model_canvas_get_node_focused(CorvaneInterfaceModelCanvas* self, GeeArrayList** result) {
    CHECK(self);
    g_return_if_fail(result != NULL);
    GeeArrayList* list = gee_array_list_new(CORVANE_INTERFACE_MODEL_TYPE_NODE, g_object_ref, g_object_unref, nullptr,
                                            nullptr, nullptr);
    each(priv(self), [&](Node* n) { if (has(n, kFocused)) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), n); });
    *result = list;
}

gint corvane_interface_model_canvas_get_selected_nodes(CorvaneInterfaceModelCanvas* self) {
    CHECK_VAL(self, 0);
    int count = 0;
    each(priv(self), [&](Node* n) { count += has(n, kFocused) ? 1 : 0; });
    return count;
}

gboolean corvane_interface_model_canvas_is_node_editable(CorvaneInterfaceModelCanvas* self) {
    CHECK_VAL(self, FALSE);
    return TRUE;
}

// Nothing is created yet: the next primary press on the canvas asks for the node. Calling again
// before that press replaces the kind.
void corvane_interface_model_canvas_create_pending(CorvaneInterfaceModelCanvas* self, CorvaneInterfaceModelNodeKind kind) {
    CHECK(self);
    auto* d = priv(self);
    d->pending_kind = kind;
    d->pending = true;
    set_creation_cursor(self);
}

void corvane_interface_model_canvas_select_nodes_all(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    each(priv(self), [](Node* n) { add_mode(n, kFocused); });
    redraw(self);
}

void corvane_interface_model_canvas_select_nodes_inverse(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    // Flips the focus bit alone: a hovered and focused node stays hovered, and an unfocused one
    // gains focus.
    each(priv(self), [](Node* n) { set_mode(n, mode_of(n) ^ kFocused); });
    redraw(self);
}

// Takes its type from the node under the last press, not from the selection, and adds to what is
// already selected. Over bare canvas it does nothing.
void corvane_interface_model_canvas_select_nodes_with_same_type(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    auto* d = priv(self);
    auto under = corvane::adopt(corvane_interface_model_canvas_get_node_at_pointer(self, d->press_x, d->press_y));
    if (!under) return;
    const auto kind = corvane_interface_model_node_get_kind(under.get());
    each(d, [&](Node* n) { if (corvane_interface_model_node_get_kind(n) == kind) add_mode(n, kFocused); });
    redraw(self);
}

void corvane_interface_model_canvas_make_entity_size_fit(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    bool any = false;
    each(priv(self), [&](Node* n) {
        if (!has(n, kFocused) || !CORVANE_INTERFACE_MODEL_IS_ENTITY(n)) return;
        // Sizes are compared before and after, so fitting an entity that already fits does not
        // report a change.
        const double w = corvane_interface_model_node_get_width(n), h = corvane_interface_model_node_get_height(n);
        corvane_interface_model_entity_size_to_fit(CORVANE_INTERFACE_MODEL_ENTITY(n));
        any = any || w != corvane_interface_model_node_get_width(n) || h != corvane_interface_model_node_get_height(n);
    });
    redraw(self);
    if (any) changed(self);
}

// Inserts a point at the last press position into every focused line.
void corvane_interface_model_canvas_add_point(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    auto* d = priv(self);
    bool any = false;
    each(d, [&](Node* n) {
        if (!has(n, kFocused) || !is_line(n)) return;
        auto* line = CORVANE_INTERFACE_MODEL_LINE(n);
        // The insertion returns no result, so a changed number of points is the sign that it took
        // place.
        const size_t before = model::line_points(line).size();
        corvane_interface_model_line_insert_point(line, d->press_x, d->press_y);
        any = any || model::line_points(line).size() != before;
    });
    redraw(self);
    if (any) changed(self);
}

// Lines up the focused nodes with the one under the last press, which need not be focused itself.
// Horizontal and vertical share the arithmetic by picking left and width or top and height as
// functions.
static void align(CorvaneInterfaceModelCanvas* self, GtkAlign how, bool horizontal) {
    auto* d = priv(self);
    auto reference = corvane::adopt(corvane_interface_model_canvas_get_node_at_pointer(self, d->press_x, d->press_y));
    if (!reference) return;
    auto start = horizontal ? corvane_interface_model_node_get_left : corvane_interface_model_node_get_top;
    auto extent = horizontal ? corvane_interface_model_node_get_width : corvane_interface_model_node_get_height;
    auto set_start = horizontal ? corvane_interface_model_node_set_left : corvane_interface_model_node_set_top;
    // Read once before the loop, so all nodes are measured against the same place even as they are
    // moved.
    const double ref_start = start(reference.get()), ref_extent = extent(reference.get());
    // Other GtkAlign values, such as fill, have no meaning here and leave the nodes alone.
    if (how != GTK_ALIGN_START && how != GTK_ALIGN_END && how != GTK_ALIGN_CENTER) return;
    bool moved = false;
    each(d, [&](Node* n) {
        if (!has(n, kFocused)) return;
        const double before = start(n);
        switch (how) {
        case GTK_ALIGN_START: set_start(n, ref_start); break;
        // Against a reference at 100 that is 200 wide, a node 50 wide goes to 250 here, to 175
        // when centred and to 100 at the start. The reference, if focused, lands on its own
        // position.
        case GTK_ALIGN_END: set_start(n, ref_start + ref_extent - extent(n)); break;
        default: set_start(n, ref_start + ref_extent / 2 - extent(n) / 2); break;
        }
        moved = moved || start(n) != before;
    });
    redraw(self);
    if (moved) changed(self);
}

void corvane_interface_model_canvas_node_align_horizontal(CorvaneInterfaceModelCanvas* self, GtkAlign how) {
    CHECK(self);
    align(self, how, true);
}

void corvane_interface_model_canvas_node_align_vertical(CorvaneInterfaceModelCanvas* self, GtkAlign how) {
    CHECK(self);
    align(self, how, false);
}

void corvane_interface_model_canvas_update_node_zindex_focused(CorvaneInterfaceModelCanvas* self,
                                                               CorvaneInterfaceModelNodeZOrder order) {
    CHECK(self);
    auto* d = priv(self);
    bool any = false;
    each(d, [&](Node* n) {
        if (!has(n, kFocused)) return;
        const int z = corvane_interface_model_node_get_zindex(n);
        switch (order) {
        // Top, ground and bottom set the fixed values 99, 50 and 0, while up and down move one
        // step from the present value.
        case CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP: corvane_interface_model_node_set_zindex(n, 99); break;
        case CORVANE_INTERFACE_MODEL_NODE_ZORDER_UP: corvane_interface_model_node_set_zindex(n, z + 1); break;
        case CORVANE_INTERFACE_MODEL_NODE_ZORDER_GROUND: corvane_interface_model_node_set_zindex(n, 50); break;
        case CORVANE_INTERFACE_MODEL_NODE_ZORDER_DOWN: corvane_interface_model_node_set_zindex(n, z - 1); break;
        case CORVANE_INTERFACE_MODEL_NODE_ZORDER_BOTTOM: corvane_interface_model_node_set_zindex(n, 0); break;
        default: break;
        }
        // Reads the value back, so a node already at the wanted level does not count as changed.
        any = any || corvane_interface_model_node_get_zindex(n) != z;
    });
    // Painting follows list order, so new z-indexes show only after sorting. It waits until the
    // loop is over, since reordering the list during the walk could skip or repeat nodes.
    gee_list_sort(GEE_LIST(d->nodes.get()), compare_zindex, nullptr, nullptr);
    redraw(self);
    if (any) changed(self);
}

// Shows what a drag from this point would do to the node. Opposite edges share a two-way arrow,
// and a direction without a case falls back to the default cursor.
void corvane_interface_model_canvas_update_border_cursor(CorvaneInterfaceModelCanvas* self,
                                                         CorvaneInterfaceModelNode* node, gdouble x, gdouble y) {
    CHECK(self);
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(node));
    const char* name = "default";
    switch (corvane_interface_model_node_get_size_direction(node, x, y)) {
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_LEFT: name = "nw-resize"; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP:
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM: name = "ns-resize"; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_RIGHT: name = "ne-resize"; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_RIGHT:
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_LEFT: name = "ew-resize"; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_RIGHT: name = "se-resize"; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_LEFT: name = "sw-resize"; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_MOVE: name = "grab"; break;
    default: break;
    }
    set_cursor(self, name);
}

void corvane_interface_model_canvas_do_node_copy(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    corvane_interface_model_model_clipboard_copy_nodes(self);
}

void corvane_interface_model_canvas_do_node_cut(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    // The copy must come first: it needs the focused nodes still in the list.
    corvane_interface_model_model_clipboard_copy_nodes(self);
    GeeArrayList* nodes = priv(self)->nodes.get();
    // Walks backwards, because removing an item shifts those after it: the indexes still to be
    // visited stay valid.
    for (int i = model::node_count(nodes) - 1; i >= 0; i--) {
        if (!has(model::node_at(nodes, i), kFocused)) continue;
        // The removed node comes back with the list's reference, which is dropped at the end of
        // each pass.
        Ref<Node> removed = corvane::adopt(static_cast<Node*>(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(nodes), i)));
    }
    redraw(self);
    changed(self);
}

void corvane_interface_model_canvas_do_node_paste(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    corvane_interface_model_model_clipboard_paste(self);
}

// Adds copies of the given nodes, keeping their arrangement, with the group's top left corner at
// the pointer. The originals are not altered, so the same list can be pasted repeatedly.
void corvane_interface_model_canvas_paste_nodes(CorvaneInterfaceModelCanvas* self, GeeArrayList* nodes) {
    CHECK(self);
    g_return_if_fail(GEE_IS_ARRAY_LIST(nodes));
    auto* d = priv(self);
    // The source list may be this canvas's own list: walk a snapshot of it.
    std::vector<Ref<Node>> sources;
    for (int i = 0; i < model::node_count(nodes); i++) sources.push_back(corvane::retain(model::node_at(nodes, i)));
    std::vector<Ref<Node>> pasted;
    double min_left = G_MAXDOUBLE, min_top = G_MAXDOUBLE;
    for (const auto& source : sources) {
        // A node is copied by saving it to JSON and loading that into a new node of the same kind,
        // so a copy carries what save writes and load reads.
        auto builder = corvane::adopt(json_builder_new());
        corvane_interface_model_node_save(source.get(), builder.get());
        JsonNode* root = json_builder_get_root(builder.get());
        if (!root) continue;
        auto copy = corvane::adopt(corvane_interface_model_node_factory_model(corvane_interface_model_node_get_kind(source.get())));
        // Runs before the load, so that the saved values have the last word.
        corvane_interface_model_node_initialize(copy.get(), self, -1, -1);
        if (JSON_NODE_HOLDS_OBJECT(root)) corvane_interface_model_node_load(copy.get(), json_node_get_object(root));
        // The builder gave away its root, so it is released here once the copy has read it.
        json_node_unref(root);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(d->nodes.get()), copy.get());
        // After the loop these hold the group's top left corner, the point that the offsets below
        // are measured from.
        min_left = std::min(min_left, corvane_interface_model_node_get_left(copy.get()));
        min_top = std::min(min_top, corvane_interface_model_node_get_top(copy.get()));
        pasted.push_back(std::move(copy));
    }
    // A coordinate of zero is taken as no pointer position yet and keeps the group where it was.
    // Copies from 100 and 160 land at 400 and 460 with the pointer at 400, or at 100 and 160 again
    // with it at zero.
    const double base_x = d->pointer_x == 0 ? min_left : d->pointer_x;
    const double base_y = d->pointer_y == 0 ? min_top : d->pointer_y;
    for (const auto& node : pasted) {
        corvane_interface_model_node_set_left(node.get(), base_x + (corvane_interface_model_node_get_left(node.get()) - min_left));
        corvane_interface_model_node_set_top(node.get(), base_y + (corvane_interface_model_node_get_top(node.get()) - min_top));
        set_mode(node.get(), kFocused);
    }
    redraw(self);
    changed(self);
}

namespace {
// "<prefix>-" and the millisecond of the wall clock, three digits.
std::string pasted_name(const char* prefix) {
    // Microseconds become milliseconds, of which the last three digits stay: 1234567890 gives
    // 1234567 and then 567, so a note is called "note-567". CString frees the formatted text once
    // it is copied.
    CString name(g_strdup_printf("%s-%03lli", prefix, (long long)((g_get_real_time() / 1000) % 1000)));
    return name.get();
}

// The only focused node, or NULL when none or several are focused.
Node* single_focused(CorvaneInterfaceModelCanvasPrivate* d) {
    Node* only = nullptr;
    int count = 0;
    each(d, [&](Node* n) {
        if (has(n, kFocused)) {
            only = n;
            count++;
        }
    });
    return count == 1 ? only : nullptr;
}
}  // namespace

// If exactly one node is focused and it is a note, its text is replaced. Otherwise a new note
// appears at the pointer, and whatever else is focused stays untouched.
void corvane_interface_model_canvas_paste_text(CorvaneInterfaceModelCanvas* self, const gchar* text) {
    CHECK(self);
    g_return_if_fail(text != NULL);
    auto* d = priv(self);
    Node* focused = single_focused(d);
    if (focused && CORVANE_INTERFACE_MODEL_IS_NOTE(focused)) {
        corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_NOTE(focused), text);
    } else {
        auto note = corvane::adopt(corvane_interface_model_note_new());
        auto* node = CORVANE_INTERFACE_MODEL_NODE(note.get());
        corvane_interface_model_node_set_name(node, pasted_name("note").c_str());
        corvane_interface_model_node_initialize(node, self, d->pointer_x, d->pointer_y);
        corvane_interface_model_note_set_text(note.get(), text);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(d->nodes.get()), node);
    }
    redraw(self);
    changed(self);
}

// Works like pasting text: a single focused image takes the new picture, anything else leads to a
// new image node at the pointer.
void corvane_interface_model_canvas_paste_image(CorvaneInterfaceModelCanvas* self, GdkPixbuf* pixbuf) {
    CHECK(self);
    g_return_if_fail(GDK_IS_PIXBUF(pixbuf));
    auto* d = priv(self);
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    // A separate pixbuf object over the same pixels; it keeps the original alive and avoids
    // copying the picture.
    auto picture = corvane::adopt(gdk_pixbuf_new_subpixbuf(pixbuf, 0, 0, w, h));
    Node* focused = single_focused(d);
    if (focused && CORVANE_INTERFACE_MODEL_IS_IMAGE(focused)) {
        corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(focused), picture.get());
    } else {
        auto image = corvane::adopt(corvane_interface_model_image_new());
        auto* node = CORVANE_INTERFACE_MODEL_NODE(image.get());
        corvane_interface_model_node_set_name(node, pasted_name("image").c_str());
        corvane_interface_model_node_initialize(node, self, d->pointer_x, d->pointer_y);
        corvane_interface_model_image_set_pixbuf(image.get(), picture.get());
        // A new node takes the picture's size, one canvas unit to a pixel. This follows initialize
        // and set_pixbuf, so that the size given here is the one that stays. A focused image is
        // not resized here.
        corvane_interface_model_node_set_width(node, w);
        corvane_interface_model_node_set_height(node, h);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(d->nodes.get()), node);
    }
    redraw(self);
    changed(self);
}

// Lets code outside this class report an edit it made to the nodes directly. It does not redraw.
void corvane::model::canvas_changed(CorvaneInterfaceModelCanvas* self) {
    CHECK(self);
    changed(self);
}

void corvane::model::canvas_set_view_relations(CorvaneInterfaceModelCanvas* self, bool shown) {
    CHECK(self);
    // Setting the same value again costs no repaint. A real change only redraws and sends no
    // "nodes-changed", as it alters how the model is shown, not the model.
    if (priv(self)->view_relations == shown) return;
    priv(self)->view_relations = shown;
    redraw(self);
}

bool corvane::model::canvas_view_relations(CorvaneInterfaceModelCanvas* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_CANVAS(self), false);
    return priv(self)->view_relations;
}
