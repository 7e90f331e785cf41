#include "Interface/Panes/file_pane.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/workspace_services.hpp"

struct CorvaneInterfacePanesFilePanePrivate {
    GtkColumnView* fileview = nullptr;
    GtkColumnViewColumn* column_name = nullptr;
    GtkSortListModel* sort_model = nullptr;
    GtkPopoverMenu* popup_menu = nullptr;
    corvane::Ref<GtkTreeListModel> tree;
    std::string location;
    bool has_location = false;
};

namespace {
enum { PROP_0, PROP_LOCATION, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfacePanesFilePane, corvane_interface_panes_file_pane, ADW_TYPE_BIN)
CORVANE_DEFINE_PRIVATE(CorvaneInterfacePanesFilePane, corvane_interface_panes_file_pane)

GObject* expander_get_file_icon(GObject*, GFileInfo* info, const gchar* attribute) {
    if (!G_IS_FILE_INFO(info) || !attribute) return nullptr;
    GObject* value = g_file_info_get_attribute_object(info, attribute);
    return value ? G_OBJECT(g_object_ref(value)) : nullptr;
}

gchar* expander_get_file_name(GObject*, GFileInfo* info, const gchar* attribute) {
    if (!G_IS_FILE_INFO(info) || !attribute) return nullptr;
    return g_file_info_get_attribute_as_string(info, attribute);
}

namespace {

constexpr const char* kAttributes = "standard::*";

GtkDirectoryList* directory_list(GFile* folder) {
    GtkDirectoryList* list = gtk_directory_list_new(kAttributes, folder);
    gtk_directory_list_set_monitored(list, TRUE);
    return list;
}

// Folders get a child list of their own, made when the row is expanded; a symbolic link is a leaf
// whatever it points to.
GListModel* create_children(gpointer item, gpointer) {
    if (!G_IS_FILE_INFO(item)) return nullptr;
    auto* info = G_FILE_INFO(item);
    if (g_file_info_get_is_symlink(info) || g_file_info_get_file_type(info) != G_FILE_TYPE_DIRECTORY) return nullptr;
    auto* file = G_FILE(g_file_info_get_attribute_object(info, "standard::file"));
    return file ? G_LIST_MODEL(directory_list(file)) : nullptr;
}

char* display_name(GFileInfo* info, gpointer) {
    return G_IS_FILE_INFO(info) ? g_strdup(g_file_info_get_display_name(info)) : nullptr;
}

void fileview_pressed_handler(GtkGestureClick* gesture, gint n_press, gdouble x, gdouble y, gpointer data) {
    auto* self = CORVANE_INTERFACE_PANES_FILE_PANE(data);
    guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (button == GDK_BUTTON_SECONDARY) {
        auto* p = priv(self);
        GdkRectangle rect = {int(x), int(y), 0, 0};
        gtk_popover_set_pointing_to(GTK_POPOVER(p->popup_menu), &rect);
        gtk_popover_popup(GTK_POPOVER(p->popup_menu));
    } else if (button == GDK_BUTTON_PRIMARY && n_press == 2) {
        corvane::workspace::activate_action(GTK_WIDGET(self), "repository", "file-open");
    }
}

GdkContentProvider* fileview_drag_prepare_handler(GtkDragSource*, gdouble, gdouble, gpointer data) {
    GValue value = G_VALUE_INIT;
    g_value_init(&value, CORVANE_INTERFACE_PANES_TYPE_FILE_PANE);
    g_value_set_object(&value, data);
    GdkContentProvider* provider = gdk_content_provider_new_for_value(&value);
    g_value_unset(&value);
    return provider;
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_PANES_FILE_PANE(obj);
    if (id == PROP_LOCATION) g_value_set_string(value, corvane_interface_panes_file_pane_get_location(self));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_PANES_FILE_PANE(obj);
    auto* p = priv(self);
    if (p->sort_model) gtk_sort_list_model_set_model(p->sort_model, nullptr);
    p->tree.reset();
    if (p->popup_menu) {
        gtk_widget_unparent(GTK_WIDGET(p->popup_menu));
        p->popup_menu = nullptr;
    }
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_PANES_TYPE_FILE_PANE);
    self->selection = nullptr;
    G_OBJECT_CLASS(corvane_interface_panes_file_pane_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_PANES_FILE_PANE(obj)));
    G_OBJECT_CLASS(corvane_interface_panes_file_pane_parent_class)->finalize(obj);
}

static void corvane_interface_panes_file_pane_class_init(CorvaneInterfacePanesFilePaneClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    props[PROP_LOCATION] = g_param_spec_string("location", nullptr, nullptr, nullptr,
                                               GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);

    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Panes/file.ui");
    gtk_widget_class_bind_template_child_full(wc, "selection", FALSE,
                                              G_STRUCT_OFFSET(CorvaneInterfacePanesFilePane, selection));
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesFilePane, fileview);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesFilePane, column_name);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesFilePane, sort_model);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfacePanesFilePane, popup_menu);
    gtk_widget_class_bind_template_callback(wc, fileview_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, fileview_drag_prepare_handler);
    gtk_widget_class_bind_template_callback(wc, expander_get_file_icon);
    gtk_widget_class_bind_template_callback(wc, expander_get_file_name);
}

static void corvane_interface_panes_file_pane_init(CorvaneInterfacePanesFilePane* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    auto* p = priv(self);
    gtk_widget_set_parent(GTK_WIDGET(p->popup_menu), GTK_WIDGET(p->fileview));
    // Entries keep the listing's order until the user sorts by the column; a sort keeps every
    // entry under its folder.
    GtkExpression* name = gtk_cclosure_expression_new(G_TYPE_STRING, nullptr, 0, nullptr, G_CALLBACK(display_name),
                                                      nullptr, nullptr);
    auto by_name = corvane::adopt(GTK_SORTER(gtk_string_sorter_new(name)));
    gtk_column_view_column_set_sorter(p->column_name, by_name.get());
    GtkSorter* view_sorter = gtk_column_view_get_sorter(p->fileview);
    auto rows = corvane::adopt(gtk_tree_list_row_sorter_new(GTK_SORTER(g_object_ref(view_sorter))));
    gtk_sort_list_model_set_sorter(p->sort_model, GTK_SORTER(rows.get()));
}

GtkWidget* corvane_interface_panes_file_pane_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_PANES_TYPE_FILE_PANE, nullptr));
}

void corvane_interface_panes_file_pane_initialize(CorvaneInterfacePanesFilePane* self, const gchar* location) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(location != NULL);
    auto* p = priv(self);
    p->location = location;
    p->has_location = true;
    auto folder = corvane::adopt(g_file_new_for_path(location));
    GListModel* root = G_LIST_MODEL(directory_list(folder.get()));
    p->tree = corvane::adopt(gtk_tree_list_model_new(root, FALSE, FALSE, create_children, nullptr, nullptr));
    gtk_sort_list_model_set_model(p->sort_model, G_LIST_MODEL(p->tree.get()));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LOCATION]);
}

const gchar* corvane_interface_panes_file_pane_get_location(CorvaneInterfacePanesFilePane* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->has_location ? priv(self)->location.c_str() : nullptr;
}

void corvane_interface_panes_file_pane_close(CorvaneInterfacePanesFilePane* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (p->sort_model) gtk_sort_list_model_set_model(p->sort_model, nullptr);
    p->tree.reset();
}
