/*
 * Filters a listing down to the rows whose texts hold a search, and serves them as a GListModel
 * whose row objects stay at their positions while the values in them change. A search is first
 * turned into a list of listing positions; row objects are filled from the listing only when a
 * view asks for a position, or later when a position comes to stand for another listed row. Each
 * fill stamps the row with its listing position and a fresh revision, which is how views find out
 * that a row object they already hold has new content. A new source or a change in it throws away
 * rows and texts and starts over, while a new search keeps both where it can.
 */
#include "Interface/Objects/Explorer/explorer_rows.hpp"

#include <cstring>
#include <string>
#include <vector>
#include "Common/private.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceObjectsExplorerRows {
    GObject parent_instance;
};

// `shown` and `rows` have the same length whenever items-changed is emitted: position i shows
// listing row shown[i] through the object rows[i]. `texts` is indexed by listing position instead
// and may be shorter than the listing while it is still being read.
struct CorvaneInterfaceObjectsExplorerRowsPrivate {
    corvane::Ref<GListModel> source;
    gulong source_handler = 0;
    std::string search;
    std::vector<guint> shown;                               // listing positions, one per position here
    std::vector<CorvaneProvidersContractsRowModel*> rows;  // owned; null until asked for
    // Per listed row, its values' texts, each ended by a NUL: a search (which has no NUL) found in
    // it lies within one value. Made at the first search of a listing.
    std::vector<std::string> texts;
};

static void list_model_init(GListModelInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsExplorerRows, corvane_interface_objects_explorer_rows, G_TYPE_OBJECT,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsExplorerRows)
                              G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, list_model_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsExplorerRows, corvane_interface_objects_explorer_rows)

namespace {

using Self = CorvaneInterfaceObjectsExplorerRows;
using Row = CorvaneProvidersContractsRowModel;
using corvane::adopt;

// Both are kept as object data on the row itself, so they can be read from a row alone, wherever a
// sorted view has put it.
G_DEFINE_QUARK(corvane-explorer-rows-listed, listed)
G_DEFINE_QUARK(corvane-explorer-rows-revision, revision)

guint next_revision() {
    // One counter serves all lists. It skips 0 when it wraps, because 0 is what a row without a
    // revision reads as: after G_MAXUINT the first increment gives 0 and the second gives 1.
    static guint revision = 0;
    return ++revision ? revision : ++revision;
}

guint n_listed(Self* self) {
    GListModel* source = priv(self)->source.get();
    return source ? g_list_model_get_n_items(source) : 0;
}

// Gives `row` the values and state of the listed row at `index`.
void take_values(Self* self, Row* row, guint index) {
    auto listed = adopt(static_cast<GObject*>(g_list_model_get_item(priv(self)->source.get(), index)));
    auto* values = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row));
    // Cleared before the check below, so a row reused for another listing position never keeps the
    // old values, even when the listed item is no row model.
    gee_abstract_collection_clear(values);
    if (listed && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(listed.get())) {
        auto* from = CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(listed.get());
        GeeArrayList* list = corvane_providers_contracts_row_model_get_values(from);
        gint n = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
        for (gint i = 0; i < n; i++) {
            auto value = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
            gee_abstract_collection_add(values, value.get());
        }
        corvane_providers_contracts_row_model_set_version(row, corvane_providers_contracts_row_model_get_version(from));
    }
    // Stored one higher, since missing object data reads as 0: listing position 0 is kept as 1 and
    // so differs from a row that was never filled.
    g_object_set_qdata(G_OBJECT(row), listed_quark(), GUINT_TO_POINTER(index + 1));
    g_object_set_qdata(G_OBJECT(row), revision_quark(), GUINT_TO_POINTER(next_revision()));
}

// Makes the texts of up to `count` more listed rows; returns whether rows are left.
bool make_texts(Self* self, guint count) {
    auto* p = priv(self);
    guint n = n_listed(self);
    // The number of texts made so far is also the next row to read, so calls carry on where the
    // last one stopped. With 1200 rows and a count of 500 the size goes 500, 1000, 1200, and the
    // calls return true, true, false.
    guint from = guint(p->texts.size());
    // Compared by subtraction because `from + count` would overflow for G_MAXUINT, the count that
    // means all the rest.
    guint to = n - from > count ? from + count : n;
    // Sized before the loop, so an item skipped there leaves an empty text and later texts still
    // line up with their listing positions.
    p->texts.resize(to);
    for (guint i = from; i < to; i++) {
        auto listed = adopt(static_cast<GObject*>(g_list_model_get_item(p->source.get(), i)));
        if (!listed || !CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(listed.get())) continue;
        GeeArrayList* list = corvane_providers_contracts_row_model_get_values(CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(listed.get()));
        gint count = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
        std::string& text = p->texts[i];
        for (gint v = 0; v < count; v++) {
            auto value = adopt(static_cast<CorvaneProvidersContractsValueObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), v)));
            if (!value) continue;
            gchar* s = corvane_providers_contracts_value_object_to_string(value.get());
            if (s) text.append(s);
            // Values "ab" and "cd" become "ab", NUL, "cd", NUL, so a search for "bc" finds nothing
            // across the border.
            text.push_back('\0');
            g_free(s);
        }
    }
    return to < n;
}

bool holds(const std::string& text, const std::string& search) {
    // Searches by length, as a C string search would stop at the NUL after the first value.
    return memmem(text.data(), text.size(), search.data(), search.size()) != nullptr;
}

// The listing positions holding `search`: with `among_shown`, only those shown are looked at (when
// the search only grew, as each row holding the longer text holds the shorter).
std::vector<guint> matching(Self* self, const std::string& search, bool among_shown) {
    auto* p = priv(self);
    guint n = n_listed(self);
    std::vector<guint> out;
    if (search.empty()) {
        out.resize(n);
        for (guint i = 0; i < n; i++) out[i] = i;
        return out;
    }
    // Finishes what earlier partial reads left, so that every index used below has its text.
    if (p->texts.size() != n) make_texts(self, G_MAXUINT);
    if (among_shown) {
        // Reads the positions of the previous search, so callers must replace `shown` only after
        // this returns. The result stays in ascending order on either path.
        for (guint i : p->shown)
            if (holds(p->texts[i], search)) out.push_back(i);
    } else {
        for (guint i = 0; i < n; i++)
            if (holds(p->texts[i], search)) out.push_back(i);
    }
    return out;
}

// Releases only this list's own references; a view still holding a row keeps it alive. The min
// keeps this from growing the vector when `from` lies past its end.
void drop_rows(Self* self, size_t from) {
    auto& rows = priv(self)->rows;
    for (size_t i = from; i < rows.size(); i++)
        if (rows[i]) g_object_unref(rows[i]);
    rows.resize(std::min(from, rows.size()));
}

void reset(Self* self) {
    auto* p = priv(self);
    guint before = guint(p->shown.size());
    drop_rows(self, 0);
    p->texts.clear();
    p->shown = matching(self, p->search, false);
    p->rows.assign(p->shown.size(), nullptr);
    // Emitted last, because handlers may call get_n_items and get_item at once and must meet the
    // new state. Nothing is reported when the list was empty and stays so.
    if (before || !p->shown.empty()) g_list_model_items_changed(G_LIST_MODEL(self), 0, before, guint(p->shown.size()));
}

// The reported range is ignored: a change anywhere shifts listing positions, on which `shown`,
// `texts` and the rows' stamps all depend.
void source_changed(GListModel*, guint, guint, guint, gpointer self) { reset(static_cast<Self*>(self)); }

// ---- GListModel ------------------------------------------------------------------------------------

GType get_item_type(GListModel*) { return CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL; }

guint get_n_items(GListModel* model) { return guint(priv(CORVANE_INTERFACE_OBJECTS_EXPLORER_ROWS(model))->shown.size()); }

gpointer get_item(GListModel* model, guint position) {
    auto* self = CORVANE_INTERFACE_OBJECTS_EXPLORER_ROWS(model);
    auto* p = priv(self);
    if (position >= p->shown.size()) return nullptr;
    // A reference to the slot, so the row made below is stored and later calls for this position
    // return the same object.
    Row*& row = p->rows[position];
    if (!row) {
        row = corvane_providers_contracts_row_model_new();
        take_values(self, row, p->shown[position]);
    }
    return g_object_ref(row);
}

}  // namespace

static void list_model_init(GListModelInterface* iface) {
    iface->get_item_type = get_item_type;
    iface->get_n_items = get_n_items;
    iface->get_item = get_item;
}

// GObject may run dispose more than once, so each step leaves a state in which repeating it does
// nothing.
static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_OBJECTS_EXPLORER_ROWS(obj);
    auto* p = priv(self);
    if (p->source && p->source_handler) g_signal_handler_disconnect(p->source.get(), p->source_handler);
    p->source_handler = 0;
    p->source = {};
    drop_rows(self, 0);
    p->shown.clear();
    G_OBJECT_CLASS(corvane_interface_objects_explorer_rows_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_EXPLORER_ROWS(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_explorer_rows_parent_class)->finalize(obj);
}

static void corvane_interface_objects_explorer_rows_class_init(CorvaneInterfaceObjectsExplorerRowsClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_objects_explorer_rows_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_objects_explorer_rows_new(void) {
    return CORVANE_INTERFACE_OBJECTS_EXPLORER_ROWS(g_object_new(CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_ROWS, nullptr));
}

void corvane_interface_objects_explorer_rows_set_source(Self* self, GListModel* source, const gchar* search) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_ROWS(self));
    g_return_if_fail(source == nullptr || G_IS_LIST_MODEL(source));
    auto* p = priv(self);
    // The handler holds a plain pointer to this object, so it must be disconnected from the old
    // listing before that listing is let go.
    if (p->source && p->source_handler) g_signal_handler_disconnect(p->source.get(), p->source_handler);
    p->source_handler = 0;
    p->source = corvane::retain(source);
    if (source) p->source_handler = g_signal_connect(source, "items-changed", G_CALLBACK(source_changed), self);
    p->search = search ? search : "";
    reset(self);
}

GListModel* corvane_interface_objects_explorer_rows_get_source(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_ROWS(self), nullptr);
    return priv(self)->source.get();
}

gboolean corvane_interface_objects_explorer_rows_set_search(Self* self, const gchar* search, gboolean whole) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_ROWS(self), FALSE);
    auto* p = priv(self);
    std::string text = search ? search : "";
    // Growth may be at either end: from "tab" to "table" or to "a tab" both count, as the old text
    // lies within the new one.
    bool grew = !p->search.empty() && text.find(p->search) != std::string::npos;
    std::vector<guint> shown = matching(self, text, grew);
    p->search = std::move(text);
    // The search was stored above even so, since the next growth test and any reset start from it.
    if (shown == p->shown) return FALSE;
    // From 5 rows to 3, kept is 3 and the signal below says 2 removed at 3; from 3 to 5 it says 2
    // added at 3.
    guint before = guint(p->shown.size()), after = guint(shown.size()), kept = std::min(before, after);
    // The positions that stay take their new rows' values in place; those not asked for yet stay so.
    drop_rows(self, after);
    p->rows.resize(after, nullptr);
    for (guint i = 0; i < kept; i++)
        if (p->rows[i] && shown[i] != p->shown[i]) take_values(self, p->rows[i], shown[i]);
    p->shown = std::move(shown);
    if (whole) g_list_model_items_changed(G_LIST_MODEL(self), 0, before, after);
    else if (before != after) g_list_model_items_changed(G_LIST_MODEL(self), kept, before - kept, after - kept);
    return TRUE;
}

guint corvane_interface_objects_explorer_rows_listed_index_at(Self* self, guint position) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_ROWS(self), G_MAXUINT);
    auto* p = priv(self);
    return position < p->shown.size() ? p->shown[position] : G_MAXUINT;
}

guint corvane_interface_objects_explorer_rows_listed_index_of(Self* self, CorvaneProvidersContractsRowModel* row) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_ROWS(self), G_MAXUINT);
    // Taken from the stamp on the row, not from a search through `rows`.
    guint index = row ? GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(row), listed_quark())) : 0;
    return index ? index - 1 : G_MAXUINT;
}

guint corvane_interface_objects_explorer_rows_revision_of(GObject* row) {
    return row ? GPOINTER_TO_UINT(g_object_get_qdata(row, revision_quark())) : 0;
}

gboolean corvane_interface_objects_explorer_rows_prepare(Self* self, guint count) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_ROWS(self), FALSE);
    // Without a listing this returns FALSE, which ends a caller that repeats until no rows are
    // left.
    return priv(self)->source && make_texts(self, count);
}
