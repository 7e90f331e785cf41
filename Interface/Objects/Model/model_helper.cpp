/*
 * Sets cairo colours, measures text lines, supplies translated labels, and runs the dialogs that
 * load, save or export a model. The dialog entry points go through run_dialog(), which packs the
 * dialog, the diagram, the purpose and an optional completion callback into a heap record and
 * returns while the dialog is still open. answered() takes over that record when the dialog ends,
 * does the file work and reports the outcome. Loading goes one step further: the record passes on
 * to the loader's callback, so the outcome is reported only once reading has ended.
 */
#include "Interface/Objects/Model/model_helper.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>

#include <memory>
#include <string>

#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Common/ref.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Repository/repository_services.hpp"

// Carries no state of its own: the functions below take what they work on as arguments, not an
// instance.
struct _CorvaneInterfaceModelModelHelper {
    GObject parent_instance;
};
G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelModelHelper, corvane_interface_model_model_helper, G_TYPE_OBJECT)
static void corvane_interface_model_model_helper_class_init(CorvaneInterfaceModelModelHelperClass*) {}
static void corvane_interface_model_model_helper_init(CorvaneInterfaceModelModelHelper*) {}

void corvane_interface_model_model_helper_set_color(cairo_t* ctx, const GdkRGBA* color, const gdouble* factor) {
    g_return_if_fail(ctx != NULL);
    g_return_if_fail(color != NULL);
    // Only the alpha is scaled: a colour with alpha 0.8 and a factor of 0.5 is set at 0.4, while
    // red, green and blue stay as given.
    cairo_set_source_rgba(ctx, color->red, color->green, color->blue, factor ? color->alpha * *factor : color->alpha);
}

gdouble corvane_interface_model_model_helper_get_line_height(PangoLayout* layout) {
    g_return_val_if_fail(PANGO_IS_LAYOUT(layout), 0);
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0)) {
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        // Pango counts 1024 units to the pixel and both operands are integers, so the height is
        // cut to whole pixels: 17920 units give 17, not 17.5.
        return logical.height / PANGO_SCALE;
    }
    // Pango returns -1 when no height was set on the layout, and the integer division turns that
    // into 0.
    return pango_layout_get_height(layout) / PANGO_SCALE;
}

namespace {

// The position in the table is the enum value, so inserting or reordering entries shifts the
// labels of the values after them. N_() only marks the strings for translation; label_of() looks
// the translation up on each call.
const char* const edge_labels[] = {
    N_("Open"), N_("Solid"), N_("Solid filled with color"), N_("Diamond"), N_("Diamond filled with color"),
    N_("Oval"), N_("Oval filled with color"), N_("Minimum zero, maximum one"), N_("Minimum one, maximum one"),
    N_("Minimum zero, maximum many"), N_("Minimum one, maximum many"),
};
const char* const notation_labels[] = {N_("Crow's foot"), N_("IDEF1X"), N_("UML")};

// The bound comes from the table's own length: with the eleven edge labels, 10 gives the last one
// and 11 gives "". The empty result is allocated too, so the caller frees every result the same
// way.
template <std::size_t N> gchar* label_of(const char* const (&labels)[N], int value) {
    if (value < 0 || std::size_t(value) >= N) return g_strdup("");
    return g_strdup(g_dgettext(GETTEXT_PACKAGE, labels[value]));
}

}  // namespace

gchar* corvane_interface_model_model_helper_enum_line_edge_style(AdwEnumListItem* item) {
    g_return_val_if_fail(ADW_IS_ENUM_LIST_ITEM(item), nullptr);
    return label_of(edge_labels, adw_enum_list_item_get_value(item));
}

gchar* corvane_interface_model_model_helper_enum_notation_type(AdwEnumListItem* item) {
    g_return_val_if_fail(ADW_IS_ENUM_LIST_ITEM(item), nullptr);
    return label_of(notation_labels, adw_enum_list_item_get_value(item));
}

// --- File dialogs ---------------------------------------------------------------------------------

namespace {

using corvane::CString;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

enum class Purpose { Load, Save, Export };

// What one dialog needs until it is answered. Its references keep the dialog and the diagram alive
// even if the page is closed in the meantime.
struct Pending {
    Ref<CorvaneInterfaceCompatFileDialog> dialog;
    Ref<CorvaneInterfaceModelDiagram> diagram;
    Purpose purpose;
    corvane::model::DialogDone done;
    void finish(corvane::model::DialogOutcome outcome, const GError* error) {
        // The callback is empty when the dialog was started through the plain C functions, and
        // calling an empty std::function would throw.
        if (done) done(outcome, error);
    }
};

// Gives NULL for a diagram that is not placed in a window; the dialog then has no parent.
GtkWindow* window_of(CorvaneInterfaceModelDiagram* diagram) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(diagram));
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// Returns a new list that the caller owns. Order matters, because run_dialog() makes the first
// entry the default filter.
GListModel* filter_list(Purpose purpose) {
    GListStore* store = g_list_store_new(GTK_TYPE_FILE_FILTER);
    if (purpose != Purpose::Export) {
        corvane_interface_archives_model_archive_add_filters(store);
        return G_LIST_MODEL(store);
    }
    auto filter = [&](const char* name, std::initializer_list<const char*> patterns) {
        auto f = corvane::adopt(gtk_file_filter_new());
        gtk_file_filter_set_name(f.get(), name);
        for (const char* p : patterns) gtk_file_filter_add_pattern(f.get(), p);
        // The store takes its own reference, so the one held by `f` can go at the end of the
        // lambda.
        g_list_store_append(store, f.get());
    };
    // This first entry accepts the three export formats together, so other files stay hidden in
    // spite of its name.
    filter(_("All files"), {"*.svg", "*.png", "*.pdf"});
    filter(_("SVG - Scalable Vector Graphics"), {"*.svg"});
    filter(_("PNG - Portable Network Graphics"), {"*.png"});
    filter(_("PDF - Portable Document Format"), {"*.pdf"});
    return G_LIST_MODEL(store);
}

void answered(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the record that run_dialog() released into the callback data, so each return
    // below frees it, except where a load takes it over.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    auto* dialog = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source);
    corvane::Error error;
    // The finish call has to match the call that started the dialog: run_dialog() uses open for a
    // load and save for both other purposes.
    auto file = corvane::adopt(pending->purpose == Purpose::Load
                                   ? corvane_interface_compat_file_dialog_open_finish(dialog, result, error.out())
                                   : corvane_interface_compat_file_dialog_save_finish(dialog, result, error.out()));
    auto* diagram = pending->diagram.get();
    using corvane::model::DialogOutcome;
    if (!file) {
        const char* message = error ? error->message : "";
        // Only the dialog's own FAILED code is shown to the user. Other endings without a file,
        // dismissal among them, are logged at debug level and reported as Cancelled.
        if (error && error->domain == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR &&
            error->code == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED) {
            CString text(g_strdup_printf(pending->purpose == Purpose::Load ? _("Failed to open the file: %s")
                                                                           : _("Failed to save the file: %s"),
                                         message));
            main_log(LogLevel::Error, "%s", text.get());
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(diagram), text.get(), "");
            pending->finish(DialogOutcome::Failed, error.get());
        } else {
            main_log(LogLevel::Debug, "Unhandled file dialog error: %s", message);
            pending->finish(DialogOutcome::Cancelled, error.get());
        }
        return;
    }
    CString path(g_file_get_path(file.get()));
    if (!path) {
        // A file without a local path (a remote location) cannot hold a model.
        corvane::Error no_path;
        g_set_error_literal(no_path.out(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, _("The file has no local path"));
        CString text(g_strdup_printf(_("Failed to save the file: %s"), no_path->message));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(diagram), text.get(), "");
        pending->finish(DialogOutcome::Failed, no_path.get());
        return;
    }
    corvane::Error failure;
    switch (pending->purpose) {
    case Purpose::Load: {
        // A model file is shown by one page: another page that shows it comes forward instead,
        // and this one stays as it was.
        auto* own = gtk_widget_get_ancestor(GTK_WIDGET(diagram), CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW);
        // This diagram's own page is left out of the search, so choosing the file it already shows
        // loads it again. If another page is found, the outcome is Cancelled with no error, since
        // nothing was read here.
        if (auto* shown = corvane::model::page_of_file(path.get(), own ? CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(own) : nullptr)) {
            corvane::model::bring_forward(shown);
            pending->finish(DialogOutcome::Cancelled, nullptr);
            return;
        }
        // The file is read off the main thread: the dialog's outcome comes with the load's end.
        auto* waiting = pending.release();
        // The record now belongs to this callback, which must run exactly once: a second run would
        // use freed memory, and without a run the record and its references would leak.
        corvane::model::diagram_load(diagram, path.get(), [waiting](const GError* error) {
            std::unique_ptr<Pending> done(waiting);
            // A stopped load shows no message box, but its error is still passed on with the
            // Cancelled outcome.
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error && !cancelled) {
                CString text(g_strdup_printf(_("Failed to load model: %s"), error->message));
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(done->diagram.get()), text.get(), "");
            }
            done->finish(!error ? DialogOutcome::Done : cancelled ? DialogOutcome::Cancelled : DialogOutcome::Failed, error);
        });
        return;
    }
    case Purpose::Save:
        // The suffix is added after the dialog has closed, so the file written can have a
        // different name from the one picked there.
        if (!corvane::model::diagram_save(diagram, corvane::model::model_file_path(path.get()).c_str(), failure.out())) {
            CString text(g_strdup_printf(_("Failed to save model: %s"), failure->message));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(diagram), text.get(), "");
        }
        break;
    // The chosen path goes to the export unchanged; no suffix is added here.
    case Purpose::Export: corvane_interface_model_diagram_export(diagram, path.get()); break;
    }
    pending->finish(failure ? DialogOutcome::Failed : DialogOutcome::Done, failure.get());
}

// Shared start of the three dialogs. An invalid diagram returns before the record is allocated,
// and `done` is then not called.
void run_dialog(CorvaneInterfaceModelDiagram* diagram, Purpose purpose, corvane::model::DialogDone done = {}) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram));
    // A raw pointer, because the record has to outlive this function; answered() deletes it or
    // hands it on.
    auto* pending = new Pending{corvane::adopt(corvane_interface_compat_file_dialog_new()), corvane::retain(diagram), purpose,
                                std::move(done)};
    auto* dialog = pending->dialog.get();
    // A save is named after the model's page: a round that saves several (closing, quitting) asks
    // for each in turn.
    GtkWidget* page = gtk_widget_get_ancestor(GTK_WIDGET(diagram), PANEL_TYPE_WIDGET);
    const char* name = page ? corvane::str_or(panel_widget_get_title(PANEL_WIDGET(page))) : "";
    // A page titled "Orders" gives Save “Orders”; without a page or with an empty title the plain
    // "Save file" is used. The text is built for each purpose, but only a save shows it.
    CString save_title(*name ? g_strdup_printf(_("Save “%s”"), name) : g_strdup(_("Save file")));
    corvane_interface_compat_file_dialog_set_title(
        dialog, purpose == Purpose::Load ? _("Open file") : purpose == Purpose::Save ? save_title.get() : _("Export model"));
    corvane_interface_compat_file_dialog_set_accept_label(dialog, purpose == Purpose::Load ? _("Open") : _("Save"));
    corvane_interface_compat_file_dialog_set_modal(dialog, TRUE);
    auto filters = corvane::adopt(filter_list(purpose));
    corvane_interface_compat_file_dialog_set_filters(dialog, filters.get());
    // g_list_model_get_item() returns a new reference, so it is adopted here to be released on
    // return.
    auto first = corvane::adopt(GTK_FILE_FILTER(g_list_model_get_item(filters.get(), 0)));
    corvane_interface_compat_file_dialog_set_default_filter(dialog, first.get());
    std::string folder;
    if (purpose == Purpose::Export) {
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        // The documents directory may not be configured, in which case GLib returns NULL and the
        // home directory is used.
        folder = documents ? documents : g_get_home_dir();
    } else {
        folder = corvane::model::models_folder();
    }
    // The models folder is only a computed path and may not exist yet; the dialog then gets no
    // initial folder.
    if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
        auto initial = corvane::adopt(g_file_new_for_path(folder.c_str()));
        corvane_interface_compat_file_dialog_set_initial_folder(dialog, initial.get());
    }
    if (purpose == Purpose::Load)
        corvane_interface_compat_file_dialog_open(dialog, window_of(diagram), nullptr, answered, pending);
    else
        corvane_interface_compat_file_dialog_save(dialog, window_of(diagram), nullptr, answered, pending);
}

}  // namespace

// "orders" becomes "orders.cvn" and "orders.cvn" stays as it is, while "orders.CVN" becomes
// "orders.CVN.cvn".
std::string corvane::model::model_file_path(const char* chosen) {
    std::string path = corvane::str_or(chosen);
    if (!g_str_has_suffix(path.c_str(), ".cvn")) path += ".cvn";
    return path;
}

// Goes from the workspace to its connection, its server and that server's folder, and gives "" as
// soon as one step yields nothing usable. The path is only put together; no directory is created.
std::string corvane::model::models_folder() {
    auto* workspace = corvane::repository::current_workspace();
    if (!workspace) return {};
    GObject* connection = corvane_interface_contracts_ide_iworkspace_get_connection(workspace);
    if (!CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection)) return {};
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(
        CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection));
    // The profile's folder as the workspace and its Model pane name it: provider and title, each
    // one safe folder name, under the documents folder.
    const std::string profile = corvane::repository::workspace_folder(server);
    if (profile.empty()) return {};
    CString models(g_build_filename(profile.c_str(), "Models", nullptr));
    // The return value copies the text into a std::string before CString frees the buffer.
    return models.get();
}

void corvane_interface_model_model_helper_load_model_from_file(CorvaneInterfaceModelDiagram* diagram) {
    // No callback is passed, so the caller does not learn how the dialog ended; the user still
    // sees failures in message boxes.
    run_dialog(diagram, Purpose::Load);
}

void corvane_interface_model_model_helper_save_model_to_file(CorvaneInterfaceModelDiagram* diagram) {
    run_dialog(diagram, Purpose::Save);
}

void corvane_interface_model_model_helper_export_model_to_file(CorvaneInterfaceModelDiagram* diagram) {
    run_dialog(diagram, Purpose::Export);
}

void corvane::model::open_model_dialog(CorvaneInterfaceModelDiagram* diagram, DialogDone done) {
    // Same dialog as the C function, but `done` is moved into the record and called when the load
    // has ended, which is after this function has returned.
    run_dialog(diagram, Purpose::Load, std::move(done));
}

void corvane::model::save_model_dialog(CorvaneInterfaceModelDiagram* diagram, DialogDone done) {
    run_dialog(diagram, Purpose::Save, std::move(done));
}
