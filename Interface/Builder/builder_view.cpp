/*
 * Assembles a SELECT statement from a notebook of clause pages and shows it in an editor pane that
 * the user may also change by hand. A page's change runs expr_changed_handler, which has
 * build_statements gather the pages' texts and puts the result into the pane, or asks first when
 * the pane holds a hand edit. A hand edit is recognised by comparing the pane with the private
 * built string, so the two have to be written together. Bringing a page to the front refills its
 * picker from the connection, which initialize must have supplied by then.
 */
#include "Interface/Builder/builder_view.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_actions.hpp"
#include "Interface/Builder/from_view.hpp"
#include "Interface/Builder/group_view.hpp"
#include "Interface/Builder/having_view.hpp"
#include "Interface/Builder/limit_view.hpp"
#include "Interface/Builder/order_view.hpp"
#include "Interface/Builder/select_view.hpp"
#include "Interface/Builder/where_view.hpp"
#include "Interface/Dialogs/message_box.hpp"

using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Page = CorvaneInterfaceBuilderExpressionView;

// Holds C++ members, so it has to be constructed before use and destroyed by hand. The template
// children are looked up by field name: renaming one means renaming its id in builder.ui too.
struct CorvaneInterfaceBuilderBuilderViewPrivate {
    // Template children.
    GtkNotebook* book = nullptr;
    Page* from = nullptr;
    Page* select = nullptr;
    Page* where = nullptr;
    Page* having = nullptr;
    Page* group = nullptr;
    Page* order = nullptr;
    Page* limit = nullptr;

    CorvaneInterfaceBuilderBuilderActions* actions = nullptr;  // owned
    corvane::Ref<Connection> connection;
    corvane::Ref<GtkWidget> child;
    std::string built;    // the statement last put into the statement pane
    bool asking = false;  // the question about a hand edit is open
    bool disposed = false;
};

namespace {
// GObject reserves property id 0, so real ids start at 1 and props[0] stays unused.
enum { PROP_0, PROP_ACTIVE, PROP_CHILD, N_PROPS };
GParamSpec* props[N_PROPS];
GtkBuildableIface* parent_buildable = nullptr;
void buildable_init(GtkBuildableIface* iface);
}  // namespace

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceBuilderBuilderView, corvane_interface_builder_builder_view, GTK_TYPE_WIDGET,
                        G_ADD_PRIVATE(CorvaneInterfaceBuilderBuilderView) G_IMPLEMENT_INTERFACE(GTK_TYPE_BUILDABLE, buildable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderBuilderView, corvane_interface_builder_builder_view)

namespace {

using Self = CorvaneInterfaceBuilderBuilderView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_BUILDER_VIEW(o)

std::string text_of(Page* page) {
    corvane::CString text(corvane_interface_builder_expression_view_expression(page));
    return corvane::str_or(text.get());
}

// A page that is not bound counts as unchanged, which leaves its clause out of the statement.
bool dirty(Page* page) { return page && corvane_interface_builder_expression_view_get_dirty(page); }

// What the page brought to the front picks from: the FROM page the connection's tables and views,
// every other page the columns of the tables chosen in FROM (the SELECT page with "All columns(*)").
void refill(Self* self, GtkWidget* page) {
    auto* p = priv(self);
    // Pages come and go while the template builds, before there is anything to list.
    if (!p->connection || !p->from || !CORVANE_INTERFACE_BUILDER_IS_EXPRESSION_VIEW(page)) return;
    auto* values = corvane_interface_builder_expression_view_get_values(CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(page));
    if (page == GTK_WIDGET(p->from)) {
        corvane_interface_builder_popover_values_load_entities(values);
        return;
    }
    // The mapping is read from FROM at the moment a page comes to the front, so tables added since
    // the last visit are picked up by the other pages. The reference is owned here and dropped on
    // return.
    auto map = corvane::adopt(corvane_interface_builder_from_view_get_entity_mapping(CORVANE_INTERFACE_BUILDER_FROM_VIEW(p->from)));
    corvane_interface_builder_popover_values_load_columns_with_alias(values, map.get(), page == GTK_WIDGET(p->select));
}

// ---- template callbacks ----------------------------------------------------------------------------

void switch_page_handler(GtkNotebook*, GtkWidget* page, guint, gpointer data) { refill(SELF(data), page); }

std::string pane_text(Self* self) {
    if (!self->statement) return {};
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(self->statement->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    corvane::CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return corvane::str_or(text.get());
}

// Stores the text in built and puts that same string into the pane. Setting the pane without
// updating built would make statement_edited take the program's own text for a hand edit.
void show_built(Self* self) {
    corvane::CString text(corvane_interface_builder_builder_view_build_statements(self));
    priv(self)->built = corvane::str_or(text.get());
    corvane_interface_editor_code_view_set_text(self->statement, priv(self)->built.c_str());
}

// A page changed: the statement pane shows the statement built anew, unless the user edited the pane
// by hand; then the user is asked before the edit is replaced, and a kept edit stays.
void expr_changed_handler(Page*, Page*, gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    if (!self->statement) return;
    if (!corvane::builder::statement_edited(self)) {
        show_built(self);
        return;
    }
    // One question at a time: pages can go on changing while it is open, and those changes are not
    // lost, since "Build again" reads the pages when it is answered.
    if (p->asking) return;
    p->asking = true;
    // The answer comes later, so the callback holds a reference that keeps the view's memory
    // valid. The view may still have been disposed meanwhile, which is why disposed and statement
    // are tested again in the callback.
    auto keep = corvane::retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), _("Build the statement again from the pages?"),
                             _("The statement was edited by hand. Building it again from the pages replaces the edit."),
                             {_("Keep my edit"), _("Build again")}, [keep](int answer) {
                                 Self* self = keep.get();
                                 priv(self)->asking = false;
                                 if (priv(self)->disposed || !self->statement) return;
                                 // Answers follow the order of the button labels: 0 is "Keep my
                                 // edit", 1 is "Build again". Other answers leave the pane as it
                                 // is, and as it still differs from built, the next page change
                                 // asks again.
                                 if (answer == 1) show_built(self);
                             });
}

// ---- buildable -------------------------------------------------------------------------------------

void add_child(GtkBuildable* buildable, GtkBuilder* builder, GObject* child, const char* type) {
    // Widgets are laid out as direct children of this view; other objects, such as event
    // controllers, go to the implementation inherited from GtkWidget. With several widgets each
    // one is parented, but the "child" property ends up holding the last.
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
    // Taken before add_child is replaced for this class, so that add_child can still reach the
    // inherited behaviour for children that are no widgets.
    parent_buildable = static_cast<GtkBuildableIface*>(g_type_interface_peek_parent(iface));
    iface->add_child = add_child;
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_ACTIVE: g_value_set_object(value, corvane_interface_builder_builder_view_get_active(self)); break;
    case PROP_CHILD: g_value_set_object(value, priv(self)->child.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_CHILD: corvane_interface_builder_builder_view_set_child(SELF(obj), GTK_WIDGET(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

}  // namespace

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    // Set first, so that an answer to the open question arriving during or after the teardown
    // finds the view closed and leaves the pane alone.
    p->disposed = true;
    // Has to come before the children go: a notebook losing its pages can switch to another one,
    // which would send refill into pages that are being torn down. Dispose may run more than once,
    // and book is NULL after the template was disposed.
    if (p->book) g_signal_handlers_disconnect_by_func(p->book, reinterpret_cast<gpointer>(switch_page_handler), self);
    // Every widget laid out here goes, whether or not it is the kept child.
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(self))) gtk_widget_unparent(child);
    p->child.reset();
    gtk_widget_dispose_template(GTK_WIDGET(self), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW);
    // The view can outlive its dispose through other references; pane_text and
    // expr_changed_handler test statement for NULL to notice that.
    self->paned = nullptr;
    self->statement = nullptr;
    G_OBJECT_CLASS(corvane_interface_builder_builder_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // The actions are released while the private struct still exists; priv_destroy then ends its
    // C++ members, and the parent's finalize comes last because it leads to the instance memory
    // being freed.
    if (p->actions) corvane_interface_builder_builder_actions_unref(p->actions);
    p->actions = nullptr;
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_builder_builder_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_builder_view_class_init(CorvaneInterfaceBuilderBuilderViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    oc->get_property = get_property;
    oc->set_property = set_property;
    props[PROP_ACTIVE] = g_param_spec_object("active", nullptr, nullptr, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW,
                                             GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_CHILD] = g_param_spec_object("child", nullptr, nullptr, GTK_TYPE_WIDGET,
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);

    // The template names these classes as text, and GtkBuilder finds a class by name once its type
    // is registered. Without these calls, loading the template could fail on a page type nothing
    // had used yet.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_FROM_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_SELECT_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_WHERE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_GROUP_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_HAVING_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_ORDER_VIEW);
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_LIMIT_VIEW);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_layout_manager_type(wc, GTK_TYPE_BOX_LAYOUT);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Builder/builder.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceBuilderBuilderView, paned);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceBuilderBuilderView, statement);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, book);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, from);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, select);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, where);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, having);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, group);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, order);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderBuilderView, limit);
    // The macro registers the callback under the function's own name, so renaming a handler means
    // changing its name in builder.ui as well.
    gtk_widget_class_bind_template_callback(wc, switch_page_handler);
    gtk_widget_class_bind_template_callback(wc, expr_changed_handler);
}

static void corvane_interface_builder_builder_view_init(Self* self) {
    // Must run before the template is loaded: loading writes the bound children into the private
    // struct and can already emit signals whose handlers read it. Constructing afterwards would
    // wipe those pointers.
    auto* p = corvane::priv_construct(priv(self));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(gtk_widget_get_layout_manager(GTK_WIDGET(self))), GTK_ORIENTATION_VERTICAL);
    gtk_widget_init_template(GTK_WIDGET(self));
    // The statement reads like the user's other SQL: their font, scheme and indentation.
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting && self->statement)
        corvane_interface_editor_code_view_initialize(self->statement, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    p->actions = corvane_interface_builder_builder_actions_new(self);
    // Widgets below this view can now activate the actions under the "builder." prefix.
    gtk_widget_insert_action_group(GTK_WIDGET(self), "builder",
                                   G_ACTION_GROUP(corvane_interface_builder_builder_actions_get_group(p->actions)));
}

CorvaneInterfaceBuilderBuilderView* corvane_interface_builder_builder_view_new(void) {
    return corvane_interface_builder_builder_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW);
}

CorvaneInterfaceBuilderBuilderView* corvane_interface_builder_builder_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

void corvane_interface_builder_builder_view_initialize(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(self));
    g_return_if_fail(connection != NULL);
    auto* p = priv(self);
    // Stored before the pages are initialized, and in any case before the refill below, which
    // returns without doing anything while there is no connection.
    p->connection = corvane::retain(connection);
    const gint n = gtk_notebook_get_n_pages(p->book);
    for (gint i = 0; i < n; i++) {
        GtkWidget* page = gtk_notebook_get_nth_page(p->book, i);
        if (!CORVANE_INTERFACE_BUILDER_IS_EXPRESSION_VIEW(page)) continue;
        corvane_interface_builder_expression_view_initialize(CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(page), connection,
                                                             page == GTK_WIDGET(p->from));
    }
    // The page in front got no switch with a connection: its picker is filled now, so its menu's
    // "Insert" offers something before any other page was visited.
    if (GtkWidget* page = GTK_WIDGET(corvane_interface_builder_builder_view_get_active(self))) refill(self, page);
}

gchar* corvane_interface_builder_builder_view_build_statements(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(self), nullptr);
    auto* p = priv(self);
    // SELECT and FROM are written even when their pages are empty, so the result need not be a
    // statement a server would accept; has_table lets a caller check the FROM part.
    std::string out = "SELECT " + text_of(p->select) + " \n";
    out += "FROM " + text_of(p->from) + " \n";
    // A clause that was used is written while it has something to say: a keyword alone would cut
    // the statement short.
    auto clause = [](Page* page, const char* keyword, const char* end) {
        // Both tests are needed: an untouched page is skipped whatever its text, and a changed one
        // is skipped once it is blank again. A WHERE page whose conditions were all removed, with
        // the text " \n", therefore adds nothing rather than a lone "WHERE ".
        if (!dirty(page)) return std::string();
        std::string text = text_of(page);
        if (text.find_first_not_of(" \n") == std::string::npos) return std::string();
        return keyword + text + end;
    };
    out += clause(p->where, "WHERE ", " \n");
    // This order is the one SQL demands, GROUP BY before HAVING, and does not follow the order of
    // the fields in the private struct.
    out += clause(p->group, "GROUP BY ", " \n");
    out += clause(p->having, "HAVING ", " \n");
    out += clause(p->order, "ORDER BY ", "\n");
    // Gets no keyword here, so the page's own text has to bring its words along.
    out += clause(p->limit, "", "\n");
    return g_strdup(out.c_str());
}

Page* corvane_interface_builder_builder_view_get_active(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(self), nullptr);
    auto* p = priv(self);
    if (!p->book) return nullptr;
    gint current = gtk_notebook_get_current_page(p->book);
    // The notebook gives -1 when it has no page. The type test then turns both that case and a
    // page of another kind into NULL.
    GtkWidget* page = current < 0 ? nullptr : gtk_notebook_get_nth_page(p->book, current);
    return CORVANE_INTERFACE_BUILDER_IS_EXPRESSION_VIEW(page) ? CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(page) : nullptr;
}

GtkWidget* corvane_interface_builder_builder_view_get_child(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(self), nullptr);
    return priv(self)->child.get();
}

void corvane_interface_builder_builder_view_set_child(Self* self, GtkWidget* child) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(self));
    auto* p = priv(self);
    // The property is declared with explicit notify, so GObject sends nothing by itself: the same
    // child again is silent, and a new one is notified below.
    if (p->child.get() == child) return;
    p->child = corvane::retain(child);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_CHILD]);
}

namespace corvane::builder {

bool statement_edited(CorvaneInterfaceBuilderBuilderView* view) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(view), false);
    const std::string text = pane_text(view);
    // The comparison is exact, blanks included: with "SELECT a" in built, a pane of "SELECT a, b"
    // or "SELECT  a" is an edit, while a pane of nothing but blanks and line ends is none and gets
    // replaced without a question.
    return text.find_first_not_of(" \t\r\n") != std::string::npos && text != priv(view)->built;
}

std::string statement_made(CorvaneInterfaceBuilderBuilderView* view) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(view), std::string());
    // Builds afresh instead of returning built, so the result is right even when no page change
    // has filled the pane yet or the user emptied it.
    if (statement_edited(view)) return pane_text(view);
    corvane::CString text(corvane_interface_builder_builder_view_build_statements(view));
    return corvane::str_or(text.get());
}

bool has_table(CorvaneInterfaceBuilderBuilderView* view) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(view), false);
    // Looks at the FROM page and not at the pane, so a table written into the statement by hand
    // does not count.
    return text_of(priv(view)->from).find_first_not_of(" \n") != std::string::npos;
}

}  // namespace corvane::builder
