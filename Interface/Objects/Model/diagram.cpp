#include "Interface/Objects/Model/diagram.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/main_loop.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Common/task.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Compat/frame_buffers.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Helpers/style_helper.hpp"
#include "Interface/Objects/Model/Exports/export.hpp"
#include "Interface/Objects/Model/first_layout.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"
#include "Interface/Objects/Model/model_clipboard.hpp"
#include "Interface/Objects/Model/serialization.hpp"

using corvane::CString;
using corvane::Error;
using corvane::Ref;
using Node = CorvaneInterfaceModelNode;
namespace model = corvane::model;

enum { PROP_0, PROP_DATASET, PROP_CANVAS, PROP_NODES, PROP_ARCHIVE, PROP_FILENAME, PROP_LOADING, PROP_IMPORTING, N_PROPS };
static GParamSpec* props[N_PROPS];

enum { SIGNAL_CHANGED, SIGNAL_NODE_CHANGED, SIGNAL_FILE_CHANGED, N_SIGNALS };
static guint signals[N_SIGNALS];

struct _CorvaneInterfaceModelDiagram {
    GtkBox parent_instance;
};

// One import of tables and views into a diagram (below).
struct DiagramImport;

struct CorvaneInterfaceModelDiagramPrivate {
    Ref<GeeArrayList> nodes;
    Ref<CorvaneBrennicMetaModelMetaDatabase> dataset;
    Ref<CorvaneInterfaceModelCanvas> canvas;
    Ref<CorvaneInterfaceArchivesModelArchive> archive;
    std::string filename;
    Ref<GCancellable> loading;  // the load under way, none when there is none
    std::string loading_path;   // the file it reads
    GtkWidget* scrolled = nullptr;     // the canvas's scrolled window (a child of the overlay)
    GtkWidget* loading_box = nullptr;  // what the page shows over it while a file loads
    // Imports under way, in the order they began (see import_from_model), and what the page shows
    // of them at its foot meanwhile (it takes no clicks: the canvas stays in use).
    std::list<std::shared_ptr<DiagramImport>> imports;
    GtkWidget* import_box = nullptr;
    GtkLabel* import_label = nullptr;
    // PNG exports being painted and written (off the main thread), and what the page shows of
    // them at its top meanwhile.
    int exports = 0;
    GtkWidget* export_box = nullptr;
    GtkLabel* export_label = nullptr;
    Ref<GMenuModel> node_menu;
    Ref<GMenuModel> canvas_menu;
    GtkPopoverMenu* popover = nullptr;  // a child of the box
    Ref<Node> reported;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceModelDiagram, corvane_interface_model_diagram, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelDiagram, corvane_interface_model_diagram)

#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(self), v)

namespace {

using Diagram = CorvaneInterfaceModelDiagram;

void add(GeeArrayList* list, gpointer item) { gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), item); }
void remove_item(GeeArrayList* list, gpointer item) {
    gee_abstract_collection_remove(GEE_ABSTRACT_COLLECTION(list), item);
}

void show_error(Diagram* self, const char* format, const char* message) {
    CString text(g_strdup_printf(format, corvane::str_or(message)));
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
}

int compare_zindex(gconstpointer a, gconstpointer b, gpointer) {
    const int za = corvane_interface_model_node_get_zindex(CORVANE_INTERFACE_MODEL_NODE(const_cast<gpointer>(a)));
    const int zb = corvane_interface_model_node_get_zindex(CORVANE_INTERFACE_MODEL_NODE(const_cast<gpointer>(b)));
    return za < zb ? -1 : za > zb ? 1 : 0;
}

// The dataset's schema "default" (a new reference).
Ref<CorvaneBrennicMetaModelMetaSchema> default_schema(Diagram* self) {
    return corvane::adopt(corvane_brennic_meta_model_meta_database_append(priv(self)->dataset.get(), "default"));
}

void redraw(Diagram* self) { gtk_widget_queue_draw(GTK_WIDGET(priv(self)->canvas.get())); }

// Stops every import under way (below); nothing of them lands.
void stop_imports(Diagram* self);

void size_request(Diagram* self, int* w, int* h) {
    gtk_widget_get_size_request(GTK_WIDGET(priv(self)->canvas.get()), w, h);
}

// Where the next imported entity goes: right of every node, in a new row when the row is full.
void next_free_slot(Diagram* self, double* x, double* y) {
    GeeArrayList* nodes = priv(self)->nodes.get();
    double nx = 50, ny = 50;
    for (int i = 0; i < model::node_count(nodes); i++) {
        Node* n = model::node_at(nodes, i);
        nx = std::max(nx, corvane_interface_model_node_get_left(n) + corvane_interface_model_node_get_width(n) + 50);
        ny = std::max(ny, corvane_interface_model_node_get_top(n));
    }
    int w = 0, h = 0;
    size_request(self, &w, &h);
    if (nx + 200 > w) {
        nx = 50;
        ny += 280;
    }
    *x = nx;
    *y = ny;
}

void on_create_request(CorvaneInterfaceModelCanvas* canvas, CorvaneInterfaceModelNodeKind kind, GtkGestureClick*, int,
                       double x, double y, Diagram* self) {
    auto* d = priv(self);
    GeeArrayList* nodes = d->nodes.get();
    int count = 0;
    for (int i = 0; i < model::node_count(nodes); i++) {
        Node* n = model::node_at(nodes, i);
        if (corvane_interface_model_node_get_kind(n) == kind &&
            g_str_has_prefix(corvane::str_or(corvane_interface_model_node_get_name(n)), "New "))
            count++;
    }
    CString nick(corvane_interface_model_node_kind_to_string(kind));
    CString lower(g_utf8_strdown(nick.get(), -1));
    CString name(g_strdup_printf("New %s %d", lower.get(), count + 1));
    auto node = corvane::adopt(corvane_interface_model_node_factory_model(kind));
    corvane_interface_model_node_set_mode(node.get(), CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    corvane_interface_model_node_set_name(node.get(), name.get());
    corvane_interface_model_node_initialize(node.get(), canvas, x, y);
    if (kind == CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE)
        corvane::ui::load_image_file(G_OBJECT(node.get()), "filename", GTK_WIDGET(canvas));
    add(nodes, node.get());
    auto schema = default_schema(self);
    if (CORVANE_INTERFACE_MODEL_IS_TABLE(node.get())) {
        if (auto* meta = corvane_interface_model_table_get_meta(CORVANE_INTERFACE_MODEL_TABLE(node.get())))
            add(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()), meta);
    } else if (CORVANE_INTERFACE_MODEL_IS_VIEW(node.get())) {
        if (auto* meta = corvane_interface_model_view_get_meta(CORVANE_INTERFACE_MODEL_VIEW(node.get())))
            add(corvane_brennic_meta_model_meta_schema_get_views(schema.get()), meta);
    }
    for (int i = 0; i < model::node_count(nodes); i++) {
        Node* n = model::node_at(nodes, i);
        if (n != node.get()) corvane_interface_model_node_set_mode(n, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    }
    gee_list_sort(GEE_LIST(nodes), compare_zindex, nullptr, nullptr);
    corvane_interface_helpers_style_helper_update_cursor_with_standard(GTK_WIDGET(canvas), "default");
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

void on_delete_request(CorvaneInterfaceModelCanvas*, CorvaneInterfaceModelNodeKind kind, Diagram* self) {
    auto* d = priv(self);
    GeeArrayList* nodes = d->nodes.get();
    auto schema = default_schema(self);
    bool any = false;
    for (int i = model::node_count(nodes) - 1; i >= 0; i--) {
        Node* n = model::node_at(nodes, i);
        const bool doomed = kind == 0 ? (corvane_interface_model_node_get_mode(n) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED) != 0
                                      : corvane_interface_model_node_get_kind(n) == kind;
        if (!doomed) continue;
        if (CORVANE_INTERFACE_MODEL_IS_TABLE(n)) {
            if (auto* meta = corvane_interface_model_table_get_meta(CORVANE_INTERFACE_MODEL_TABLE(n)))
                remove_item(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()), meta);
        } else if (CORVANE_INTERFACE_MODEL_IS_VIEW(n)) {
            if (auto* meta = corvane_interface_model_view_get_meta(CORVANE_INTERFACE_MODEL_VIEW(n)))
                remove_item(corvane_brennic_meta_model_meta_schema_get_views(schema.get()), meta);
        }
        auto removed = corvane::adopt(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(nodes), i));
        any = true;
    }
    redraw(self);
    // Deleting changes the model as creating does: the page is marked as unsaved.
    if (any) g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

void on_pressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
    model::diagram_press(CORVANE_INTERFACE_MODEL_DIAGRAM(data),
                         gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)), x, y,
                         gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture)));
}

// Grows the canvas to hold every node with a 50-pixel margin; it never shrinks.
void grow_canvas(Diagram* self) {
    GeeArrayList* nodes = priv(self)->nodes.get();
    int w = 0, h = 0;
    size_request(self, &w, &h);
    double right = w, bottom = h;
    for (int i = 0; i < model::node_count(nodes); i++) {
        Node* n = model::node_at(nodes, i);
        right = std::max(right, corvane_interface_model_node_get_left(n) + corvane_interface_model_node_get_width(n) + 50);
        bottom = std::max(bottom, corvane_interface_model_node_get_top(n) + corvane_interface_model_node_get_height(n) + 50);
    }
    gtk_widget_set_size_request(GTK_WIDGET(priv(self)->canvas.get()), int(right), int(bottom));
}

// The end of a load (read, failed, or no longer wanted): the page is usable again. A load that ends
// here is not the diagram's any more when its worker is done.
void end_loading(Diagram* self) {
    auto* d = priv(self);
    if (!d->loading) return;
    d->loading.reset();
    d->loading_path.clear();
    if (d->loading_box) gtk_widget_set_visible(d->loading_box, FALSE);
    if (d->scrolled) gtk_widget_set_sensitive(d->scrolled, TRUE);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LOADING]);
}

}  // namespace

void corvane::model::diagram_press(CorvaneInterfaceModelDiagram* self, guint button, double x, double y,
                                   GdkModifierType state) {
    CHECK(self);
    auto* d = priv(self);
    auto* canvas = d->canvas.get();
    auto node = corvane::adopt(corvane_interface_model_canvas_get_node_at_pointer(canvas, x, y));
    if (!(state & GDK_CONTROL_MASK) && node.get() != d->reported.get()) {
        d->reported = node;
        g_signal_emit(self, signals[SIGNAL_NODE_CHANGED], 0, node.get());
    }
    if (button != GDK_BUTTON_SECONDARY) return;
    auto under = corvane::adopt(corvane_interface_model_canvas_get_node_at_pointer(canvas, x, y));
    if (under) {
        gtk_popover_menu_set_menu_model(d->popover, d->node_menu.get());
        corvane_interface_helpers_action_helper_update_action("canvas", "point", CORVANE_INTERFACE_MODEL_IS_LINE(under.get()));
    } else {
        gtk_popover_menu_set_menu_model(d->popover, d->canvas_menu.get());
    }
    corvane_interface_helpers_action_helper_update_action("canvas", "paste",
                                                          corvane_interface_model_model_clipboard_node_pasteable());
    // The popover belongs to the box: the canvas point is taken to the box's coordinates, so the
    // menu opens at the pointer wherever the canvas is scrolled.
    double bx = x, by = y;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_translate_coordinates(GTK_WIDGET(canvas), GTK_WIDGET(self), x, y, &bx, &by);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const GdkRectangle at{int(bx), int(by), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(d->popover), &at);
    gtk_popover_popup(GTK_POPOVER(d->popover));
}

CorvaneInterfaceModelNode* corvane::model::diagram_selected_node(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->reported.get();
}

GtkPopoverMenu* corvane::model::diagram_popover(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->popover;
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_MODEL_DIAGRAM(object));
    switch (id) {
    case PROP_DATASET: g_value_set_object(value, d->dataset.get()); break;
    case PROP_CANVAS: g_value_set_object(value, d->canvas.get()); break;
    case PROP_NODES: g_value_set_object(value, d->nodes.get()); break;
    case PROP_ARCHIVE: g_value_set_object(value, d->archive.get()); break;
    case PROP_FILENAME: g_value_set_string(value, d->filename.c_str()); break;
    case PROP_LOADING: g_value_set_boolean(value, d->loading != nullptr); break;
    case PROP_IMPORTING: g_value_set_boolean(value, !d->imports.empty()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_MODEL_DIAGRAM(object);
    switch (id) {
    case PROP_FILENAME: corvane_interface_model_diagram_set_filename(self, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// A load still under way stops and is no longer this diagram's: its end touches none of the
// widgets that go now.
static void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_MODEL_DIAGRAM(object);
    auto* d = priv(self);
    if (d->loading) g_cancellable_cancel(d->loading.get());
    d->loading.reset();
    d->loading_path.clear();
    d->loading_box = nullptr;
    d->import_box = nullptr;
    d->import_label = nullptr;
    d->export_box = nullptr;
    d->export_label = nullptr;
    stop_imports(self);
    d->scrolled = nullptr;
    G_OBJECT_CLASS(corvane_interface_model_diagram_parent_class)->dispose(object);
}

static void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_DIAGRAM(object)));
    G_OBJECT_CLASS(corvane_interface_model_diagram_parent_class)->finalize(object);
}

static void corvane_interface_model_diagram_class_init(CorvaneInterfaceModelDiagramClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->dispose = dispose;
    object_class->finalize = finalize;
    const auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_DATASET] = g_param_spec_object("dataset", nullptr, nullptr,
                                              CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE, ro);
    props[PROP_CANVAS] = g_param_spec_object("canvas", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_CANVAS, ro);
    props[PROP_NODES] = g_param_spec_object("nodes", nullptr, nullptr, GEE_TYPE_ARRAY_LIST, ro);
    props[PROP_ARCHIVE] = g_param_spec_object("archive", nullptr, nullptr, CORVANE_INTERFACE_ARCHIVES_TYPE_MODEL_ARCHIVE, ro);
    props[PROP_FILENAME] = g_param_spec_string("filename", nullptr, nullptr, "",
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_LOADING] = g_param_spec_boolean("loading", nullptr, nullptr, FALSE, ro);
    props[PROP_IMPORTING] = g_param_spec_boolean("importing", nullptr, nullptr, FALSE, ro);
    g_object_class_install_properties(object_class, N_PROPS, props);
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                           nullptr, G_TYPE_NONE, 0);
    signals[SIGNAL_NODE_CHANGED] = g_signal_new("node-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                nullptr, nullptr, G_TYPE_NONE, 1, CORVANE_INTERFACE_MODEL_TYPE_NODE);
    signals[SIGNAL_FILE_CHANGED] = g_signal_new("file-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
}

static void corvane_interface_model_diagram_init(CorvaneInterfaceModelDiagram* self) {
    auto* d = corvane::priv_construct(priv(self));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    d->nodes = corvane::adopt(model::new_node_list());
    d->dataset = corvane::adopt(corvane_brennic_meta_model_meta_database_new_with_name(""));
    default_schema(self);

    d->canvas = corvane::retain(corvane_interface_model_canvas_new(d->nodes.get(), TRUE));
    g_signal_connect_object(d->canvas.get(), "node-create-request", G_CALLBACK(on_create_request), self,
                            GConnectFlags(0));
    g_signal_connect_object(d->canvas.get(), "node-delete-request", G_CALLBACK(on_delete_request), self, GConnectFlags(0));
    // Cut and paste change the model as creating does: the page is marked as unsaved.
    g_signal_connect_object(d->canvas.get(), "nodes-changed", G_CALLBACK(+[](CorvaneInterfaceModelCanvas*, Diagram* diagram) {
        g_signal_emit(diagram, signals[SIGNAL_CHANGED], 0);
    }), self, GConnectFlags(0));
    gtk_widget_grab_focus(GTK_WIDGET(d->canvas.get()));
    // Scrolling and zooming repaint the whole canvas.
    corvane_interface_compat_keep_frame_buffers(GTK_WIDGET(self));

    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    g_signal_connect(click, "pressed", G_CALLBACK(on_pressed), self);
    gtk_widget_add_controller(GTK_WIDGET(d->canvas.get()), GTK_EVENT_CONTROLLER(click));

    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(d->canvas.get()));
    // The canvas is one focusable sheet larger than the view: when the focus comes back to it (a
    // menu closed), the view stays where the user scrolled it instead of jumping to an edge.
    if (auto* viewport = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scrolled)); GTK_IS_VIEWPORT(viewport))
        gtk_viewport_set_scroll_to_focus(GTK_VIEWPORT(viewport), FALSE);
    // While a model file loads, the page says so over the canvas, which takes no edits meanwhile.
    d->scrolled = scrolled;
    GtkWidget* overlay = gtk_overlay_new();
    gtk_widget_set_hexpand(overlay, TRUE);
    gtk_widget_set_vexpand(overlay, TRUE);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), scrolled);
    d->loading_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    // Light text on a dark veil: legible over any part of the model, in either style.
    gtk_widget_add_css_class(d->loading_box, "osd");
    gtk_widget_set_halign(d->loading_box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(d->loading_box, GTK_ALIGN_CENTER);
    GtkWidget* spinner = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(spinner));
    gtk_widget_set_margin_start(spinner, 18);
    gtk_widget_set_margin_top(spinner, 12);
    gtk_widget_set_margin_bottom(spinner, 12);
    GtkWidget* label = gtk_label_new(_("Loading the model…"));
    gtk_widget_set_margin_end(label, 18);
    gtk_box_append(GTK_BOX(d->loading_box), spinner);
    gtk_box_append(GTK_BOX(d->loading_box), label);
    gtk_widget_set_visible(d->loading_box, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), d->loading_box);
    // While an import runs, a note at the foot of the page says which step it is at; while a PNG
    // export is written, one at its top. The canvas stays in use under them.
    auto note_box = [overlay](GtkAlign valign, GtkLabel** label) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        gtk_widget_add_css_class(box, "osd");
        gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(box, valign);
        gtk_widget_set_margin_top(box, 24);
        gtk_widget_set_margin_bottom(box, 24);
        gtk_widget_set_can_target(box, FALSE);
        GtkWidget* spinner = gtk_spinner_new();
        gtk_spinner_start(GTK_SPINNER(spinner));
        gtk_widget_set_margin_start(spinner, 18);
        gtk_widget_set_margin_top(spinner, 12);
        gtk_widget_set_margin_bottom(spinner, 12);
        *label = GTK_LABEL(gtk_label_new(nullptr));
        gtk_widget_set_margin_end(GTK_WIDGET(*label), 18);
        gtk_box_append(GTK_BOX(box), spinner);
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(*label));
        gtk_widget_set_visible(box, FALSE);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), box);
        return box;
    };
    d->import_box = note_box(GTK_ALIGN_END, &d->import_label);
    d->export_box = note_box(GTK_ALIGN_START, &d->export_label);
    gtk_box_append(GTK_BOX(self), overlay);

    auto builder = corvane::adopt(gtk_builder_new());
    Error error;
    if (!gtk_builder_add_from_resource(builder.get(), "/org/gnome/Corvane/gtk/Objects/Model/menu.ui", error.out()))
        g_error("%s:%d: Unable to load file: %s", CORVANE_FILE_NAME, __LINE__, error->message);
    d->node_menu = corvane::retain(G_MENU_MODEL(gtk_builder_get_object(builder.get(), "node_menu")));
    d->canvas_menu = corvane::retain(G_MENU_MODEL(gtk_builder_get_object(builder.get(), "canvas_menu")));

    d->popover = GTK_POPOVER_MENU(gtk_popover_menu_new_from_model(nullptr));
    gtk_popover_set_has_arrow(GTK_POPOVER(d->popover), FALSE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(d->popover));
}

CorvaneInterfaceModelDiagram* corvane_interface_model_diagram_new(void) {
    return CORVANE_INTERFACE_MODEL_DIAGRAM(g_object_new(CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM, nullptr));
}

CorvaneBrennicMetaModelMetaDatabase* corvane_interface_model_diagram_get_dataset(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->dataset.get();
}

CorvaneInterfaceModelCanvas* corvane_interface_model_diagram_get_canvas(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->canvas.get();
}

GeeArrayList* corvane_interface_model_diagram_get_nodes(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->nodes.get();
}

CorvaneInterfaceArchivesModelArchive* corvane_interface_model_diagram_get_archive(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->archive.get();
}

const gchar* corvane_interface_model_diagram_get_filename(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->filename.c_str();
}

void corvane_interface_model_diagram_set_filename(CorvaneInterfaceModelDiagram* self, const gchar* value) {
    CHECK(self);
    priv(self)->filename = corvane::str_or(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FILENAME]);
}

void corvane_interface_model_diagram_delete_node_focused(CorvaneInterfaceModelDiagram* self) {
    CHECK(self);
    on_delete_request(priv(self)->canvas.get(), CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN, self);
}

// ---- importing ----------------------------------------------------------------------------------
//
// An import runs in steps that leave the window drawing all along: the chosen tables and views are
// read (when the caller gives a reader) on a worker thread; their entities are made on the main loop
// a few at a time; the search for their first layout runs on a worker thread over their sizes and
// lines; and the entities land on the diagram at once, from the next free slot at that moment. The
// diagram holds none of them before they land, so the user's edits meanwhile meet nothing half
// done. A load that replaces the diagram, its closing and its end stop the imports under way.
struct DiagramImport {
    CorvaneInterfaceModelDiagram* diagram;  // not owned: the diagram drops its imports first
    model::ImportDone done;
    Ref<GCancellable> cancellable = corvane::adopt(g_cancellable_new());
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    Ref<CorvaneBrennicMetaModelMetaDatabase> dataset;
    std::vector<Ref<CorvaneBrennicMetaModelMetaSchema>> schemas;
    // The entities to make, in schema order (tables, then views), and those made so far.
    std::vector<std::pair<Ref<CorvaneBrennicMetaModelMetaObject>, bool>> metas;  // (meta, a view)
    std::vector<Ref<Node>> fresh;
    guint source = 0;
    bool ended = false;
};

namespace {

using ImportPtr = std::shared_ptr<DiagramImport>;

void show_import_progress(Diagram* self);

// The import's end, whatever it was: it leaves the diagram's list, and `done` hears of it once.
void end_import(const ImportPtr& import, const GError* error) {
    if (import->ended) return;
    import->ended = true;
    if (import->source) g_source_remove(import->source);
    import->source = 0;
    import->stop->store(true);
    g_cancellable_cancel(import->cancellable.get());
    Diagram* self = import->diagram;
    auto& imports = priv(self)->imports;
    imports.remove(import);
    show_import_progress(self);
    if (imports.empty()) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_IMPORTING]);
    auto done = std::move(import->done);
    if (done) done(error);
}

void stop_imports(Diagram* self) {
    auto imports = priv(self)->imports;  // end_import changes the list
    if (imports.empty()) return;
    Error cancelled;
    g_set_error_literal(cancelled.out(), G_IO_ERROR, G_IO_ERROR_CANCELLED, _("The import was stopped"));
    for (const auto& import : imports) end_import(import, cancelled.get());
}

// What the page shows at its foot while imports run: the step of the first.
void show_import_progress(Diagram* self) {
    auto* d = priv(self);
    if (!d->import_box) return;
    if (d->imports.empty()) {
        gtk_widget_set_visible(d->import_box, FALSE);
        return;
    }
    const auto& import = d->imports.front();
    CString text;
    if (!import->dataset) {
        text.reset(g_strdup(_("Reading the tables to import…")));
    } else if (import->fresh.size() < import->metas.size()) {
        text.reset(g_strdup_printf(_("Placing %u of %u tables and views…"), guint(import->fresh.size()),
                                   guint(import->metas.size())));
    } else {
        text.reset(g_strdup_printf(_("Arranging %u tables and views…"), guint(import->metas.size())));
    }
    gtk_label_set_text(d->import_label, text.get());
    gtk_widget_set_visible(d->import_box, TRUE);
}

// The entities land: from the next free slot, where the search put them.
void land(const ImportPtr& import, const std::vector<std::pair<double, double>>& at) {
    Diagram* self = import->diagram;
    auto* d = priv(self);
    double x, y;
    next_free_slot(self, &x, &y);
    for (const auto& schema : import->schemas)
        add(corvane_brennic_meta_model_meta_database_get_schemas(d->dataset.get()), schema.get());
    for (size_t i = 0; i < import->fresh.size(); i++) {
        Node* node = import->fresh[i].get();
        corvane_interface_model_node_set_left(node, x + at[i].first);
        corvane_interface_model_node_set_top(node, y + at[i].second);
        add(d->nodes.get(), node);
    }
    grow_canvas(self);
    redraw(self);
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
    end_import(import, nullptr);
}

// Their first layout, searched on a worker thread over a copy of their sizes and lines.
void arrange(const ImportPtr& import) {
    show_import_progress(import->diagram);
    auto problem = std::make_shared<model::LayoutProblem>(model::layout_problem([&] {
        std::vector<Node*> nodes;
        for (const auto& n : import->fresh) nodes.push_back(n.get());
        return nodes;
    }()));
    struct Arranged {
        std::weak_ptr<DiagramImport> import;
    };
    GTask* task = g_task_new(import->diagram, import->cancellable.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Arranged> arranged(static_cast<Arranged*>(data));
            auto import = arranged->import.lock();
            auto* at = static_cast<std::vector<std::pair<double, double>>*>(
                g_task_propagate_pointer(G_TASK(result), nullptr));
            std::unique_ptr<std::vector<std::pair<double, double>>> positions(at);
            if (!import || import->ended || !positions) return;
            land(import, *positions);
        },
        new Arranged{import});
    corvane::run_in_thread(task, [problem, stop = import->stop](GTask* t, GCancellable*) {
        auto* at = new std::vector<std::pair<double, double>>(model::solve_layout(*problem, 50, stop.get()));
        g_task_return_pointer(t, at, [](gpointer p) { delete static_cast<std::vector<std::pair<double, double>>*>(p); });
    });
    g_object_unref(task);
}

// Makes the entities a few milliseconds' worth at a time, so that the window draws in between.
gboolean place_some(gpointer data) {
    auto import = static_cast<std::weak_ptr<DiagramImport>*>(data)->lock();
    if (!import || import->ended) return G_SOURCE_REMOVE;
    Diagram* self = import->diagram;
    auto* canvas = priv(self)->canvas.get();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
    while (import->fresh.size() < import->metas.size() && std::chrono::steady_clock::now() < until) {
        const auto& [meta, is_view] = import->metas[import->fresh.size()];
        Ref<Node> node;
        if (is_view) {
            auto view = corvane::adopt(corvane_interface_model_view_new());
            corvane_interface_model_view_set_meta(view.get(), CORVANE_BRENNIC_META_MODEL_META_VIEW(meta.get()));
            node = corvane::retain(CORVANE_INTERFACE_MODEL_NODE(view.get()));
        } else {
            auto table = corvane::adopt(corvane_interface_model_table_new());
            corvane_interface_model_table_set_meta(table.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(meta.get()));
            node = corvane::retain(CORVANE_INTERFACE_MODEL_NODE(table.get()));
        }
        corvane_interface_model_node_set_name(node.get(), corvane_brennic_meta_model_meta_object_get_name(meta.get()));
        corvane_interface_model_entity_set_schema(CORVANE_INTERFACE_MODEL_ENTITY(node.get()),
                                                  corvane_brennic_meta_model_meta_object_get_schema(meta.get()));
        corvane_interface_model_node_initialize(node.get(), canvas, 0, 0);
        import->fresh.push_back(node);
    }
    if (import->fresh.size() < import->metas.size()) {
        show_import_progress(self);
        return G_SOURCE_CONTINUE;
    }
    import->source = 0;
    arrange(import);
    return G_SOURCE_REMOVE;
}

// The data set is there: its schemas' tables and views, in order, are the entities to make.
void take_dataset(const ImportPtr& import, CorvaneBrennicMetaModelMetaDatabase* database) {
    import->dataset = corvane::retain(database);
    // The schemas list may be the dataset's own: walk a copy of its items.
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(database);
    for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(schemas)); i++)
        import->schemas.push_back(corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(
            gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), i))));
    for (const auto& schema : import->schemas)
        for (bool views : {false, true}) {
            GeeArrayList* list = views ? corvane_brennic_meta_model_meta_schema_get_views(schema.get())
                                       : corvane_brennic_meta_model_meta_schema_get_tables(schema.get());
            for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++)
                import->metas.emplace_back(corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(
                                               gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i))),
                                           views);
        }
    show_import_progress(import->diagram);
    // Below the window's frames, so that it draws in between; a step kept waiting by frames that are
    // always due (the progress note's spinner on a slow machine) still gets its turn.
    import->source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, place_some, new std::weak_ptr<DiagramImport>(import),
                                         [](gpointer p) { delete static_cast<std::weak_ptr<DiagramImport>*>(p); });
}

void start_import(Diagram* self, CorvaneBrennicMetaModelMetaDatabase* given, model::DatasetRead read, model::ImportDone done) {
    auto* d = priv(self);
    auto import = std::make_shared<DiagramImport>();
    import->diagram = self;
    import->done = std::move(done);
    d->imports.push_back(import);
    if (d->imports.size() == 1) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_IMPORTING]);
    if (given || !read) {
        take_dataset(import, given);
        return;
    }
    show_import_progress(self);
    // The reader is let go of on the main thread, once its worker is done with it (whatever it
    // holds, a connection among them, goes where it was made).
    struct Reading {
        std::weak_ptr<DiagramImport> import;
        model::DatasetRead read;
    };
    auto* reading = new Reading{import, std::move(read)};
    GTask* task = g_task_new(self, import->cancellable.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
            auto import = reading->import.lock();
            Error error;
            auto database = corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaDatabase*>(
                g_task_propagate_pointer(G_TASK(result), error.out())));
            if (!import || import->ended) return;
            if (!database) {
                end_import(import, error.get());
                return;
            }
            take_dataset(import, database.get());
        },
        reading);
    corvane::run_in_thread(task, [read = &reading->read](GTask* t, GCancellable* cancellable) {
        GError* error = nullptr;
        CorvaneBrennicMetaModelMetaDatabase* database = (*read)(cancellable, &error);
        if (database) g_task_return_pointer(t, database, g_object_unref);
        else if (error) g_task_return_error(t, error);
        else g_task_return_new_error(t, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", _("Nothing was read"));
    });
    g_object_unref(task);
}

}  // namespace

void corvane_interface_model_diagram_import_from_model(CorvaneInterfaceModelDiagram* self,
                                                       CorvaneBrennicMetaModelMetaDatabase* database) {
    CHECK(self);
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(database));
    start_import(self, database, {}, {});
}

void corvane::model::diagram_import(CorvaneInterfaceModelDiagram* self, DatasetRead read, ImportDone done) {
    CHECK(self);
    g_return_if_fail(read != nullptr);
    start_import(self, nullptr, std::move(read), std::move(done));
}

bool corvane::model::diagram_importing(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, false);
    return !priv(self)->imports.empty();
}

namespace {

// Saves to `path` through a new archive; false with the error (nothing shown). A save that fails
// leaves no archive behind, nor a model file it made empty for itself, so the next save starts
// afresh (the page then saves to its file again, or asks for one).
bool save_file(Diagram* self, const char* path, GError** error) {
    auto* d = priv(self);
    if (d->archive && !corvane_interface_archives_model_archive_close(d->archive.get(), error)) return false;
    auto file = corvane::adopt(g_file_new_for_path(path));
    const bool existed = g_file_query_exists(file.get(), nullptr);
    d->archive = corvane::adopt(corvane_interface_archives_model_archive_new(self, file.get()));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ARCHIVE]);
    auto* base = CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(d->archive.get());
    if (!corvane_interface_archives_archive_base_prepare(base, error) ||
        !corvane_interface_archives_model_archive_save(d->archive.get(), error)) {
        corvane_interface_archives_model_archive_close(d->archive.get(), nullptr);
        GStatBuf st;
        if (!existed && g_stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) g_remove(path);
        d->archive.reset();
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ARCHIVE]);
        return false;
    }
    g_signal_emit(self, signals[SIGNAL_FILE_CHANGED], 0, path);
    return true;
}


struct Load {
    Ref<CorvaneInterfaceArchivesModelArchive> archive;
    std::string path;
    model::LoadDone done;
    void finish(const GError* error) {
        if (done) done(error);
    }
};

// Back on the main thread after the extraction: the diagram takes the file's nodes when all of it
// was read; otherwise it stays as it was, and the work folder of the failed (or dropped) file goes.
void loaded(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Load> load(static_cast<Load*>(data));
    auto* self = CORVANE_INTERFACE_MODEL_DIAGRAM(source);
    auto* d = priv(self);
    GCancellable* cancellable = g_task_get_cancellable(G_TASK(result));
    const bool current = d->loading.get() == cancellable;
    if (current) end_loading(self);
    Error error;
    auto fresh = corvane::adopt(model::new_node_list());
    const bool extracted = g_task_propagate_boolean(G_TASK(result), error.out());
    // A load that another one replaced, or that the page's closing stopped, ends as cancelled.
    if (extracted && !current)
        g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_CANCELLED, "The model load was cancelled");
    if (!error) corvane::archives::finish_load(load->archive.get(), fresh.get(), error.out());
    if (error) {
        corvane_interface_archives_model_archive_close(load->archive.get(), nullptr);
        if (current) redraw(self);
        load->finish(error.get());
        return;
    }
    Error close_error;
    if (d->archive && !corvane_interface_archives_model_archive_close(d->archive.get(), close_error.out()))
        show_error(self, _("Failed to close model: %s"), close_error->message);
    // What was being imported belonged to the model the file replaces.
    stop_imports(self);
    gee_collection_clear(GEE_COLLECTION(d->nodes.get()));
    for (int i = 0; i < model::node_count(fresh.get()); i++) add(d->nodes.get(), model::node_at(fresh.get(), i));
    gee_collection_clear(GEE_COLLECTION(corvane_brennic_meta_model_meta_database_get_schemas(d->dataset.get())));
    d->archive = std::move(load->archive);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ARCHIVE]);
    grow_canvas(self);
    redraw(self);
    // Nothing of the model the file replaced is selected any more: the inspector lets it go.
    d->reported.reset();
    g_signal_emit(self, signals[SIGNAL_NODE_CHANGED], 0, nullptr);
    g_signal_emit(self, signals[SIGNAL_FILE_CHANGED], 0, load->path.c_str());
    load->finish(nullptr);
}

// Replaces the diagram by the model file at `path`. The file is unpacked on a worker thread while
// the page shows that it is loading (its canvas takes no edits meanwhile); the nodes are read on
// the main thread once it is unpacked. A load started while another runs replaces that one. `done`
// gets the failure (nothing shown; G_IO_ERROR_CANCELLED for a replaced or stopped load), or NULL
// once the diagram shows the file. On a failure the diagram, its dataset and its archive stay as
// they were, and nothing is left on disk: no file is made where there was none, and the work
// folder of the failed file goes.
void load_file(Diagram* self, const char* path, model::LoadDone done) {
    auto* d = priv(self);
    auto file = corvane::adopt(g_file_new_for_path(path));
    Error error;
    // Refused before anything is made for it: a missing file, a FIFO, a device, a folder.
    if (!corvane::archives::open_model_file(file.get(), nullptr, error.out())) {
        if (done) done(error.get());
        return;
    }
    auto archive = corvane::adopt(corvane_interface_archives_model_archive_new(self, file.get()));
    if (!corvane_interface_archives_archive_base_prepare(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(archive.get()), error.out()) ||
        !corvane::archives::begin_load(archive.get(), error.out())) {
        corvane_interface_archives_model_archive_close(archive.get(), nullptr);
        if (done) done(error.get());
        return;
    }
    if (d->loading) g_cancellable_cancel(d->loading.get());
    d->loading = corvane::adopt(g_cancellable_new());
    d->loading_path = path;
    gtk_widget_set_sensitive(d->scrolled, FALSE);
    gtk_widget_set_visible(d->loading_box, TRUE);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LOADING]);
    GTask* task = g_task_new(self, d->loading.get(), loaded, new Load{archive, path, std::move(done)});
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(load_file));
    corvane::run_in_thread(task, [archive](GTask* t, GCancellable* cancellable) {
        GError* failure = nullptr;
        if (corvane::archives::extract(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(archive.get()), cancellable, &failure))
            g_task_return_boolean(t, TRUE);
        else
            g_task_return_error(t, failure);
    });
    g_object_unref(task);
}

}  // namespace

bool corvane::model::diagram_save(CorvaneInterfaceModelDiagram* self, const char* path, GError** error) {
    CHECK_VAL(self, false);
    g_return_val_if_fail(path != NULL, false);
    return save_file(self, path, error);
}

void corvane::model::diagram_load(CorvaneInterfaceModelDiagram* self, const char* path, LoadDone done) {
    CHECK(self);
    g_return_if_fail(path != NULL);
    load_file(self, path, std::move(done));
}

bool corvane::model::diagram_loading(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, false);
    return priv(self)->loading != nullptr;
}

const char* corvane::model::diagram_loading_path(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, "");
    return priv(self)->loading_path.c_str();
}

void corvane_interface_model_diagram_save_to_file(CorvaneInterfaceModelDiagram* self, const gchar* path) {
    CHECK(self);
    g_return_if_fail(path != NULL);
    Error error;
    if (!save_file(self, path, error.out())) show_error(self, _("Failed to save model: %s"), error->message);
}

void corvane_interface_model_diagram_load_from_file(CorvaneInterfaceModelDiagram* self, const gchar* path) {
    CHECK(self);
    g_return_if_fail(path != NULL);
    load_file(self, path, [keep = corvane::retain(self)](const GError* error) {
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            show_error(keep.get(), _("Failed to load model: %s"), error->message);
    });
}

void corvane_interface_model_diagram_close(CorvaneInterfaceModelDiagram* self) {
    CHECK(self);
    auto* d = priv(self);
    // A load under way stops; its work folder goes when its worker has let go of it.
    if (d->loading) g_cancellable_cancel(d->loading.get());
    end_loading(self);
    stop_imports(self);
    if (!d->archive) return;
    Error error;
    if (!corvane_interface_archives_model_archive_close(d->archive.get(), error.out()))
        show_error(self, _("Failed to close model: %s"), error->message);
}

namespace {

// A PNG export: the drawing is recorded now, and painted and written on a worker thread while the
// page says so at its top; its end says what went wrong, or that the picture had to be scaled.
void export_png(Diagram* self, CorvaneInterfaceModelExport* exporter, const char* path) {
    auto* d = priv(self);
    d->exports++;
    if (d->export_box) {
        CString name(g_filename_display_basename(path));
        CString text(g_strdup_printf(_("Exporting “%s”…"), name.get()));
        gtk_label_set_text(d->export_label, text.get());
        gtk_widget_set_visible(d->export_box, TRUE);
    }
    model::export_png(exporter, path, true, [keep = corvane::retain(self)](const GError* error, const model::PngSize& size) {
        Diagram* self = keep.get();
        auto* d = priv(self);
        if (--d->exports == 0 && d->export_box) gtk_widget_set_visible(d->export_box, FALSE);
        // A page that closed meanwhile says nothing.
        if (!d->export_box || !gtk_widget_get_root(GTK_WIDGET(self))) return;
        if (error) {
            show_error(self, _("Failed to save the file: %s"), error->message);
            return;
        }
        if (size.scale >= 1) return;
        CString heading(g_strdup_printf(_("The PNG picture is scaled to %d %%"), std::max(1, int(size.scale * 100))));
        CString detail(g_strdup_printf(
            _("At full size the diagram is %d × %d pixels, more than a PNG picture can be here (%d pixels a side, "
              "%d million pixels in all). It was written as %d × %d pixels. SVG and PDF exports keep it at full size."),
            size.full_width, size.full_height, model::kPngMaxSide, model::kPngMaxMegapixels, size.width, size.height));
        corvane_interface_dialogs_message_box_information(GTK_WIDGET(self), heading.get(), detail.get());
    });
}

}  // namespace

void corvane_interface_model_diagram_export(CorvaneInterfaceModelDiagram* self, const gchar* path) {
    CHECK(self);
    g_return_if_fail(path != NULL);
    CString lower(g_utf8_strdown(path, -1));
    auto exporter = corvane::adopt(corvane_interface_model_export_new(priv(self)->canvas.get()));
    Error error;
    gboolean ok = TRUE;
    if (g_str_has_suffix(lower.get(), ".svg")) ok = corvane_interface_model_export_to_svg(exporter.get(), path, error.out());
    else if (g_str_has_suffix(lower.get(), ".png")) export_png(self, exporter.get(), path);
    else if (g_str_has_suffix(lower.get(), ".pdf")) ok = corvane_interface_model_export_to_pdf(exporter.get(), path, error.out());
    if (!ok) show_error(self, _("Failed to save the file: %s"), error->message);
}

bool corvane::model::diagram_exporting(CorvaneInterfaceModelDiagram* self) {
    CHECK_VAL(self, false);
    return priv(self)->exports > 0;
}
