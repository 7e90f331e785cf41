#include "Interface/Objects/catalog_choices.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <utility>
#include "Common/ref.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace corvane::ui::choices {

namespace {

constexpr const char* kStateKey = "corvane-catalog-choices";
// How long one turn of the main loop may spend putting names into a chooser (a combo makes a menu
// row for each name, which takes a while).
constexpr gint64 kSliceMicroseconds = 8000;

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
        do add(target, s.names[s.next++]);
        while (s.next < s.names.size() && g_get_monotonic_time() < until);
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
    change(target, [&] {
        clear(target);
        if (empty) add(target, "");
    });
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
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer data) -> gboolean {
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
