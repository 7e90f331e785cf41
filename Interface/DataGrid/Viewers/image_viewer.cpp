/*
 * Shows a binary cell as a picture, or a placeholder icon with a reason when it cannot. The
 * instance init sets up the resize action; initialize then builds the picture, caption, drop
 * target and context menu, and should run before a cell is bound. After that the base's bind and
 * unbind call update_view_content, which turns the cell's bytes into a stream and loads it into
 * one reused paintable. Import is replaced to accept binary content, while export and setting NULL
 * stay with the base.
 */
#include "Interface/DataGrid/Viewers/image_viewer.hpp"

#include <glib/gi18n-lib.h>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/Viewers/cell_file_ops.hpp"
#include "Interface/Widgets/animation_paintable.hpp"
#include "Interface/DataGrid/viewer_services.hpp"
#include "Providers/Contracts/value_binary.hpp"

using namespace corvane;
namespace viewers = corvane::quillet::viewers;
using Self = CorvaneInterfaceDataGridImageViewer;
using Base = CorvaneInterfaceDataGridCellViewerBase;

struct _CorvaneInterfaceDataGridImageViewer {
    CorvaneInterfaceDataGridCellViewerBase parent_instance;
};

// The plain pointers are widgets owned by the widget tree and are cleared in dispose. The Ref
// members hold references of their own and let go when finalize destroys the struct.
struct CorvaneInterfaceDataGridImageViewerPrivate {
    GtkPicture* picture = nullptr;  // inside the viewer's scrolled window
    GtkLabel* caption = nullptr;    // why the placeholder shows, under the picture
    // Made once in initialize and loaded again for each new picture.
    Ref<GdkPaintable> paintable;
    Ref<GdkPaintable> placeholder;
    GtkWidget* menu = nullptr;  // the context menu, a child of the viewer
    Ref<GSimpleActionGroup> actions;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDataGridImageViewer, corvane_interface_data_grid_image_viewer,
                                 CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDataGridImageViewer, corvane_interface_data_grid_image_viewer)

namespace {

Self* self_of(gpointer p) { return CORVANE_INTERFACE_DATA_GRID_IMAGE_VIEWER(p); }

// The placeholder in place of a picture, and under it why (nothing without a reason, such as no cell).
void show_placeholder(Self* self, const char* reason = nullptr) {
    auto* p = priv(self);
    // Still null on the first call, which initialize makes before it creates the caption.
    if (p->caption) {
        gtk_label_set_text(p->caption, reason ? reason : "");
        gtk_widget_set_visible(GTK_WIDGET(p->caption), reason && *reason);
    }
    // The icon is looked up on first use, at 128 pixels and scale 1, and kept for later calls.
    if (!p->placeholder) {
        GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(GTK_WIDGET(self)));
        p->placeholder = adopt(GDK_PAINTABLE(gtk_icon_theme_lookup_icon(theme, "image-missing-symbolic", nullptr, 128, 1,
                                                                        GTK_TEXT_DIR_NONE, GtkIconLookupFlags(0))));
    }
    gtk_picture_set_paintable(p->picture, p->placeholder.get());
}

void resize_activated(GSimpleAction* action, GVariant* parameter, gpointer data) {
    Self* self = self_of(data);
    // The parameter is the content fit as an int32, taken from the chosen menu item.
    if (!parameter) return;
    const gint32 fit = g_variant_get_int32(parameter);
    // GtkContentFit runs from fill (0) to scale down (3), so -1 or 4 is dropped here and both
    // picture and action state stay as they were.
    if (fit < GTK_CONTENT_FIT_FILL || fit > GTK_CONTENT_FIT_SCALE_DOWN) return;
    if (priv(self)->picture) gtk_picture_set_content_fit(priv(self)->picture, GtkContentFit(fit));
    // The menu marks the item whose target equals the action's state, so the state has to follow
    // the picture.
    g_simple_action_set_state(action, parameter);
}

void secondary_pressed(GtkGestureClick*, int, double x, double y, gpointer data) {
    Self* self = self_of(data);
    auto* p = priv(self);
    // Brings the action's state in line with the picture before the menu opens, so the mark is on
    // the fit in use. This changes the state without activating the action.
    g_action_group_change_action_state(G_ACTION_GROUP(p->actions.get()), "resize",
                                       g_variant_new_int32(gtk_picture_get_content_fit(p->picture)));
    // An empty rectangle at the click, in the viewer's coordinates, since both the gesture and the
    // popover belong to the viewer. Fractions are cut off: 10.7 becomes 10.
    GdkRectangle point{int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(p->menu), &point);
    gtk_popover_popup(GTK_POPOVER(p->menu));
}

// The result tells GTK whether the drop was accepted.
gboolean on_drop(GtkDropTarget*, const GValue* value, double, double, gpointer data) {
    return viewers::drop_files(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(data), value);
}

}  // namespace

// Virtual operations.

static void image_viewer_initialize(Base* base) {
    Self* self = self_of(base);
    // A second call would append another set of widgets and controllers.
    if (base->initialized) return;
    auto* p = priv(self);
    p->paintable = adopt(GDK_PAINTABLE(corvane_interface_widgets_animation_paintable_new()));
    p->picture = GTK_PICTURE(gtk_picture_new());
    gtk_picture_set_can_shrink(p->picture, TRUE);
    gtk_picture_set_content_fit(p->picture, GTK_CONTENT_FIT_CONTAIN);
    // Needs the picture to exist already; the caption part is skipped this time.
    show_placeholder(self);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(p->picture));
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_hexpand(column, TRUE);
    gtk_box_append(GTK_BOX(column), scroller);
    p->caption = GTK_LABEL(gtk_label_new(""));
    gtk_label_set_wrap(p->caption, TRUE);
    gtk_label_set_justify(p->caption, GTK_JUSTIFY_CENTER);
    gtk_widget_add_css_class(GTK_WIDGET(p->caption), "dim-label");
    gtk_widget_set_margin_bottom(GTK_WIDGET(p->caption), 6);
    // Hidden until show_placeholder has a reason to give, so it takes no space under a picture.
    gtk_widget_set_visible(GTK_WIDGET(p->caption), FALSE);
    gtk_box_append(GTK_BOX(column), GTK_WIDGET(p->caption));
    gtk_box_append(GTK_BOX(self), column);

    GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    g_signal_connect(target, "drop", G_CALLBACK(on_drop), self);
    // The widget takes ownership of the controller, so there is no unref here; the same goes for
    // the click gesture below.
    gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(target));

    auto fits = adopt(g_menu_new());
    // N_ only marks the labels for translation; the lookup happens in the loop, through _().
    const struct { const char* label; gint32 fit; } items[] = {
        {N_("Fill"), GTK_CONTENT_FIT_FILL}, {N_("Contain"), GTK_CONTENT_FIT_CONTAIN},
        {N_("Cover"), GTK_CONTENT_FIT_COVER}, {N_("Scale down"), GTK_CONTENT_FIT_SCALE_DOWN},
    };
    for (auto& item : items) {
        auto entry = adopt(g_menu_item_new(_(item.label), nullptr));
        // The name joins the group prefix and the action name set in the instance init; a change
        // to either breaks the menu. The target is an int32, the parameter type the action
        // expects.
        g_menu_item_set_action_and_target_value(entry.get(), "ImageViewer.resize", g_variant_new_int32(item.fit));
        g_menu_append_item(fits.get(), entry.get());
    }
    auto model = adopt(g_menu_new());
    g_menu_append_section(model.get(), _("Resize methods"), G_MENU_MODEL(fits.get()));
    p->menu = gtk_popover_menu_new_from_model(G_MENU_MODEL(model.get()));
    gtk_popover_set_has_arrow(GTK_POPOVER(p->menu), FALSE);
    // A popover needs a parent to pop up. Under the viewer it also finds the "ImageViewer" action
    // group.
    gtk_box_append(GTK_BOX(self), p->menu);

    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_SECONDARY);
    g_signal_connect(click, "pressed", G_CALLBACK(secondary_pressed), self);
    gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(click));
    // This override does not chain up to real_initialize, so it sets the flag itself, once
    // everything is built. From here on unbind refreshes the view.
    base->initialized = TRUE;
}

static void image_viewer_update_view_content(Base* base) {
    Self* self = self_of(base);
    auto* p = priv(self);
    // Bind can come before initialize, and there is nothing to draw on then. The cell appears at
    // the next update, not when initialize runs.
    if (!p->picture) return;
    // The value is adopted, so its reference is released on each return below. With no row bound
    // the Ref stays empty.
    auto value = base->row ? adopt(corvane_providers_contracts_row_model_get_value_at(base->row, base->column))
                           : Ref<CorvaneProvidersContractsValueObject>();
    if (!value) {
        show_placeholder(self);
        return;
    }
    switch (viewers::kind_of(value.get())) {
    // Other kinds return from the switch, so the cast to a binary value below holds.
    case viewers::ValueKind::Binary: break;
    case viewers::ValueKind::Null: show_placeholder(self, _("(Null)")); return;
    default: show_placeholder(self, _("Not binary data: the image viewer shows pictures stored as bytes.")); return;
    }
    gint32 length = 0;
    guint8* data = corvane_providers_contracts_value_binary_to_bytes(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value.get()),
                                                                   &length);
    // A buffer can come back with a length of 0, so it is freed here; g_free accepts NULL too.
    if (!data || length <= 0) {
        g_free(data);
        show_placeholder(self, _("No bytes: the value is empty."));
        return;
    }
    // The stream now owns the buffer and frees it with g_free, so the paths below must not free it
    // again.
    auto stream = adopt(g_memory_input_stream_new_from_data(data, length, g_free));
    Error error;
    if (corvane_interface_widgets_animation_paintable_load_stream(CORVANE_INTERFACE_WIDGETS_ANIMATION_PAINTABLE(p->paintable.get()), stream.get(), error.out())) {
        // Set again after each load, because a placeholder may have taken the paintable's place.
        gtk_picture_set_paintable(p->picture, p->paintable.get());
        gtk_widget_set_visible(GTK_WIDGET(p->caption), FALSE);
        return;
    }
    // Gives the reader a size in the message, such as 2.0 kB for 2048 bytes.
    CString size(g_format_size(guint64(length)));
    CString reason(g_strdup_printf(_("Not an image: these %s are not in a picture format the viewer can read."), size.get()));
    show_placeholder(self, reason.get());
}

static void image_viewer_import(Base* base, const gchar* filename, GAsyncReadyCallback callback, gpointer user_data) {
    // Text is not enabled here, unlike in the base's import, and a NULL cell is to be filled as
    // binary.
    viewers::ImportRules rules;
    rules.binary = true;
    rules.null_fill = viewers::ImportRules::NullFill::Binary;
    rules.wait_cursor = true;
    rules.refusal = _("The image viewer loads a file only into a binary cell; the text viewer loads one into a text cell.");
    // Tagged with this function's address, which is why the finish function is replaced as well:
    // the base's passes real_import.
    viewers::import_cell(base, filename, rules, reinterpret_cast<gpointer>(image_viewer_import), callback, user_data);
}

static gboolean image_viewer_import_finish(Base* base, GAsyncResult* result, GError** error) {
    return viewers::finish_cell_op(base, result, reinterpret_cast<gpointer>(image_viewer_import), error);
}

// Object.

static void corvane_interface_data_grid_image_viewer_dispose(GObject* object) {
    auto* p = priv(self_of(object));
    // The parent's dispose lets go of the child widgets, so the pointers are dropped first. A
    // later update then stops at its check for a null picture.
    p->picture = nullptr;
    p->caption = nullptr;
    p->menu = nullptr;
    G_OBJECT_CLASS(corvane_interface_data_grid_image_viewer_parent_class)->dispose(object);
}

static void corvane_interface_data_grid_image_viewer_finalize(GObject* object) {
    // GObject frees the private memory without running C++ destructors, so the Ref members are
    // released here.
    corvane::priv_destroy(priv(self_of(object)));
    G_OBJECT_CLASS(corvane_interface_data_grid_image_viewer_parent_class)->finalize(object);
}

static void corvane_interface_data_grid_image_viewer_class_init(CorvaneInterfaceDataGridImageViewerClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->dispose = corvane_interface_data_grid_image_viewer_dispose;
    object_class->finalize = corvane_interface_data_grid_image_viewer_finalize;
    auto* base_class = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE_CLASS(klass);
    // Operations not set here, such as bind, export and dbnull, keep the base's defaults.
    base_class->initialize = image_viewer_initialize;
    base_class->update_view_content = image_viewer_update_view_content;
    base_class->import_file = image_viewer_import;
    base_class->import_finish = image_viewer_import_finish;
}

static void corvane_interface_data_grid_image_viewer_init(Self* self) {
    // GObject hands out zeroed memory but runs no constructors, so the struct is constructed
    // before its Ref members are assigned.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_set_name(GTK_WIDGET(self), "image");
    p->actions = adopt(g_simple_action_group_new());
    // Starts at contain, the same fit initialize gives the picture.
    auto resize = adopt(g_simple_action_new_stateful("resize", G_VARIANT_TYPE_INT32,
                                                     g_variant_new_int32(GTK_CONTENT_FIT_CONTAIN)));
    g_signal_connect(resize.get(), "activate", G_CALLBACK(resize_activated), self);
    // The group keeps its own reference, so the local one may end with this function.
    g_action_map_add_action(G_ACTION_MAP(p->actions.get()), G_ACTION(resize.get()));
    gtk_widget_insert_action_group(GTK_WIDGET(self), "ImageViewer", G_ACTION_GROUP(p->actions.get()));
}

// Returns a floating reference to a viewer without widgets; initialize has to follow.
Self* corvane_interface_data_grid_image_viewer_new(void) {
    return static_cast<Self*>(g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_IMAGE_VIEWER, nullptr));
}
