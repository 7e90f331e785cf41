#include "Interface/Objects/catalog_choices.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <memory>
#include <utility>
#include "Common/ref.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Common/main_loop.hpp"

namespace corvane::ui::choices {

namespace {

constexpr const char* kStateKey = "corvane-catalog-choices";
// How long one turn of the main loop may spend putting names into a chooser (a combo makes a menu
// row for each name, which takes a while).
constexpr gint64 kSliceMicroseconds = 8000;
// Names put in between two looks at the clock (a list of names takes them as one change).
constexpr size_t kBatch = 64;

struct State {
    guint generation = 0;  // the fill or read whose outcome counts
    int changing = 0;
    bool pending = false;
};

State& state_of(gpointer target) {
    auto* st = static_cast<State*>(g_object_get_data(G_OBJECT(target), kStateKey));
    if (!st) {
        st = new State;
        g_object_set_data_full(G_OBJECT(target), kStateKey, st, [](gpointer d) { delete static_cast<State*>(d); });
    }
    return *st;
}

GError* no_connection() { return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, _("No connection")); }

using Names = std::vector<std::string>;
using NamesDone = std::function<void(Names, const GError*, bool replaced)>;

// Runs the query for the fill or read `generation` of `key`; `done` gets `replaced` when another one
// counts by then (it leaves the key pending: the caller ends it).
void query(GObject* key, guint generation, Connection* connection, const Source& source, NamesDone done) {
    if (!connection) {
        Error error(no_connection());
        done({}, error.get(), false);
        return;
    }
    struct Call {
        Ref<GObject> key;
        guint generation;
        guint column;
        NamesDone done;
    };
    auto* call = new Call{retain(key), generation, source.column, std::move(done)};
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(
        connection, source.sql.c_str(),
        [](GObject* src, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> c(static_cast<Call*>(data));
            Error error;
            auto table = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(src), result, error.out()));
            if (state_of(c->key.get()).generation != c->generation) {
                c->done({}, nullptr, true);
                return;
            }
            Names names;
            if (table) {
                std::string scratch;
                const guint n = g_list_model_get_n_items(G_LIST_MODEL(table.get()));
                names.reserve(n);
                for (guint row = 0; row < n; row++) {
                    auto text = corvane::dravon::table_model_cell_text(table.get(), row, c->column, scratch);
                    if (text && !text->empty()) names.emplace_back(*text);
                }
            } else if (!error) {
                error.reset(no_connection());
            }
            c->done(std::move(names), table ? nullptr : error.get(), false);
        },
        call);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void clear(GtkComboBoxText* combo) { gtk_combo_box_text_remove_all(combo); }
void add(GtkComboBoxText* combo, const std::string& name) { gtk_combo_box_text_append(combo, name.c_str(), name.c_str()); }
void clear(GtkListStore* store) { gtk_list_store_clear(store); }
void add(GtkListStore* store, const std::string& name) { gtk_list_store_insert_with_values(store, nullptr, -1, 0, name.c_str(), -1); }

std::string shown_id(GtkComboBoxText* combo) { return str_or(gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo))); }
std::string shown_id(GtkListStore*) { return {}; }
// Shows `id` again in a combo the names replaced: from the list, or added to it.
void show_again(GtkComboBoxText* combo, const std::string& id) {
    if (id.empty() || gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) >= 0) return;
    if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id.c_str())) {
        add(combo, id);
        gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id.c_str());
    }
}
void show_again(GtkListStore*, const std::string&) {}
G_GNUC_END_IGNORE_DEPRECATIONS

// A list of names: a slice goes in as one change of the list.
void clear(GtkStringList* list) { gtk_string_list_splice(list, 0, g_list_model_get_n_items(G_LIST_MODEL(list)), nullptr); }
void add(GtkStringList* list, const std::string& name) { gtk_string_list_append(list, name.c_str()); }
std::string shown_id(GtkStringList*) { return {}; }
void show_again(GtkStringList*, const std::string&) {}

// A chooser's own list of names. Its value is the chooser's, apart from the list: the names
// arriving leave it as it is then.
GtkStringList* names_of(CorvaneInterfaceWidgetsNameChooser* chooser) {
    GListModel* names = corvane_interface_widgets_name_chooser_get_names(chooser);
    if (GTK_IS_STRING_LIST(names)) return GTK_STRING_LIST(names);
    auto own = adopt(gtk_string_list_new(nullptr));
    corvane_interface_widgets_name_chooser_set_names(chooser, G_LIST_MODEL(own.get()));
    return own.get();
}
void clear(CorvaneInterfaceWidgetsNameChooser* chooser) { clear(names_of(chooser)); }
void add(CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& name) { add(names_of(chooser), name); }
std::string shown_id(CorvaneInterfaceWidgetsNameChooser*) { return {}; }
void show_again(CorvaneInterfaceWidgetsNameChooser*, const std::string&) {}

// Puts names [from, to) in at once where the target takes a slice as one change.
template <typename Target> void add_range(Target* target, const Names& names, size_t from, size_t to) {
    for (size_t i = from; i < to; i++) add(target, names[i]);
}
void add_range(GtkStringList* list, const Names& names, size_t from, size_t to) {
    std::vector<const char*> texts;
    texts.reserve(to - from + 1);
    for (size_t i = from; i < to; i++) texts.push_back(names[i].c_str());
    texts.push_back(nullptr);
    gtk_string_list_splice(list, g_list_model_get_n_items(G_LIST_MODEL(list)), 0, texts.data());
}
void add_range(CorvaneInterfaceWidgetsNameChooser* chooser, const Names& names, size_t from, size_t to) {
    add_range(names_of(chooser), names, from, to);
}

// What a fill does at its start: the target offers nothing of the previous choice. A chooser's
// value goes with its names then, as a combo's entry does (a name of another schema is not this
// one's); what its page sets meanwhile stays.
template <typename Target> void start(Target* target, bool empty) {
    clear(target);
    if (empty) add(target, "");
}
void start(CorvaneInterfaceWidgetsNameChooser* chooser, bool empty) {
    clear(chooser);
    if (empty) add(chooser, "");
    corvane_interface_widgets_name_chooser_set_value(chooser, "");
}

// Changes `target` as the program, not as the user.
template <typename Target, typename Fn> void change(Target* target, Fn&& fn) {
    auto keep = retain(G_OBJECT(target));
    state_of(target).changing++;
    fn();
    state_of(target).changing--;
}

template <typename Target> struct Slices {
    Ref<GObject> target;
    guint generation;
    Names names;
    size_t next = 0;
    std::string keep;  // the entry shown when the names arrived
    Done done;
};

// Puts the next slice of names in; FALSE once all are in (or the fill was replaced).
template <typename Target> bool put_slice(Slices<Target>& s) {
    auto* target = reinterpret_cast<Target*>(s.target.get());
    State& st = state_of(target);
    if (st.generation != s.generation) {
        if (s.done) s.done(nullptr);  // a later fill puts its names in
        return false;
    }
    const gint64 until = g_get_monotonic_time() + kSliceMicroseconds;
    change(target, [&] {
        do {
            const size_t to = std::min(s.names.size(), s.next + kBatch);
            add_range(target, s.names, s.next, to);
            s.next = to;
        } while (s.next < s.names.size() && g_get_monotonic_time() < until);
    });
    if (s.next < s.names.size()) return true;
    change(target, [&] { show_again(target, s.keep); });
    st.pending = false;
    if (s.done) s.done(nullptr);
    return false;
}

template <typename Target> void fill_target(Target* target, Connection* connection, const Source& source, bool empty, Done done) {
    State& st = state_of(target);
    const guint generation = ++st.generation;
    st.pending = true;
    change(target, [&] { start(target, empty); });
    query(G_OBJECT(target), generation, connection, source, [target = retain(G_OBJECT(target)), generation, empty, done](Names names, const GError* error, bool replaced) {
        if (replaced) {
            if (done) done(nullptr);  // a later fill puts its names in
            return;
        }
        auto* t = reinterpret_cast<Target*>(target.get());
        auto slices = std::make_shared<Slices<Target>>(Slices<Target>{target, generation, std::move(names), 0, shown_id(t), done});
        // What the previous choice listed and what was shown meanwhile go; the shown entry comes back.
        change(t, [&] {
            clear(t);
            if (empty) add(t, "");
        });
        if (error || slices->names.empty()) {
            change(t, [&] { show_again(t, slices->keep); });
            state_of(t).pending = false;
            if (done) done(error);
            return;
        }
        if (!put_slice(*slices)) return;
        corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, [](gpointer data) -> gboolean {
            return put_slice(*static_cast<std::shared_ptr<Slices<Target>>*>(data)->get()) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        }, new std::shared_ptr<Slices<Target>>(slices), [](gpointer data) { delete static_cast<std::shared_ptr<Slices<Target>>*>(data); });
    });
}

}  // namespace

void fill(GtkComboBoxText* combo, Connection* connection, const Source& source, bool empty, Done done) {
    g_return_if_fail(GTK_IS_COMBO_BOX_TEXT(combo));
    fill_target(combo, connection, source, empty, std::move(done));
}

void fill(GtkListStore* store, Connection* connection, const Source& source, bool empty, Done done) {
    g_return_if_fail(GTK_IS_LIST_STORE(store));
    fill_target(store, connection, source, empty, std::move(done));
}

void fill(CorvaneInterfaceWidgetsNameChooser* chooser, Connection* connection, const Source& source, bool empty, Done done) {
    g_return_if_fail(CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(chooser));
    fill_target(chooser, connection, source, empty, std::move(done));
}

void fill(GtkStringList* names, Connection* connection, const Source& source, bool empty, Done done) {
    g_return_if_fail(GTK_IS_STRING_LIST(names));
    fill_target(names, connection, source, empty, std::move(done));
}

void read(GObject* key, Connection* connection, const Source& source,
          std::function<void(std::vector<std::string>, const GError*, bool)> done) {
    g_return_if_fail(G_IS_OBJECT(key));
    State& st = state_of(key);
    const guint generation = ++st.generation;
    st.pending = true;
    query(key, generation, connection, source, [key = retain(key), done](Names names, const GError* error, bool replaced) {
        if (!replaced) state_of(key.get()).pending = false;
        if (done) done(std::move(names), error, replaced);
    });
}

bool changing(gpointer target) {
    auto* st = G_IS_OBJECT(target) ? static_cast<State*>(g_object_get_data(G_OBJECT(target), kStateKey)) : nullptr;
    return st && st->changing > 0;
}

bool pending(gpointer target) {
    auto* st = G_IS_OBJECT(target) ? static_cast<State*>(g_object_get_data(G_OBJECT(target), kStateKey)) : nullptr;
    return st && st->pending;
}

void forget(gpointer target) {
    if (!G_IS_OBJECT(target)) return;
    State& st = state_of(target);
    st.generation++;
    st.pending = false;
}

}  // namespace corvane::ui::choices
