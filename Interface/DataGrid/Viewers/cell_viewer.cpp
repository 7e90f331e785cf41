/*
 * Hosts an image and a text viewer as named pages of one stack and sends the export, import and
 * NULL buttons to whichever page is visible. A cell goes down from the owner through bind or
 * set_active to that viewer, and an edit comes back up as the viewer's "changed", which the pane
 * emits again before showing the cell anew. The current cell is read from the visible viewer, so
 * its row and column must be fetched before the page is switched. The read-only flag lives in the
 * private data and is pushed into the widgets after every initialize, because that call may build
 * new ones.
 */
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"

#include <glib/gi18n-lib.h>
#include <map>
#include <memory>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"
#include "Interface/DataGrid/Viewers/icell_viewer.hpp"
#include "Interface/DataGrid/Viewers/image_viewer.hpp"
#include "Interface/DataGrid/Viewers/text_viewer.hpp"
#include "Interface/DataGrid/viewer_services.hpp"
#include "Interface/Widgets/toolbar.hpp"

using namespace corvane;
namespace viewers = corvane::quillet::viewers;
using Self = CorvaneInterfaceDataGridCellViewer;

// The widget pointers are filled by gtk_widget_init_template and set back to null by
// gtk_widget_dispose_template, so they are usable only between the two.
struct _CorvaneInterfaceDataGridCellViewer {
    GtkBox parent_instance;
    GtkWidget* toolbar;
    GtkWidget* btn_export;
    GtkWidget* btn_import;
    GtkWidget* btn_null;
    GtkStack* stack;
};

// These are C++ members inside memory that GObject merely zeroes, so init has to construct them
// and finalize has to destroy them.
struct CorvaneInterfaceDataGridCellViewerPrivate {
    // Keyed by widget name, which is also the stack page name. The references held here keep the
    // viewers alive until dispose clears the map, even after the stack has gone.
    std::map<std::string, Ref<CorvaneInterfaceDataGridCellViewerBase>> viewers;
    bool read_only = false;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDataGridCellViewer, corvane_interface_data_grid_cell_viewer,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDataGridCellViewer, corvane_interface_data_grid_cell_viewer)

enum { PROP_0, PROP_ACTIVE, N_PROPS };
static GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, N_SIGNALS };
static guint signals[N_SIGNALS];

namespace {

// The viewer the stack shows, when it is one.
CorvaneInterfaceDataGridICellViewer* shown_viewer(Self* self) {
    // The result is lent and may be null, so callers that wait for a dialog or a file operation
    // retain it.
    GtkWidget* page = gtk_stack_get_visible_child(self->stack);
    return page && CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(page) ? CORVANE_INTERFACE_DATA_GRID_ICELL_VIEWER(page)
                                                                     : nullptr;
}

// Returns a new reference for the caller to adopt. GLib gives null when no documents folder is
// configured, and the home folder is used then.
GFile* documents_folder() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return g_file_new_for_path(documents ? documents : g_get_home_dir());
}

// Every file: the dialogs' own filter (files without a dot in their name included).
GtkFileFilter* all_files_filter() {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, _("All files"));
    gtk_file_filter_add_pattern(filter, "*");
    return filter;
}

// A failed export or import: the same text in the log and in front of the user.
void report(Self* self, const char* format, const char* message) {
    // The format must hold exactly one %s. The finished text goes to the log as an argument, not
    // as a format, so a percent sign in an error message or a path is printed as it stands.
    CString text(g_strdup_printf(format, message));
    corvane_brennic_foundation_logging_service_error(nullptr, "%s", text.get());
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
}

// A viewer changed a cell: the owner hears it first, then the viewer shows what the cell holds now.
void viewer_changed(CorvaneInterfaceDataGridICellViewer*, CorvaneProvidersContractsRowModel* row, gint column,
                    gpointer data) {
    Self* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(data);
    if (!row || priv(self)->read_only) return;
    // The owner's handlers run inside the emit below and may unbind the viewers or drop the row;
    // this reference keeps the row valid for the bind that follows.
    auto keep = retain(row);
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0, row, column);
    corvane_interface_data_grid_cell_viewer_bind(self, row, column);
}

// Walks the whole widget tree depth first, so text views nested at any level inside a viewer are
// reached.
void set_text_views_editable(GtkWidget* widget, bool editable) {
    if (GTK_IS_TEXT_VIEW(widget)) gtk_text_view_set_editable(GTK_TEXT_VIEW(widget), editable);
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) set_text_views_editable(c, editable);
}

// Puts the pane's buttons and its viewers' built widgets in line with its read-only state: a
// read-only pane takes no typing and no dropped file, and offers no import and no NULL.
void apply_read_only(Self* self) {
    bool read_only = priv(self)->read_only;
    gtk_widget_set_sensitive(self->btn_import, !read_only);
    gtk_widget_set_sensitive(self->btn_null, !read_only);
    // Key under which a drop target keeps the propagation phase it had before it was switched off.
    static const char* const kPhase = "corvane-drop-phase";
    for (auto& [name, viewer] : priv(self)->viewers) {
        GtkWidget* widget = GTK_WIDGET(viewer.get());
        set_text_views_editable(widget, !read_only);
        // Both the list and each item taken from it come with a reference of their own, which
        // adopt releases at the end of the scope.
        auto controllers = adopt(gtk_widget_observe_controllers(widget));
        for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); i++) {
            auto controller = adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
            if (!GTK_IS_DROP_TARGET(controller.get())) continue;
            auto* target = GTK_EVENT_CONTROLLER(controller.get());
            // Testing for NONE lets this run repeatedly: a second read-only pass finds the target
            // already off and does not overwrite the saved phase. For example, a target in the
            // bubble phase (2) is saved as 2 and set to NONE; when editing returns, 2 is restored
            // and the key cleared. A target that was NONE from the start is never saved, so it
            // stays off.
            if (read_only && gtk_event_controller_get_propagation_phase(target) != GTK_PHASE_NONE) {
                g_object_set_data(controller.get(), kPhase, GINT_TO_POINTER(gtk_event_controller_get_propagation_phase(target)));
                gtk_event_controller_set_propagation_phase(target, GTK_PHASE_NONE);
            } else if (!read_only && g_object_get_data(controller.get(), kPhase)) {
                gtk_event_controller_set_propagation_phase(
                    target, GtkPropagationPhase(GPOINTER_TO_INT(g_object_get_data(controller.get(), kPhase))));
                g_object_set_data(controller.get(), kPhase, nullptr);
            }
        }
    }
}

// The widget name serves as map key, page name and value of "active", so each viewer needs a
// different one. The signal handler gets the pane as a plain pointer without a reference, which is
// why dispose must disconnect it.
void add_viewer(Self* self, CorvaneInterfaceDataGridCellViewerBase* viewer) {
    const char* name = gtk_widget_get_name(GTK_WIDGET(viewer));
    priv(self)->viewers[name] = retain(viewer);
    gtk_stack_add_named(self->stack, GTK_WIDGET(viewer), name);
    g_signal_connect(viewer, "changed", G_CALLBACK(viewer_changed), self);
}

}  // namespace

// Button handlers of the template.

static void export_clicked_handler(GtkButton*, Self* self) {
    // The viewer is fixed at the click, so switching pages while the dialog is open does not
    // change what is exported.
    auto viewer = retain(shown_viewer(self));
    viewers::FileRequest request;
    request.save = true;
    request.title = _("Export data to file");
    request.accept_label = _("Save");
    request.filters.push_back(adopt(all_files_filter()));
    request.default_filter = request.filters.front();
    request.initial_folder = adopt(documents_folder());
    // Keeps the pane alive while the dialog is open, since the callback may still need it to
    // report an error.
    auto pane = retain(self);
    viewers::choose_file(GTK_WIDGET(self), std::move(request), [pane, viewer](GFile* file, const GError* error) {
        if (error) {
            report(pane.get(), _("Failed to export data to file: %s"), error->message);
            return;
        }
        // A null file, or one without a local path such as some remote locations, ends the export
        // without a message.
        CString path(file ? g_file_get_path(file) : nullptr);
        if (!path || !viewer) return;
        // The C callback carries a single pointer, so the reference travels on the heap and the
        // unique_ptr in the callback takes it back. The callback must therefore run exactly once:
        // never would leak the pane, twice would free the reference twice.
        auto* keep = new Ref<Self>(pane);
        corvane_interface_data_grid_icell_viewer_export(
            viewer.get(), path.get(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Ref<Self>> owner(static_cast<Ref<Self>*>(data));
                Error failure;
                // The message is read whenever finish returns false, so a viewer's finish has to
                // set the error in that case.
                if (!corvane_interface_data_grid_icell_viewer_export_finish(
                        CORVANE_INTERFACE_DATA_GRID_ICELL_VIEWER(source), result, failure.out()))
                    report(owner->get(), _("Failed to export data to file: %s"), failure->message);
            },
            keep);
    });
}

// Follows the same path as export, with the viewer fixed at the click and the pane held by a heap
// reference until the operation ends.
static void import_clicked_handler(GtkButton*, Self* self) {
    if (priv(self)->read_only) return;
    auto viewer = retain(shown_viewer(self));
    viewers::FileRequest request;
    request.title = _("Import data from file");
    request.accept_label = _("Import");
    if (viewer) {
        gint count = 0;
        GtkFileFilter** filters = corvane_interface_data_grid_icell_viewer_build_file_filter(viewer.get(), &count);
        // Each filter's reference moves into the request, so afterwards only the array itself is
        // freed.
        for (gint i = 0; filters && i < count; i++) request.filters.push_back(adopt(filters[i]));
        g_free(filters);
    }
    // Added last so that the viewer's first filter is the default. With two viewer filters the
    // list has three entries and opens on the first; with none, "All files" is the front entry and
    // becomes the default.
    request.filters.push_back(adopt(all_files_filter()));
    request.default_filter = request.filters.front();
    request.initial_folder = adopt(documents_folder());
    auto pane = retain(self);
    viewers::choose_file(GTK_WIDGET(self), std::move(request), [pane, viewer](GFile* file, const GError* error) {
        if (error) {
            report(pane.get(), _("Failed to import data from file: %s"), error->message);
            return;
        }
        CString path(file ? g_file_get_path(file) : nullptr);
        if (!path || !viewer) return;
        auto* keep = new Ref<Self>(pane);
        corvane_interface_data_grid_icell_viewer_import(
            viewer.get(), path.get(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Ref<Self>> owner(static_cast<Ref<Self>*>(data));
                Error failure;
                if (!corvane_interface_data_grid_icell_viewer_import_finish(
                        CORVANE_INTERFACE_DATA_GRID_ICELL_VIEWER(source), result, failure.out()))
                    report(owner->get(), _("Failed to import data from file: %s"), failure->message);
            },
            keep);
    });
}

static void null_clicked_handler(GtkButton*, Self* self) {
    if (priv(self)->read_only) return;
    if (auto* viewer = shown_viewer(self)) corvane_interface_data_grid_icell_viewer_dbnull(viewer);
}

// Object.

static void corvane_interface_data_grid_cell_viewer_get_property(GObject* object, guint prop_id, GValue* value,
                                                                 GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(object);
    switch (prop_id) {
    case PROP_ACTIVE: g_value_set_string(value, corvane_interface_data_grid_cell_viewer_get_active(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void corvane_interface_data_grid_cell_viewer_set_property(GObject* object, guint prop_id, const GValue* value,
                                                                 GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(object);
    switch (prop_id) {
    // A null string is rejected by set_active and leaves the page as it is. GObject also notifies
    // after a property set, but it holds notifications back during the call, so the one from
    // set_active and its own arrive as one.
    case PROP_ACTIVE: corvane_interface_data_grid_cell_viewer_set_active(self, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void corvane_interface_data_grid_cell_viewer_dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(object);
    // Something else may still hold a viewer after the pane is gone, and its "changed" would then
    // reach a freed pane. This has to come before the map is cleared; a repeated dispose simply
    // finds the map empty.
    for (auto& [name, viewer] : priv(self)->viewers)
        g_signal_handlers_disconnect_by_func(viewer.get(), reinterpret_cast<gpointer>(viewer_changed), self);
    gtk_widget_dispose_template(GTK_WIDGET(self), CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER);
    priv(self)->viewers.clear();
    G_OBJECT_CLASS(corvane_interface_data_grid_cell_viewer_parent_class)->dispose(object);
}

static void corvane_interface_data_grid_cell_viewer_finalize(GObject* object) {
    // Done here and not in dispose, because the private data may still be read between the two,
    // and before chaining up, because the parent's finalize leads to the instance memory being
    // freed.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(object)));
    G_OBJECT_CLASS(corvane_interface_data_grid_cell_viewer_parent_class)->finalize(object);
}

static void corvane_interface_data_grid_cell_viewer_class_init(CorvaneInterfaceDataGridCellViewerClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = corvane_interface_data_grid_cell_viewer_get_property;
    object_class->set_property = corvane_interface_data_grid_cell_viewer_set_property;
    object_class->dispose = corvane_interface_data_grid_cell_viewer_dispose;
    object_class->finalize = corvane_interface_data_grid_cell_viewer_finalize;

    props[PROP_ACTIVE] = g_param_spec_string("active", "active", "active", nullptr,
                                             GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
    // The emit passes its arguments as varargs, so their number, order and types must match this
    // declaration: a row model, then an int.
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                           nullptr, G_TYPE_NONE, 2, CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL, G_TYPE_INT);

    // GtkBuilder looks types up by name, so the toolbar type must be registered before an instance
    // builds the template.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    auto* widget_class = GTK_WIDGET_CLASS(klass);
    // The template has to be set before any child or callback is bound to it. The field and
    // handler names below must match the ids and handler names in the resource.
    gtk_widget_class_set_template_from_resource(widget_class, "/org/gnome/Corvane/gtk/Datagrid/view_cell.ui");
    gtk_widget_class_bind_template_child(widget_class, Self, toolbar);
    gtk_widget_class_bind_template_child(widget_class, Self, btn_export);
    gtk_widget_class_bind_template_child(widget_class, Self, btn_import);
    gtk_widget_class_bind_template_child(widget_class, Self, btn_null);
    gtk_widget_class_bind_template_child(widget_class, Self, stack);
    gtk_widget_class_bind_template_callback(widget_class, export_clicked_handler);
    gtk_widget_class_bind_template_callback(widget_class, import_clicked_handler);
    gtk_widget_class_bind_template_callback(widget_class, null_clicked_handler);
}

static void corvane_interface_data_grid_cell_viewer_init(Self* self) {
    // The order matters: add_viewer writes to the map, which must be constructed first, and to the
    // stack, which exists only once the template is built.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_set_style(CORVANE_INTERFACE_WIDGETS_TOOLBAR(self->toolbar), CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    // GtkStack shows the first visible page it is given, so adding the image viewer first makes it
    // the initial one.
    add_viewer(self, CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(corvane_interface_data_grid_image_viewer_new()));
    add_viewer(self, CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(corvane_interface_data_grid_text_viewer_new()));
}

// Public calls.

Self* corvane_interface_data_grid_cell_viewer_new(void) {
    return static_cast<Self*>(g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER, nullptr));
}

const gchar* corvane_interface_data_grid_cell_viewer_get_active(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self), nullptr);
    const char* name = gtk_stack_get_visible_child_name(self->stack);
    return name ? name : "hide";
}

void corvane_interface_data_grid_cell_viewer_set_active(Self* self, const gchar* name) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self));
    g_return_if_fail(name != NULL);
    // "hide" and unknown names both leave the visible page alone but still reach the notification
    // at the end.
    if (g_strcmp0(name, "hide") != 0) {
        auto it = priv(self)->viewers.find(name);
        if (it != priv(self)->viewers.end()) {
            // The viewer shown from now on shows the cell the pane shows, never one it was bound to
            // before the switch.
            gint column = 0;
            // Must precede the page switch, as get_row asks the visible viewer. If the image
            // viewer shows column 3 of a row and the text viewer was last bound to column 1 of it,
            // column 3 is read here, differs from 1, and the text viewer is bound again.
            auto row = retain(corvane_interface_data_grid_cell_viewer_get_row(self, &column));
            auto* viewer = it->second.get();
            gtk_stack_set_visible_child(self->stack, GTK_WIDGET(viewer));
            corvane_interface_data_grid_cell_viewer_base_initialize(viewer);
            // Initialize may just have built text views and drop targets, which know nothing of
            // the read-only flag yet.
            apply_read_only(self);
            // Rows are compared by pointer. When the viewer already has this very cell, its
            // content is still refreshed, since values are changed in place and the other viewer
            // may have edited it meanwhile.
            if (row && (viewer->row != row.get() || viewer->column != column))
                corvane_interface_data_grid_icell_viewer_bind(CORVANE_INTERFACE_DATA_GRID_ICELL_VIEWER(viewer), row.get(), column);
            else if (row)
                corvane_interface_data_grid_cell_viewer_base_update_view_content(viewer);
        }
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ACTIVE]);
}

void corvane_interface_data_grid_cell_viewer_bind(Self* self, CorvaneProvidersContractsRowModel* row, gint column) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self));
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row));
    auto* viewer = shown_viewer(self);
    if (!viewer) return;
    // Runs on every bind, so a viewer's initialize must tolerate repeated calls. The read-only
    // state is applied next, so the widgets are already locked or unlocked when the cell appears.
    corvane_interface_data_grid_icell_viewer_initialize(viewer);
    apply_read_only(self);
    corvane_interface_data_grid_icell_viewer_bind(viewer, row, column);
}

void corvane_interface_data_grid_cell_viewer_set_read_only(Self* self, gboolean read_only) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self));
    // The flag is stored as well as applied, so that widgets a viewer builds later receive it from
    // the next bind or set_active.
    priv(self)->read_only = read_only;
    apply_read_only(self);
}

gboolean corvane_interface_data_grid_cell_viewer_get_read_only(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self), FALSE);
    return priv(self)->read_only;
}

CorvaneProvidersContractsRowModel* corvane_interface_data_grid_cell_viewer_get_row(Self* self, gint* column) {
    // Set before any check, so the caller's column is defined even when no row is returned. Since
    // 0 is also a real column, the row alone tells whether a cell is bound.
    if (column) *column = 0;
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self), nullptr);
    GtkWidget* page = gtk_stack_get_visible_child(self->stack);
    // Tests for the base class and not the interface, because row and column are read straight
    // from its fields.
    if (!page || !CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(page)) return nullptr;
    auto* viewer = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(page);
    if (column) *column = viewer->column;
    return viewer->row;
}

void corvane_interface_data_grid_cell_viewer_unbind(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(self));
    // Covers hidden viewers too. One left bound would keep its old row and offer it as the pane's
    // cell once its page was shown.
    for (auto& [name, viewer] : priv(self)->viewers) corvane_interface_data_grid_cell_viewer_base_unbind(viewer.get());
}
