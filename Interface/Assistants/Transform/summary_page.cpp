/*
 * Lists the objects chosen for a transfer, one row each with its source, its target, its mode and
 * what it meets on the target, and puts into words under the list what the run does there. Refresh
 * builds the rows from the options map and starts a worker read of the target when the kept result
 * does not fit the current choices. When that read ends, read_done stores the result, tells the
 * transfer which drops may happen and refreshes again, which fills the last two columns and the
 * note. While a read runs, Next is refused.
 */
#include "Interface/Assistants/Transform/summary_page.hpp"

#include <glib/gi18n-lib.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Transform/transfer_arrivals.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Interface/Assistants/Transform/options_dialog.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
namespace pl = corvane::ui::assistant;
namespace keys = corvane::brennic::transfer;
namespace brt = corvane::brennic::transfer;
using Self = CorvaneInterfaceAssistantsTransformSummaryPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;

// Built with priv_construct in init and destroyed with priv_destroy in finalize, because GObject's
// zeroed private memory alone does not construct the C++ members.
struct CorvaneInterfaceAssistantsTransformSummaryPagePrivate {
    GtkMultiSelection* selection;
    GtkColumnView* view_summary;
    GtkSortListModel* sort_model;
    // The rows on show, with a reference of the page's own; null before the first refresh and
    // after dispose.
    CorvaneProvidersContractsTableModel* model;
    // A weak pointer, not a reference: it turns null when the assistant goes, so the code tests it
    // before it uses it.
    Assistant* assistant;  // owns the page
    GtkLabel* note;        // what the run does on the target: what it drops, the owners it gives
    // The read of the target (a job of the window): what the objects meet there and the owners the
    // run gives them, for the choices `read_for` (tw::choices_of); `failure` when it could not be read.
    Ref<GCancellable> reading;
    // Null until a read has succeeded, and emptied again when refresh finds it out of date.
    // Refresh keeps plain pointers into its objects while it builds the rows, so it must not be
    // replaced during that time.
    std::unique_ptr<corvane::brennic::transfer::Arrivals> arrivals;
    // Both belong to the last finished read. A failure kept with its choices stops refresh from
    // reading again and again with the same outcome; other choices, or a new show of the page,
    // lead to a new read.
    std::string read_for, failure;
};

namespace {
// Declared ahead because the type definition below names it before its body.
void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);
}

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceAssistantsTransformSummaryPage, corvane_interface_assistants_transform_summary_page,
                        CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE,
                        G_ADD_PRIVATE(CorvaneInterfaceAssistantsTransformSummaryPage)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, gridable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformSummaryPage, corvane_interface_assistants_transform_summary_page)

namespace {

// GObject keeps property id 0 for itself, so the first real property is number 1.
enum { PROP_0, PROP_GRID };

GtkColumnView* get_grid(CorvaneInterfaceDataGridIGridable* gridable) { return priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(gridable))->view_summary; }

// Makes an empty cell. The list view reuses cells for other rows, so nothing of a row is set here;
// column_bind_handler does that each time a cell gets a row.
void column_setup_handler(CorvaneInterfaceDataGridIGridable*, GtkSignalListItemFactory*, GtkListItem* item) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // A text wider than its column ends in "…" and shows whole in its tooltip.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_list_item_set_child(item, label);
}

// Fills a reused cell from its row. One handler serves the different columns: which text to take
// comes from the number kept on the column's factory, and a factory without that number reads as
// column 0.
void column_bind_handler(CorvaneInterfaceDataGridIGridable*, GtkSignalListItemFactory* factory, GtkListItem* item) {
    auto* row = static_cast<CorvaneProvidersContractsRowModel*>(gtk_list_item_get_item(item));
    GtkWidget* label = gtk_list_item_get_child(item);
    if (!row || !GTK_IS_LABEL(label)) return;
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.INDEX"));
    const std::string text = pl::text_at(row, index);
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
    // A null tooltip removes the one left by the row this cell showed before.
    gtk_widget_set_tooltip_text(label, text.empty() ? nullptr : text.c_str());
}

void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = get_grid;
    iface->column_setup_handler = column_setup_handler;
    iface->column_bind_handler = column_bind_handler;
}

// Answers the "grid" property with the same view that get_grid gives through the interface.
void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_GRID) g_value_set_object(value, priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(object))->view_summary);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// Runs for the first show. The page counts as completed at once, though refresh may just have
// started a read: it is real_refusal that holds Next back until the read is over.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page);
    corvane_interface_assistants_transform_summary_page_refresh(self);
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Every later show lists the choices as they are then (the user may have gone Back and changed
// them), and what the target holds now.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page);
    // The first show is left to real_initialize, which does its own refresh.
    if (!corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    // With read_for cleared, refresh takes the kept result as out of date even when the choices
    // are the same. A running read is left alone: when it ends, read_done refreshes and the
    // choices are compared then.
    if (!priv(self)->reading) priv(self)->read_for.clear();
    corvane_interface_assistants_transform_summary_page_refresh(self);
}

// Next waits for the target to be read: the run drops only what this page has shown.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    // Only a running read refuses. After a failed one the user may go on, because start_read had
    // already given the transfer an empty set of drops and nothing has filled it since. The text
    // is a new string for the caller.
    if (priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page))->reading)
        return g_strdup(_("The summary is still reading what the target database holds."));
    return nullptr;
}

// The assistant's transformer as a transfer, or null when the window is gone, when there is no
// transformer yet or when it is of another kind. Callers must test the result.
CorvaneBrennicTransformTransfer* transfer_of(Self* self) {
    Assistant* assistant = priv(self)->assistant;
    auto* transformer = assistant ? corvane_interface_assistants_transform_transform_assistant_get_transformer(assistant) : nullptr;
    return transformer && CORVANE_BRENNIC_TRANSFORM_IS_TRANSFER(transformer) ? CORVANE_BRENNIC_TRANSFORM_TRANSFER(transformer) : nullptr;
}

// Passes a missing connection on as a null server, so start_read can test both sides in one place.
CorvaneProvidersContractsServer* profile_of(CorvaneBrennicContractsDatabaseIConnection* connection) {
    return connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
}

// What a read carries to its end. It holds the page weakly, so a slow database does not keep a
// closed page alive. GLib registers a GWeakRef by its address, so the struct stays where it was
// allocated and the reference is cleared before the struct is freed.
struct Reading {
    GWeakRef page;
    Ref<GCancellable> cancellable;
    std::string choices;  // what the read was made for
};

// Ends a read on the main side: takes the result, checks that the page still waits for this read,
// stores the outcome and refreshes. The early returns leak nothing, since the result and the
// carried data are held by smart pointers.
void read_done(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
    // The weak reference is turned into a real one first, which keeps the page alive for the rest
    // of this function.
    auto keep = adopt(static_cast<Self*>(g_weak_ref_get(&reading->page)));
    g_weak_ref_clear(&reading->page);
    Error error;
    // Takes the result over from the task; null means that the read failed or was cancelled, with
    // the reason in error.
    std::unique_ptr<brt::Arrivals> arrivals(static_cast<brt::Arrivals*>(g_task_propagate_pointer(G_TASK(result), error.out())));
    Self* self = keep.get();
    // Stops when the page is gone or no longer waits for this read; dispose, for one, empties its
    // reading. Comparing addresses is enough, because the carried data still holds its cancellable
    // and no newer one can have the same address.
    if (!self || priv(self)->reading.get() != reading->cancellable.get()) return;
    auto* d = priv(self);
    // Emptied before the refresh below, which would otherwise still show the read as running and
    // could not start another.
    d->reading = {};
    // A page whose window went meanwhile (its job cancelled with it) touches nothing more.
    if (!d->assistant) return;
    corvane_interface_assistants_assistant_end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), reading->cancellable.get());
    // The choices as they were when the read began, not as they are now. If the user changed them
    // meanwhile, the refresh below sees the difference and reads again.
    d->read_for = reading->choices;
    d->failure = arrivals ? "" : (error ? error->message : "");
    d->arrivals = std::move(arrivals);
    if (d->arrivals) {
        // Collects only the objects the run would drop and hands them to the transfer, which
        // start_read had left with none. If the choices have changed since, the refresh below
        // starts a new read and so takes these drops back.
        std::set<std::string> drops;
        for (const auto& a : d->arrivals->objects)
            if (a.dropped) drops.insert(brt::drop_key(a));
        if (auto* transfer = transfer_of(self)) brt::show_drops(transfer, std::move(drops));
    }
    corvane_interface_assistants_transform_summary_page_refresh(self);
}

// Reads, on a worker, what the chosen objects meet on the target and the owners the run gives
// them; until it is shown, the run drops nothing. False when there is nothing to read from yet.
bool start_read(Self* self) {
    auto* d = priv(self);
    // Needs a transfer and both servers. Without them nothing is started or changed, and refresh
    // clears read_for so that a later refresh tries again.
    CorvaneBrennicTransformTransfer* transfer = transfer_of(self);
    auto* source = profile_of(corvane_interface_assistants_transform_transform_assistant_get_server_source(d->assistant));
    auto* target = profile_of(corvane_interface_assistants_transform_transform_assistant_get_server_target(d->assistant));
    if (!transfer || !source || !target) return false;
    // Takes back the drops of an earlier read before the new one starts, so that drops found for
    // other choices do not stay in force while it runs or if it fails.
    brt::show_drops(transfer, std::set<std::string>{});
    // Serves three ends: it stops the worker, marks the page as reading and tells read_done
    // whether its read is still the awaited one.
    d->reading = adopt(g_cancellable_new());
    corvane_interface_assistants_assistant_begin_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), d->reading.get(),
                                                     _("The summary is still reading the target database. Stop it and close the window?"),
                                                     _("Nothing has been changed on the target."),
                                                     _("The summary has read the target database. Close the window?"));
    // Owned by the task's callback from here on: read_done frees it. The choices are taken now,
    // together with the options the worker gets.
    auto* reading = new Reading{{}, d->reading, tw::choices_of(d->assistant)};
    g_weak_ref_init(&reading->page, self);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
    // The task gets no source object, since it would hold a reference to it and so keep the page
    // alive until the read ended.
    GTask* task = g_task_new(nullptr, d->reading.get(), read_done, reading);
    // The worker gets its own references to the servers and the options as prepared here on the
    // calling thread, so it does not touch the page or the assistant's live map while the user
    // changes them.
    corvane::run_in_thread(task, [source = retain(source), target = retain(target), options = brt::options_of(options)](GTask* t, GCancellable* c) {
        auto out = std::make_unique<brt::Arrivals>();
        GError* error = nullptr;
        // On success the task owns the result, and the given function deletes it if nobody
        // collects it. On failure the task takes the error over.
        if (brt::read_arrivals(source.get(), target.get(), options, c, *out, &error))
            g_task_return_pointer(t, out.release(), [](gpointer p) { delete static_cast<brt::Arrivals*>(p); });
        else
            g_task_return_error(t, error);
    });
    // Gives up this function's reference to the task.
    g_object_unref(task);
    return true;
}

// What the objects need that the target lacks (made first), and what the transfer leaves out.
std::string needs_text(const brt::Arrivals& arrivals, const std::string& database) {
    // Joins names with a comma and a space: "a" and "b" become "a, b", and an empty list gives an
    // empty text.
    auto joined = [](const std::vector<std::string>& list) {
        std::string out;
        for (const auto& item : list) out += (out.empty() ? "" : ", ") + item;
        return out;
    };
    std::string out;
    // Each of the three parts appears only when its list has names, and brings its own line break
    // in front because it follows the text of note_text.
    if (!arrivals.made_first.empty()) {
        CString text(g_strdup_printf(_("Made first in “%s”, which lacks them and the objects need them: %s."), database.c_str(),
                                     joined(arrivals.made_first).c_str()));
        out += "\n" + std::string(text.get());
    }
    if (!arrivals.left_out.empty()) {
        CString text(g_strdup_printf(_("Left out (the transfer does not copy them): %s."), joined(arrivals.left_out).c_str()));
        out += "\n" + std::string(text.get());
    }
    if (!arrivals.bound.empty()) {
        CString text(g_strdup_printf(_("Copied as they are, though their bodies or settings name their old schema (they still work on it): %s."),
                                     joined(arrivals.bound).c_str()));
        out += "\n" + std::string(text.get());
    }
    return out;
}

// What the run does to the objects of the target, and the owners it gives, in words.
std::string note_text(Self* self) {
    auto* d = priv(self);
    // The order of these tests matters: a running read hides an older outcome, a failure comes
    // before the missing result it leaves behind, and without any result there is nothing to say.
    if (d->reading) return _("Reading what the target database holds…");
    if (!d->failure.empty()) {
        CString text(g_strdup_printf(_("What the target database holds could not be read: %s. The transfer drops nothing there."),
                                     d->failure.c_str()));
        return text.get();
    }
    if (!d->arrivals) return "";
    const std::string database = tw::side_database(d->assistant, true);
    std::string dropped, replaced, kept_tables, kept_views;
    // Sorts the objects into four lists. An existing table that is not dropped goes to
    // kept_tables, and any other kept kind to kept_views. A dropped function or procedure counts
    // as replaced, other dropped kinds as dropped. For example, a dropped "table" whose target is
    // "sales.orders" adds "table sales.orders" to dropped. An object that is neither there nor
    // dropped enters no list.
    for (const auto& a : d->arrivals->objects) {
        if (a.exists && !a.dropped) {
            // There already, and left as it is ("Drop target objects before create" is off).
            std::string& list = a.what == "table" ? kept_tables : kept_views;
            list += (list.empty() ? "" : ", ") + a.what + " " + a.target;
        }
        if (!a.dropped) continue;
        std::string& list = a.what == "function" || a.what == "procedure" ? replaced : dropped;
        list += (list.empty() ? "" : ", ") + a.what + " " + a.target;
    }
    std::string out;
    if (!dropped.empty()) {
        CString text(g_strdup_printf(_("Dropped in “%s” before they are made again: %s. Nothing else is dropped with them: an object that "
                                       "depends on one of them and is not in this list stops that object's transfer, and the output names it."),
                                     database.c_str(), dropped.c_str()));
        out += text.get();
    }
    if (!replaced.empty()) {
        CString text(g_strdup_printf(_("Replaced in “%s”: %s."), database.c_str(), replaced.c_str()));
        out += (out.empty() ? "" : "\n") + std::string(text.get());
    }
    if (!kept_tables.empty()) {
        GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
        // Tells whether rows are copied into the kept tables. An empty value counts as "true"; any
        // other value selects the sentence that says no rows are copied.
        const std::string records = tw::get(options, "OPTION|RESULT|RECORD");
        CString text(g_strdup_printf(records.empty() || records == "true"
                                         ? _("Already in “%s” and kept as they are (nothing drops them): %s. The source's rows are added "
                                             "to the rows they hold.")
                                         : _("Already in “%s” and kept as they are (nothing drops them): %s. No rows are copied into them."),
                                     database.c_str(), kept_tables.c_str()));
        out += (out.empty() ? "" : "\n") + std::string(text.get());
    }
    if (!kept_views.empty()) {
        CString text(g_strdup_printf(_("Already in “%s” and kept as they are (nothing drops them): %s. They are not made again: their "
                                       "transfer fails, and the output says so."),
                                     database.c_str(), kept_views.c_str()));
        out += (out.empty() ? "" : "\n") + std::string(text.get());
    }
    // Looks at all objects again, because the lists above do not show whether an object is new.
    bool any_there = false;
    for (const auto& a : d->arrivals->objects) any_there = any_there || a.exists;
    // An empty object list is left out, as the sentence speaks of "these objects".
    if (!any_there && !d->arrivals->objects.empty()) {
        CString text(g_strdup_printf(_("None of these objects is in “%s” yet: nothing there is dropped or replaced."), database.c_str()));
        out += text.get();
    }
    if (!d->arrivals->objects.empty()) {
        CString text(g_strdup_printf(_("The objects made get the owner shown: their source's owner where “%s” has that role, else “%s”, "
                                       "the role the transfer connects as."),
                                     database.c_str(), d->arrivals->target_role.c_str()));
        out += (out.empty() ? "" : "\n") + std::string(text.get());
    }
    out += needs_text(*d->arrivals, database);
    return out;
}

// What `a` meets on the target, as the summary says it.
std::string arrival_text(const brt::Arrival& a) {
    // The same split as in note_text, so a row and the note agree: a missing object is "New", an
    // existing one that stays is "Kept", a dropped function is "Replaced" and a dropped table is
    // "Dropped and made again".
    if (!a.exists) return _("New");
    if (!a.dropped) return _("Kept");
    if (a.what == "function" || a.what == "procedure") return _("Replaced");
    return _("Dropped and made again");
}

void save_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save(assistant, nullptr, nullptr);
}
void save_as_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save_prompt(assistant, nullptr, nullptr);
}
// Opens the options dialog and refreshes once it is destroyed, however it was closed. The target
// is read again only if the choices differ by then. The connection ends with the page, so a dialog
// that outlives it calls nothing.
void options_clicked(GtkButton*, Self* self) {
    Assistant* assistant = priv(self)->assistant;
    if (!assistant) return;
    GtkWidget* dialog = GTK_WIDGET(corvane_interface_assistants_transform_options_dialog_new(assistant));
    // The options decide what the run drops: the summary says it again once they are set.
    g_signal_connect_object(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, Self* self) {
                                if (priv(self)->assistant) corvane_interface_assistants_transform_summary_page_refresh(self);
                            }),
                            self, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

// May run more than once, so each step leaves its field empty and does nothing the second time.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(object);
    auto* d = priv(self);
    // The worker may still be running after this. With reading emptied, read_done no longer finds
    // its read awaited and leaves the page alone.
    if (d->reading) g_cancellable_cancel(d->reading.get());
    d->reading = {};
    // Must be unregistered while the address is still known: otherwise the assistant's end would
    // write null into the memory of a freed page.
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
    g_clear_object(&d->model);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_summary_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    // Before the parent's finalize, which ends with the instance's memory being freed, private
    // part included.
    priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_transform_summary_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_summary_page_class_init(CorvaneInterfaceAssistantsTransformSummaryPageClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = get_property;
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    // Takes over a property that an interface or parent class already declares; its value comes
    // from get_property above.
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_GRID, "grid");
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
}

// Builds the widgets only. The assistant is not known yet, since construct sets it after the
// object has been made, so nothing here may use it.
static void corvane_interface_assistants_transform_summary_page_init(Self* self) {
    auto* d = priv_construct(priv(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Summary"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    d->view_summary = pl::new_sorted_grid(&d->sort_model);
    // The view shows the selection, which wraps the sorted list, which in turn wraps the rows.
    // Refresh therefore swaps only the innermost model, and the outer two stay in place.
    d->selection = gtk_multi_selection_new(G_LIST_MODEL(d->sort_model));
    gtk_column_view_set_model(d->view_summary, GTK_SELECTION_MODEL(d->selection));
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_widget_set_size_request(scrolled, -1, 160);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(d->view_summary));
    gtk_box_append(GTK_BOX(self), scrolled);
    d->note = GTK_LABEL(gtk_label_new(""));
    // The note can name many objects, so it wraps, and its text can be selected for copying.
    gtk_label_set_wrap(d->note, TRUE);
    gtk_label_set_xalign(d->note, 0);
    gtk_label_set_selectable(d->note, TRUE);
    // Hidden until refresh has something to say, so an empty label takes no room.
    gtk_widget_set_visible(GTK_WIDGET(d->note), FALSE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(d->note));

    GtkWidget* bar = tw::toolbar();
    GtkWidget* save = tw::tool_button("document-save-symbolic", _("Save profile"), _("Save profile to file"));
    g_signal_connect(save, "clicked", G_CALLBACK(save_clicked), self);
    gtk_box_append(GTK_BOX(bar), save);
    GtkWidget* save_as = tw::tool_button("document-save-as-symbolic", _("Save profile as"), _("Save profile to file"));
    g_signal_connect(save_as, "clicked", G_CALLBACK(save_as_clicked), self);
    gtk_box_append(GTK_BOX(bar), save_as);
    GtkWidget* options = tw::tool_button("emblem-system-symbolic", _("Options"), _("Customize options"));
    g_signal_connect(options, "clicked", G_CALLBACK(options_clicked), self);
    gtk_box_append(GTK_BOX(bar), options);
    corvane_interface_widgets_toolbar_set_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(bar), GTK_ICON_SIZE_LARGE);
    gtk_box_append(GTK_BOX(self), bar);
    tw::when_shown(GTK_WIDGET(self), shown);
}

// Makes the page for the given type and ties it to its assistant. A null assistant gives null. No
// rows are made here: they come with the first show.
Self* corvane_interface_assistants_transform_summary_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    d->assistant = assistant;
    // Cleared when the window goes, also while a pending callback still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    return self;
}

Self* corvane_interface_assistants_transform_summary_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_summary_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SUMMARY_PAGE, assistant);
}

// Rebuilds the list and the note from the options as they are now. The steps depend on each other:
// the chosen objects give the schemas, these give the placement, then the kept read is used or a
// new one started, and only then are rows and note written, as both say whether a read is running.
// Without an assistant nothing changes.
void corvane_interface_assistants_transform_summary_page_refresh(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(self));
    auto* d = priv(self);
    if (!d->assistant) return;
    auto model = adopt(pl::new_list({{"type", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"mode", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"arrival", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"owner", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}}));
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
    // In the order of the columns made above. The rows below are filled by the same numbers, 0 for
    // the type to 5 for the owner, so a new column must be added in all these places and in the
    // loop's count.
    const char* titles[] = {_("Type"), _("Source"), _("Target"), _("Mode"), _("On the target"), _("Owner")};
    for (gint i = 0; i < 6; i++) {
        auto* column = static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i));
        corvane_providers_contracts_column_model_set_title(column, titles[i]);
        // Gee's get hands out a reference of its own, which is given back here.
        g_object_unref(column);
    }
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
    // The chosen objects (those with a mode), each once, and the schemas of those the run moves.
    const std::string source_schema = tw::get(options, "OPTION|SOURCE|SCHEMA");
    // The database the run reads: the objects named below are read there, whatever database the
    // keys of an earlier choice name (a key holds no database, and the run reads no other).
    const std::string source_database = tw::side_database(d->assistant, false);
    bool source_database_chosen = false;
    std::vector<keys::ObjectKey> chosen;
    std::set<std::string> seen, schemas;
    GeeSet* key_set = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(key_set));
    while (gee_iterator_next(it)) {
        CString raw(static_cast<gchar*>(gee_iterator_get(it)));
        std::string key = raw ? raw.get() : "";
        // Settings of the whole run share the map with the keys of single objects and are passed
        // over.
        if (key.find("OPTION|") != std::string::npos) continue;
        auto parsed = keys::parse_object_key(key);
        if (!parsed) continue;
        const std::string mode_key = keys::object_key(parsed->kind, parsed->schema, parsed->name, "MODE");
        // An object can have several keys, such as MODE, NAME, FIELDS and RECORDS. All of them
        // lead to the same mode key, so the first one met adds the object and the others find it
        // in seen. An object without a mode key was not chosen and gets no row.
        if (!tw::has(options, mode_key) || !seen.insert(mode_key).second) continue;
        // A database's row is the one below, made for the source database alone.
        if (parsed->kind == "database" && !source_database.empty()) {
            // Only remembers that the source database itself was chosen; a database of another
            // name is dropped from the list without a trace.
            source_database_chosen = source_database_chosen || parsed->name == source_database;
            continue;
        }
        // A key without a schema names an object of the source's schema.
        if (keys::moved_kind(parsed->kind)) schemas.insert(parsed->schema.empty() ? source_schema : parsed->schema);
        chosen.push_back(*parsed);
    }
    // The iterator and the key set both came with a reference of their own.
    g_object_unref(it);
    g_object_unref(key_set);
    // Each row names where its object arrives, as the run places it: a database's objects in the
    // target database, a schema's in the schema they go to, an object under its target name, in the
    // schema it goes to when that is not its own or the objects come from several schemas.
    const keys::Placement placement(source_schema, tw::get(options, "OPTION|TARGET|SCHEMA"), schemas);
    // What the objects meet on the target, once read for these very choices; read otherwise.
    const std::string choices = tw::choices_of(d->assistant);
    // Finds an object's arrival by kind, source schema and name, for example
    // "table|public|orders". The pointers lead into the kept read and are used only within this
    // call.
    std::map<std::string, const brt::Arrival*> arriving;
    // Three cases: a result for these choices is used, a running read is waited for, and otherwise
    // a new read starts. A read that failed for these same choices is not repeated: read_done
    // calls refresh, so repeating it here would go round without end.
    if (d->read_for == choices && d->arrivals) {
        for (const auto& a : d->arrivals->objects) arriving[a.kind + "|" + a.schema + "|" + a.name] = &a;
    } else if (!d->reading && (d->read_for != choices || d->failure.empty())) {
        // The old outcome goes before the new read starts, so the note cannot speak of choices
        // that no longer hold.
        d->failure.clear();
        d->arrivals.reset();
        // Nothing could be read yet, so the next refresh must try again.
        if (!start_read(self)) d->read_for.clear();
    }
    const std::string target_database = tw::get(options, "OPTION|TARGET|DATABASE");
    // One row names the database the run reads and the one it writes, whenever it reads anything.
    if (!source_database.empty() && (source_database_chosen || !schemas.empty())) {
        auto row = adopt(pl::append_row(model.get()));
        pl::set_text_at(row.get(), 0, "database");
        pl::set_text_at(row.get(), 1, source_database);
        // With no target database named, the row shows the source's name on both sides.
        pl::set_text_at(row.get(), 2, target_database.empty() ? source_database : target_database);
        pl::set_text_at(row.get(), 3, _("Automatic"));
    }
    for (const auto& object : chosen) {
        const auto* parsed = &object;
        auto key_of = [&](const char* setting) { return keys::object_key(parsed->kind, parsed->schema, parsed->name, setting); };
        const std::string mode_key = key_of("MODE");
        // Only the exact value "true" means advanced; any other value lists the object as
        // automatic.
        const bool advanced = tw::get(options, mode_key) == "true";
        std::string source = parsed->schema.empty() ? parsed->name : parsed->schema + "." + parsed->name;
        std::string target = parsed->name;
        if (parsed->kind == "database") {
            // Reached only when the source database has no name, because otherwise the loop above
            // keeps database keys out of the chosen objects.
            if (!target_database.empty()) target = target_database;
        } else if (parsed->kind == "schema") {
            target = placement.target_schema_of(parsed->name);
        } else if (keys::moved_kind(parsed->kind)) {
            // The run takes a new name only from an object in the advanced mode.
            if (advanced && tw::has(options, key_of("NAME"))) {
                // Strips blanks on a copy, as g_strstrip changes its text in place. A name of
                // blanks only counts as none, and the object keeps its own.
                CString given(g_strstrip(g_strdup(tw::get(options, key_of("NAME")).c_str())));
                if (*given.get()) target = given.get();
            }
            // An empty schema is resolved to its source schema first. If "orders" goes from
            // "public" to "sales", the row shows "sales.orders". If it stays in "public", it shows
            // "orders", or "public.orders" when the objects come from several schemas.
            const std::string from = placement.source_schema_of(parsed->schema);
            const std::string to = placement.target_schema_of(from);
            if (!to.empty() && (placement.several() || to != from)) target = to + "." + target;
        }
        std::string mode = _("Automatic");
        if (advanced) {
            // A missing setting means no limit: with neither fields nor records given, the text is
            // "Advanced(All fields, All rows)".
            std::string fields = tw::has(options, key_of("FIELDS")) ? tw::get(options, key_of("FIELDS")) : _("All fields");
            std::string records = tw::has(options, key_of("RECORDS")) ? tw::get(options, key_of("RECORDS")) : _("All rows");
            CString text(g_strdup_printf(_("Advanced(%s, %s)"), fields.c_str(), records.c_str()));
            mode = text.get();
        }
        auto row = adopt(pl::append_row(model.get()));
        pl::set_text_at(row.get(), 0, parsed->kind);
        pl::set_text_at(row.get(), 1, source);
        pl::set_text_at(row.get(), 2, target);
        pl::set_text_at(row.get(), 3, mode);
        // Only these kinds are looked up in the read, so rows for databases and schemas leave the
        // last two columns empty.
        if (keys::moved_kind(parsed->kind)) {
            // Must be put together just like the keys of arriving, with the schema resolved, or an
            // object whose key names no schema would not be found.
            auto found = arriving.find(parsed->kind + "|" + placement.source_schema_of(parsed->schema) + "|" + parsed->name);
            if (found != arriving.end()) {
                pl::set_text_at(row.get(), 4, arrival_text(*found->second));
                pl::set_text_at(row.get(), 5, found->second->owner);
            } else if (d->reading) {
                // Stands in until read_done refreshes. After a failed read the cell stays empty
                // and the note gives the reason.
                pl::set_text_at(row.get(), 4, "…");
            }
        }
    }
    // Taken after a read may have started above, so that it can say that one is running.
    const std::string note = note_text(self);
    gtk_label_set_text(d->note, note.c_str());
    gtk_widget_set_visible(GTK_WIDGET(d->note), !note.empty());
    // The list is emptied while make_grid sets up the view for the new model, and gets its rows
    // afterwards, so no old row is bound to a cell in between.
    gtk_sort_list_model_set_model(d->sort_model, nullptr);
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), model.get(), nullptr, 0);
    gtk_sort_list_model_set_model(d->sort_model, G_LIST_MODEL(model.get()));
    // Takes the page's own reference and releases the former rows; the local one ends with this
    // function.
    g_set_object(&d->model, model.get());
}

// Borrowed, and replaced at each refresh: a caller that keeps it longer needs its own reference.
// Null before the first refresh.
CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_summary_page_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(self), nullptr);
    return priv(self)->model;
}

// True from the start of a read until read_done has taken its result, the same time in which Next
// is refused.
gboolean corvane_interface_assistants_transform_summary_page_get_reading(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(self), FALSE);
    return priv(self)->reading ? TRUE : FALSE;
}

// The text belongs to the label and lasts only until the next refresh sets another; it is empty
// while the note is hidden.
const gchar* corvane_interface_assistants_transform_summary_page_get_note(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(self), nullptr);
    return gtk_label_get_text(priv(self)->note);
}
