#include "Interface/Panes/file_pane.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include "Common/private.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Common/ref.hpp"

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
constexpr const char* kWatchKey = "corvane-folder-watch";

// The entries of one folder as a list of GFileInfo (each with its GFile as "standard::file"), kept
// in step with the folder. Files that arrive by a rename, as every atomic save writes them, are
// picked up as well as created ones.
struct FolderWatch {
    corvane::Ref<GFile> folder;
    corvane::Ref<GFileMonitor> monitor;
    corvane::Ref<GCancellable> cancellable = corvane::adopt(g_cancellable_new());
    // Each change the monitor reports for a name gets the next tick: a look-up that finishes after a
    // later change of its name (a file created, then renamed or deleted at once) is out of date and
    // puts nothing in the list, and so is a listing entry for a name that changed while it was read.
    guint64 clock = 0;
    std::unordered_map<std::string, guint64> changed;
    ~FolderWatch() {
        g_cancellable_cancel(cancellable.get());
        if (monitor) g_file_monitor_cancel(monitor.get());
    }
    guint64 touch(const std::string& name) { return changed[name] = ++clock; }
    // Whether what was learnt of `name` at `tick` (0: by the listing) is still the latest.
    bool current(const std::string& name, guint64 tick) const {
        auto it = changed.find(name);
        return it == changed.end() || it->second <= tick;
    }
};

FolderWatch* watch_of(GListStore* store) { return static_cast<FolderWatch*>(g_object_get_data(G_OBJECT(store), kWatchKey)); }

// Hidden entries are not the user's files: the work folders of open model files, the temporary
// files that a save writes before it renames them over the old one, backups ending in "~".
bool shown_entry(GFileInfo* info) {
    const char* name = g_file_info_get_name(info);
    return name && name[0] != '.' && !g_file_info_get_is_hidden(info) && !g_file_info_get_is_backup(info);
}

gint find_entry(GListStore* store, const char* name) {
    for (guint i = 0, n = g_list_model_get_n_items(G_LIST_MODEL(store)); i < n; i++) {
        auto info = corvane::adopt(G_FILE_INFO(g_list_model_get_item(G_LIST_MODEL(store), i)));
        if (g_strcmp0(g_file_info_get_name(info.get()), name) == 0) return gint(i);
    }
    return -1;
}

void put_entry(GListStore* store, GFile* file, GFileInfo* info) {
    if (!shown_entry(info)) return;
    g_file_info_set_attribute_object(info, "standard::file", G_OBJECT(file));
    gint at = find_entry(store, g_file_info_get_name(info));
    if (at >= 0) g_list_store_splice(store, guint(at), 1, reinterpret_cast<gpointer*>(&info), 1);
    else g_list_store_append(store, info);
}

void drop_entry(GListStore* store, GFile* file) {
    corvane::CString name(g_file_get_basename(file));
    if (auto* watch = watch_of(store)) watch->touch(name.get());
    gint at = find_entry(store, name.get());
    if (at >= 0) g_list_store_remove(store, guint(at));
}

// Looks `file` up and puts it into the list, unless its name changed again meanwhile; the callback
// holds a reference to the list.
void add_entry(GListStore* store, GFile* file) {
    auto* watch = watch_of(store);
    corvane::CString name(g_file_get_basename(file));
    struct Lookup {
        corvane::Ref<GListStore> store;
        std::string name;
        guint64 tick;
    };
    auto* lookup = new Lookup{corvane::retain(store), name.get(), watch ? watch->touch(name.get()) : 0};
    g_file_query_info_async(file, kAttributes, G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT,
                            watch ? watch->cancellable.get() : nullptr, [](GObject* source, GAsyncResult* result, gpointer d) {
        std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(d));
        auto info = corvane::adopt(g_file_query_info_finish(G_FILE(source), result, nullptr));
        auto* watch = watch_of(lookup->store.get());
        if (!info || (watch && !watch->current(lookup->name, lookup->tick))) return;  // gone, changed again, or cancelled
        put_entry(lookup->store.get(), G_FILE(source), info.get());
    }, lookup);
}

void folder_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
    auto* store = G_LIST_STORE(data);
    switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        add_entry(store, file);
        break;
    case G_FILE_MONITOR_EVENT_RENAMED:
        drop_entry(store, file);
        if (other) add_entry(store, other);
        break;
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
        drop_entry(store, file);
        break;
    default:
        break;
    }
}

void read_entries(GFileEnumerator* enumerator, GListStore* store);

void entries_read(GObject* source, GAsyncResult* result, gpointer d) {
    auto store = corvane::adopt(G_LIST_STORE(d));
    auto* enumerator = G_FILE_ENUMERATOR(source);
    GList* infos = g_file_enumerator_next_files_finish(enumerator, result, nullptr);
    if (!infos) return;  // done, failed or cancelled
    auto* watch = watch_of(store.get());
    for (GList* l = infos; l; l = l->next) {
        auto* info = G_FILE_INFO(l->data);
        const char* name = g_file_info_get_name(info);
        // A name the monitor reported since the listing began is the monitor's to show or drop.
        if (!name || (watch && !watch->current(name, 0))) continue;
        auto child = corvane::adopt(g_file_enumerator_get_child(enumerator, info));
        if (find_entry(store.get(), name) < 0) put_entry(store.get(), child.get(), info);
    }
    g_list_free_full(infos, g_object_unref);
    read_entries(enumerator, store.get());
}

void read_entries(GFileEnumerator* enumerator, GListStore* store) {
    auto* watch = watch_of(store);
    g_file_enumerator_next_files_async(enumerator, 64, G_PRIORITY_DEFAULT, watch ? watch->cancellable.get() : nullptr,
                                       entries_read, g_object_ref(store));
}

GListModel* folder_list(GFile* folder) {
    GListStore* store = g_list_store_new(G_TYPE_FILE_INFO);
    auto* watch = new FolderWatch();
    watch->folder = corvane::retain(folder);
    g_object_set_data_full(G_OBJECT(store), kWatchKey, watch, [](gpointer w) { delete static_cast<FolderWatch*>(w); });
    // A folder that cannot be watched or read stays empty.
    watch->monitor = corvane::adopt(g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (watch->monitor) g_signal_connect(watch->monitor.get(), "changed", G_CALLBACK(folder_changed), store);
    g_file_enumerate_children_async(folder, kAttributes, G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, watch->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer d) {
            auto store = corvane::adopt(G_LIST_STORE(d));
            auto enumerator = corvane::adopt(g_file_enumerate_children_finish(G_FILE(source), result, nullptr));
            if (enumerator) read_entries(enumerator.get(), store.get());
        }, g_object_ref(store));
    return G_LIST_MODEL(store);
}

// Folders get a child list of their own, made when the row is expanded; a symbolic link is a leaf
// whatever it points to.
GListModel* create_children(gpointer item, gpointer) {
    if (!G_IS_FILE_INFO(item)) return nullptr;
    auto* info = G_FILE_INFO(item);
    if (g_file_info_get_is_symlink(info) || g_file_info_get_file_type(info) != G_FILE_TYPE_DIRECTORY) return nullptr;
    auto* file = G_FILE(g_file_info_get_attribute_object(info, "standard::file"));
    return file ? folder_list(file) : nullptr;
}

char* display_name(GFileInfo* info, gpointer) {
    return G_IS_FILE_INFO(info) ? g_strdup(g_file_info_get_display_name(info)) : nullptr;
}

// The position in the pane's selection of the row at (x, y) of the file view, or
// GTK_INVALID_LIST_POSITION when no row is there.
guint row_at(CorvaneInterfacePanesFilePane* self, gdouble x, gdouble y) {
    auto* p = priv(self);
    GtkWidget* view = GTK_WIDGET(p->fileview);
    GtkTreeListRow* row = nullptr;
    // Up from the widget under the pointer to the row or its cell, whose child is the row's expander;
    // the list itself (below the last row) holds no row there.
    for (GtkWidget* w = gtk_widget_pick(view, x, y, GTK_PICK_DEFAULT); w && w != view && !GTK_IS_LIST_VIEW(w) && !row;
         w = gtk_widget_get_parent(w)) {
        GtkWidget* expander = GTK_IS_TREE_EXPANDER(w) ? w : gtk_widget_get_first_child(w);
        for (int depth = 0; expander && !GTK_IS_TREE_EXPANDER(expander) && depth < 2; depth++)
            expander = gtk_widget_get_first_child(expander);
        if (expander && GTK_IS_TREE_EXPANDER(expander)) row = gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(expander));
    }
    if (!row || !self->selection) return GTK_INVALID_LIST_POSITION;
    GListModel* rows = G_LIST_MODEL(self->selection);
    for (guint i = 0, n = g_list_model_get_n_items(rows); i < n; i++) {
        auto item = corvane::adopt(g_list_model_get_item(rows, i));
        if (item.get() == row) return i;
    }
    return GTK_INVALID_LIST_POSITION;
}

// A right click acts on the row under the pointer: it is selected before the menu opens (none is
// when the pointer is below the rows, and Open and Delete then say what they need).
void fileview_pressed_handler(GtkGestureClick* gesture, gint, gdouble x, gdouble y, gpointer data) {
    auto* self = CORVANE_INTERFACE_PANES_FILE_PANE(data);
    if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)) != GDK_BUTTON_SECONDARY) return;
    auto* p = priv(self);
    if (self->selection) gtk_single_selection_set_selected(self->selection, row_at(self, x, y));
    GdkRectangle rect = {int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(p->popup_menu), &rect);
    gtk_popover_popup(GTK_POPOVER(p->popup_menu));
}

// A double click (or Enter) on a file opens it, on a folder opens or closes it; the row is the one
// activated, selected first.
void fileview_activate_handler(GtkColumnView*, guint position, gpointer data) {
    auto* self = CORVANE_INTERFACE_PANES_FILE_PANE(data);
    if (!self->selection) return;
    auto row = corvane::adopt(g_list_model_get_item(G_LIST_MODEL(self->selection), position));
    if (!GTK_IS_TREE_LIST_ROW(row.get())) return;
    gtk_single_selection_set_selected(self->selection, position);
    auto* tree_row = GTK_TREE_LIST_ROW(row.get());
    if (gtk_tree_list_row_is_expandable(tree_row)) {
        gtk_tree_list_row_set_expanded(tree_row, !gtk_tree_list_row_get_expanded(tree_row));
        return;
    }
    corvane_interface_helpers_action_helper_activate_action("repository", "file-open", nullptr);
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
    gtk_widget_class_bind_template_callback(wc, fileview_activate_handler);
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
    GListModel* root = folder_list(folder.get());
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
