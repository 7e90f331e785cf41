/*
 * Shows the connection's schemas as a tree with their tables and views below, from which a
 * selection can be dragged out as comma-separated qualified names. initialize asks for the schemas
 * and builds the tree when the answer arrives; create_children then supplies the rows under a
 * schema, reading them from the catalogue when needed. Both answers come later, so they carry the
 * generation they were asked under and are dropped if detach has raised it since or the view was
 * disposed.
 */
#include "Interface/Builder/entity_view.hpp"

#include <string>
#include <vector>

#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"

using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// The C++ members make construction and destruction by hand necessary. The two template children
// are bound by field name and must match the ids in entity.ui.
struct CorvaneInterfaceBuilderEntityViewPrivate {
    // Template children.
    GtkColumnView* entities = nullptr;
    GtkMultiSelection* selection = nullptr;

    Ref<Connection> connection;
    Ref<GtkTreeListModel> tree;
    Ref<GtkWidget> child;
    guint generation = 0;  // counts the listings: an answer for an older one is dropped
    bool disposed = false;
};

namespace {
enum { PROP_0, PROP_CHILD, N_PROPS };
GParamSpec* props[N_PROPS];
GtkBuildableIface* parent_buildable = nullptr;
void buildable_init(GtkBuildableIface* iface);
}  // namespace

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceBuilderEntityView, corvane_interface_builder_entity_view, GTK_TYPE_WIDGET,
                        G_ADD_PRIVATE(CorvaneInterfaceBuilderEntityView) G_IMPLEMENT_INTERFACE(GTK_TYPE_BUILDABLE, buildable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderEntityView, corvane_interface_builder_entity_view)

namespace {

using Self = CorvaneInterfaceBuilderEntityView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_ENTITY_VIEW(o)
namespace b = corvane::builder;

// Only schemas list anything: their tables, then their views, read without blocking when the row
// opens (the user's schemas open by themselves, the server's own when the user opens them).
GListModel* create_children(gpointer item, gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    // NULL tells GtkTreeListModel that the row is a leaf, so tables and views get no expander.
    if (p->disposed || !CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(item)) return nullptr;
    auto* object = CORVANE_BRENNIC_META_MODEL_META_OBJECT(item);
    GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    if (b::is_filled(object) || !p->connection) {
        b::append_children(object, store, true);
        // Here the content is already known, so an empty schema becomes a leaf instead of a row
        // that opens onto nothing.
        if (g_list_model_get_n_items(G_LIST_MODEL(store)) == 0) {
            g_object_unref(store);
            return nullptr;
        }
        return G_LIST_MODEL(store);
    }
    // The callback needs the view, the schema and the list alive until the read ends, whatever
    // happens to the tree meanwhile. The reference the list was created with is not used up by
    // this: it goes to the tree with the return value.
    auto keep = corvane::retain(self);
    auto held = corvane::retain(object);
    auto rows = corvane::retain(store);
    guint generation = p->generation;
    b::fill_object(p->connection.get(), object, [keep, held, rows, generation](const GError* error) {
        Self* self = keep.get();
        // Example: the first initialize raises generation to 1 and a schema read starts under 1. A
        // second initialize makes it 2, so the late answer for 1 neither fills its list nor shows
        // its error.
        if (priv(self)->disposed || generation != priv(self)->generation) return;
        if (error) b::show_error(GTK_WIDGET(self), error->message);
        // A failed read still lists what the schema holds.
        b::append_children(held.get(), rows.get(), true);
    });
    // Returned while still empty, as the answer is not in yet; the rows show up when the callback
    // appends to this same list. A schema that proves empty therefore stays expandable, unlike in
    // the branch above.
    return G_LIST_MODEL(store);
}

// Positions count the visible rows of the flattened tree, whose items are GtkTreeListRow wrappers
// around the objects. Both getters return a new reference, dropped on return, so the result is
// borrowed and meant for use at once.
MetaObject* object_at(Self* self, guint position) {
    auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(priv(self)->selection), position)));
    if (!GTK_IS_TREE_LIST_ROW(item.get())) return nullptr;
    auto object = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(item.get()))));
    // The tree keeps the object.
    return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object.get()) ? CORVANE_BRENNIC_META_MODEL_META_OBJECT(object.get()) : nullptr;
}

// ---- template callbacks ----------------------------------------------------------------------------

// The chosen tables and views in the tree's order as qualified names, a part quoted when it would not
// read back bare ("public.orders", "public.\"Order Items\""); no content when no table or view is chosen.
GdkContentProvider* entities_drag_prepare_handler(GtkDragSource*, double, double, gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    if (!p->selection) return nullptr;
    GtkBitset* bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(p->selection));
    std::string text;
    GtkBitsetIter iter;
    guint position = 0;
    // The bitset yields positions in ascending order, so the names follow the tree and not the
    // order in which the rows were clicked.
    for (bool more = gtk_bitset_iter_init_first(&iter, bits, &position); more; more = gtk_bitset_iter_next(&iter, &position)) {
        MetaObject* object = object_at(self, position);
        // A chosen schema row adds nothing, not even the tables below it; those count when they
        // are chosen themselves.
        if (!object || CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object)) continue;
        if (!CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object) && !CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) continue;
        text += b::bare_qualified(p->connection.get(), corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(object)),
                                  corvane::str_or(corvane_brennic_meta_model_meta_object_get_schema(object)));
        text += ",";
    }
    gtk_bitset_unref(bits);
    // Without content GTK starts no drag. Otherwise the text ends in one comma too many: orders
    // and items chosen in public give "public.orders,public.items,", and pop_back removes the last
    // character.
    if (text.empty()) return nullptr;
    text.pop_back();
    return gdk_content_provider_new_typed(G_TYPE_STRING, text.c_str());
}

// A cell is set up once and then bound again for different rows as the list scrolls, so setup must
// not depend on an object.
void column_object_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) { b::tree_cell_setup(item); }
void column_object_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    b::tree_cell_bind(item, "corvane-object-others", false);
}

// ---- buildable and properties ----------------------------------------------------------------------

void add_child(GtkBuildable* buildable, GtkBuilder* builder, GObject* child, const char* type) {
    // Objects that are no widgets, such as event controllers, are passed to the inherited
    // implementation, which knows how to attach them.
    if (!GTK_IS_WIDGET(child)) {
        parent_buildable->add_child(buildable, builder, child, type);
        return;
    }
    auto* self = SELF(buildable);
    priv(self)->child = corvane::retain(GTK_WIDGET(child));
    gtk_widget_set_parent(GTK_WIDGET(child), GTK_WIDGET(self));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_CHILD]);
}

void buildable_init(GtkBuildableIface* iface) {
    parent_buildable = static_cast<GtkBuildableIface*>(g_type_interface_peek_parent(iface));
    iface->add_child = add_child;
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_CHILD: g_value_set_object(value, priv(SELF(obj))->child.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_CHILD: corvane_interface_builder_entity_view_set_child(SELF(obj), GTK_WIDGET(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// Cuts the view off from its present listing; initialize uses it to start over and dispose to
// stop. Raising generation makes answers still under way stale. The selection has to let go of its
// model too, or its own reference would keep the old tree alive after the reset.
void detach(Self* self) {
    auto* p = priv(self);
    p->generation++;
    if (p->selection) gtk_multi_selection_set_model(p->selection, nullptr);
    p->tree.reset();
}

}  // namespace

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    p->disposed = true;
    // Needs the bound selection, so it comes before the template is disposed, which clears that
    // pointer.
    detach(self);
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(self))) gtk_widget_unparent(child);
    p->child.reset();
    gtk_widget_dispose_template(GTK_WIDGET(self), CORVANE_INTERFACE_BUILDER_TYPE_ENTITY_VIEW);
    p->connection.reset();
    G_OBJECT_CLASS(corvane_interface_builder_entity_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_entity_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_entity_view_class_init(CorvaneInterfaceBuilderEntityViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    oc->get_property = get_property;
    oc->set_property = set_property;
    props[PROP_CHILD] = g_param_spec_object("child", nullptr, nullptr, GTK_TYPE_WIDGET,
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);

    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_layout_manager_type(wc, GTK_TYPE_BOX_LAYOUT);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Builder/entity.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderEntityView, entities);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderEntityView, selection);
    gtk_widget_class_bind_template_callback(wc, entities_drag_prepare_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_bind_handler);
}

static void corvane_interface_builder_entity_view_init(Self* self) {
    // Comes before the template is loaded, since loading stores the bound children in this struct.
    corvane::priv_construct(priv(self));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(gtk_widget_get_layout_manager(GTK_WIDGET(self))), GTK_ORIENTATION_VERTICAL);
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceBuilderEntityView* corvane_interface_builder_entity_view_new(void) {
    return SELF(g_object_new(CORVANE_INTERFACE_BUILDER_TYPE_ENTITY_VIEW, nullptr));
}

void corvane_interface_builder_entity_view_initialize(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_ENTITY_VIEW(self));
    g_return_if_fail(connection != NULL);
    auto* p = priv(self);
    p->connection = corvane::retain(connection);
    // Empties the view at once, so rows of an earlier connection are not left standing while the
    // new listing is read.
    detach(self);
    // Has to be read after detach, which raises the number: on the first call it goes from 0 to 1
    // and the callback carries 1. Read before, it would be 0 and the answer would be dropped as
    // stale.
    guint generation = p->generation;
    auto keep = corvane::retain(self);
    b::list_schemas(GTK_WIDGET(self), connection, [keep, generation](std::vector<Ref<CorvaneBrennicMetaModelMetaSchema>> schemas) {
        Self* self = keep.get();
        auto* p = priv(self);
        if (p->disposed || generation != p->generation) return;
        GListStore* root = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
        for (auto& schema : schemas) g_list_store_append(root, schema.get());
        // Schemas that start expanded ask create_children for their rows, which uses the
        // connection and the generation; both are already in place here. An empty listing gives a
        // tree without rows.
        p->tree = b::open_tree(p->connection.get(), G_LIST_MODEL(root), create_children, self);
        g_object_unref(root);
        gtk_multi_selection_set_model(p->selection, G_LIST_MODEL(p->tree.get()));
    });
}

GtkWidget* corvane_interface_builder_entity_view_get_child(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_ENTITY_VIEW(self), nullptr);
    return priv(self)->child.get();
}

void corvane_interface_builder_entity_view_set_child(Self* self, GtkWidget* child) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_ENTITY_VIEW(self));
    auto* p = priv(self);
    // Setting the same child again sends no notification. A new one is merely referenced: giving a
    // widget its place in the view is done in add_child.
    if (p->child.get() == child) return;
    p->child = corvane::retain(child);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_CHILD]);
}
