#include "Interface/Objects/Table/PostgreSQL/revealed_selection.hpp"

#include <algorithm>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/main_loop.hpp"

// Rows shown at once when a new list is shown: about what a tab shows without scrolling.
constexpr guint kFirst = 16;
// Rows added per idle turn after the first ones: each costs the widgets of its cells, so a turn
// stays short; a list view makes widgets for about 200 rows around what it shows, so once kHead
// rows are shown the rest follows at once (it needs no new widgets).
constexpr guint kStep = 8;
constexpr guint kHead = 256;

struct _CorvaneInterfaceObjectsRevealedSelection {
    GObject parent_instance;
};

struct CorvaneInterfaceObjectsRevealedSelectionPrivate {
    corvane::Ref<GtkSelectionModel> inner;
    gulong items_handler = 0;
    gulong selection_handler = 0;
    guint inner_n = 0;         // the inner model's items, as of its last change
    guint limit = G_MAXUINT;   // rows shown while a new list is shown step by step
    bool replacing = false;    // between begin_replace() and end_replace()
    guint source = 0;          // the idle turn that shows the next rows
};

static void list_model_init(GListModelInterface* iface);
static void selection_model_init(GtkSelectionModelInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsRevealedSelection, corvane_interface_objects_revealed_selection, G_TYPE_OBJECT,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsRevealedSelection)
                              G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, list_model_init)
                              G_IMPLEMENT_INTERFACE(GTK_TYPE_SELECTION_MODEL, selection_model_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsRevealedSelection, corvane_interface_objects_revealed_selection)

namespace {

using Self = CorvaneInterfaceObjectsRevealedSelection;

#define SELF(o) CORVANE_INTERFACE_OBJECTS_REVEALED_SELECTION(o)

guint shown(Self* self) {
    auto* p = priv(self);
    return p->replacing ? 0 : std::min(p->limit, p->inner_n);
}

void emit(Self* self, guint position, guint removed, guint added) {
    if (removed || added) g_list_model_items_changed(G_LIST_MODEL(self), position, removed, added);
}

void stop(Self* self) {
    auto* p = priv(self);
    if (p->source) g_source_remove(p->source);
    p->source = 0;
}

// Shows rows up to `target` (at most all of them); when all are shown, changes are passed on as they come.
void show_up_to(Self* self, guint target) {
    auto* p = priv(self);
    guint before = shown(self);
    target = std::min(target, p->inner_n);
    if (target >= p->inner_n) {
        stop(self);
        p->limit = G_MAXUINT;
    } else if (target > before) {
        p->limit = target;
    }
    if (target > before) emit(self, before, 0, target - before);
}

gboolean step(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    guint now = shown(self);
    guint next = now + kStep >= kHead ? p->inner_n : now + kStep;
    if (next >= p->inner_n) p->source = 0;  // show_up_to must not remove the source that is running
    show_up_to(self, next);
    return p->source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void items_changed(GListModel* inner, guint position, guint removed, guint added, Self* self) {
    auto* p = priv(self);
    const guint limit = shown(self);
    const bool all = p->limit == G_MAXUINT;
    p->inner_n = g_list_model_get_n_items(inner);
    if (p->replacing) return;  // shown when the new list is complete (end_replace)
    if (all) {
        emit(self, position, removed, added);
        return;
    }
    // Part of the list is shown: a change beyond it changes nothing shown (and when it leaves no row
    // beyond, the list is all shown and later changes are passed on).
    if (position >= limit) {
        if (limit >= p->inner_n) show_up_to(self, G_MAXUINT);
        return;
    }
    guint gone = std::min(removed, limit - position);
    p->limit = limit - gone + added;
    if (p->limit >= p->inner_n) {
        stop(self);
        p->limit = G_MAXUINT;
    }
    emit(self, position, gone, added);
}

void selection_changed(GtkSelectionModel*, guint position, guint n, Self* self) {
    guint limit = shown(self);
    if (position >= limit || n == 0) return;
    gtk_selection_model_selection_changed(GTK_SELECTION_MODEL(self), position, std::min(n, limit - position));
}

GtkSelectionModel* inner(gpointer self) { return priv(SELF(self))->inner.get(); }

}  // namespace

static void list_model_init(GListModelInterface* iface) {
    iface->get_item_type = [](GListModel* model) -> GType { return g_list_model_get_item_type(G_LIST_MODEL(inner(model))); };
    iface->get_n_items = [](GListModel* model) -> guint { return shown(SELF(model)); };
    iface->get_item = [](GListModel* model, guint position) -> gpointer {
        return position < shown(SELF(model)) ? g_list_model_get_item(G_LIST_MODEL(inner(model)), position) : nullptr;
    };
}

// Selecting goes to the page's selection, whose changes come back through selection_changed.
static void selection_model_init(GtkSelectionModelInterface* iface) {
    iface->is_selected = [](GtkSelectionModel* model, guint position) -> gboolean {
        return position < shown(SELF(model)) && gtk_selection_model_is_selected(inner(model), position);
    };
    iface->get_selection_in_range = [](GtkSelectionModel* model, guint position, guint n) {
        return gtk_selection_model_get_selection_in_range(inner(model), position, n);
    };
    iface->select_item = [](GtkSelectionModel* model, guint position, gboolean unselect_rest) {
        return gtk_selection_model_select_item(inner(model), position, unselect_rest);
    };
    iface->unselect_item = [](GtkSelectionModel* model, guint position) { return gtk_selection_model_unselect_item(inner(model), position); };
    iface->select_range = [](GtkSelectionModel* model, guint position, guint n, gboolean unselect_rest) {
        return gtk_selection_model_select_range(inner(model), position, n, unselect_rest);
    };
    iface->unselect_range = [](GtkSelectionModel* model, guint position, guint n) {
        return gtk_selection_model_unselect_range(inner(model), position, n);
    };
    iface->select_all = [](GtkSelectionModel* model) { return gtk_selection_model_select_all(inner(model)); };
    iface->unselect_all = [](GtkSelectionModel* model) { return gtk_selection_model_unselect_all(inner(model)); };
    iface->set_selection = [](GtkSelectionModel* model, GtkBitset* selected, GtkBitset* mask) {
        return gtk_selection_model_set_selection(inner(model), selected, mask);
    };
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    stop(self);
    if (p->inner) {
        g_signal_handler_disconnect(p->inner.get(), p->items_handler);
        g_signal_handler_disconnect(p->inner.get(), p->selection_handler);
        p->inner.reset();
    }
    G_OBJECT_CLASS(corvane_interface_objects_revealed_selection_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_revealed_selection_parent_class)->finalize(obj);
}

static void corvane_interface_objects_revealed_selection_class_init(CorvaneInterfaceObjectsRevealedSelectionClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_objects_revealed_selection_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_objects_revealed_selection_new(GtkSelectionModel* selection) {
    g_return_val_if_fail(GTK_IS_SELECTION_MODEL(selection), nullptr);
    auto* self = SELF(g_object_new(CORVANE_INTERFACE_OBJECTS_TYPE_REVEALED_SELECTION, nullptr));
    auto* p = priv(self);
    p->inner = corvane::retain(selection);
    p->inner_n = g_list_model_get_n_items(G_LIST_MODEL(selection));
    p->items_handler = g_signal_connect(selection, "items-changed", G_CALLBACK(items_changed), self);
    p->selection_handler = g_signal_connect(selection, "selection-changed", G_CALLBACK(selection_changed), self);
    return self;
}

void corvane_interface_objects_revealed_selection_begin_replace(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_REVEALED_SELECTION(self));
    auto* p = priv(self);
    if (p->replacing) return;
    stop(self);
    guint before = shown(self);
    p->replacing = true;
    p->limit = G_MAXUINT;
    emit(self, 0, before, 0);
}

void corvane_interface_objects_revealed_selection_end_replace(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_REVEALED_SELECTION(self));
    auto* p = priv(self);
    if (!p->replacing) return;
    p->replacing = false;
    p->inner_n = g_list_model_get_n_items(G_LIST_MODEL(p->inner.get()));
    // The new list: its first rows now, the others in idle turns.
    p->limit = std::min(p->inner_n, kFirst);
    if (p->limit >= p->inner_n) p->limit = G_MAXUINT;
    else p->source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, step, self, nullptr);
    emit(self, 0, 0, shown(self));
}

void corvane_interface_objects_revealed_selection_show_through(Self* self, guint position) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_REVEALED_SELECTION(self));
    if (priv(self)->replacing) return;
    show_up_to(self, position == G_MAXUINT ? G_MAXUINT : position + 1);
}

gboolean corvane_interface_objects_revealed_selection_get_pending(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_REVEALED_SELECTION(self), FALSE);
    return priv(self)->replacing || priv(self)->source != 0;
}
