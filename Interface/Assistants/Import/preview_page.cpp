#include "Interface/Assistants/Import/preview_page.hpp"

#include <glib/gi18n-lib.h>
#include <set>
#include <string>
#include <utility>

#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Assistants/page_shown.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsImportPreviewPage;

struct CorvaneInterfaceAssistantsImportPreviewPagePrivate {
    GtkColumnView* datagrid;
    GtkSortListModel* collator;
    GtkComboBoxText* combo_limit;
    GtkLabel* label_status;  // reading, or what of the rows is not shown
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page; cleared when it goes
    std::string made_from;  // the source choices the rows on show were read with
    // The file is read on a worker; one read at a time. A new limit or file while it runs stops it
    // and reads again once it has ended.
    Ref<GCancellable> reading;
    bool read_again = false;
    guint64 wanted = 500;     // the row limit of the read asked for last
    bool completes = false;   // the read that ends next completes the page
    bool interrupted = false; // a read stopped because the page was left: shown again, it reads again
    std::string failure;      // why the last read gave no rows
};

namespace {
void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);
}

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceAssistantsImportPreviewPage, corvane_interface_assistants_import_preview_page,
                        CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE, G_ADD_PRIVATE(CorvaneInterfaceAssistantsImportPreviewPage)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, gridable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsImportPreviewPage, corvane_interface_assistants_import_preview_page)

namespace {

enum { PROP_0, PROP_GRID, N_PROPS };

CorvaneBrennicContractsDataIImporter* importer_of(Self* self) {
    auto* extractor = corvane_interface_assistants_import_import_assistant_get_extractor(priv(self)->assistant);
    return extractor && CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(extractor) ? CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(extractor) : nullptr;
}

// The choices of the earlier pages that decide what the preview reads: the file, its format and
// encoding, and the delimited-text options.
std::string source_choices(Self* self) {
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant));
    std::string out;
    for (const char* key : {"FILENAME", "FORMAT", "ENCODING", "DELIMITER_COLUMN", "DELIMITER_ROWNEW", "NULL_VALUE", "ROW_PREFIX",
                            "ROW_SUFFIX", "HAS_HEADER", "TRIMSPACES", "QUOTATION_TIME", "QUOTATION_LIST"})
        out += pl::option(options, key) + '\x1f';
    return out;
}

// The importer reads the assistant's options as they are now: the source page builds a new importer
// each time it is left, and a limit change reads through the one built last.
void hand_options(Self* self, CorvaneBrennicContractsDataIExporter* extractor) {
    GeeHashMap* source = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant));
    gee_map_set_all(GEE_MAP(corvane_brennic_contracts_data_iexporter_get_options(extractor)), GEE_MAP(source));
}

// What the grid shows of the rows, so that a file of very many columns or of a huge value shows as
// quickly as a small one: the first columns, and the first line of each value up to so many
// characters, a cut value ending in "…". The rows keep every column and value for the pages after.
constexpr guint kShownColumns = 100;
constexpr glong kShownCharacters = 200;
// What the preview keeps of each value: enough for the characters shown (and to tell that a value
// goes on), so that a file with a huge value is previewed in little memory.
constexpr gsize kKeptBytes = 4096;

void show_status(Self* self, const std::string& text) {
    gtk_label_set_text(priv(self)->label_status, text.c_str());
    gtk_widget_set_visible(GTK_WIDGET(priv(self)->label_status), !text.empty());
}

constexpr const char* kJsonNulls = "corvane-json-nulls";

// The file's rows that could not be read, which the grid does not show: the run refuses them (or
// skips them under "Continue on error"), so the preview names them as the run would.
std::string unread_rows(CorvaneProvidersContractsTableModel* model) {
    const gchar* const* messages = nullptr;
    const guint64 unread = corvane_brennic_supports_data_extractors_base_extractor_preview_unread(model, &messages);
    if (unread == 0) return "";
    CString head(g_strdup_printf(g_dngettext(GETTEXT_PACKAGE,
                                             "%llu row of the file could not be read and is not shown; the import refuses it, or "
                                             "skips it with “Continue on error”:",
                                             "%llu rows of the file could not be read and are not shown; the import refuses them, or "
                                             "skips them with “Continue on error”:",
                                             gulong(unread)),
                                 static_cast<unsigned long long>(unread)));
    std::string text = head.get();
    guint64 named = 0;
    for (const gchar* const* m = messages; m && *m; ++m, ++named) text += std::string("\n") + *m;
    if (unread > named) {
        CString more(g_strdup_printf(_("… and %llu more."), static_cast<unsigned long long>(unread - named)));
        text += "\n" + std::string(more.get());
    }
    return text;
}

// A JSON file's members written as null are marked on their rows, so that the grid shows them apart
// from the members a row lacks: a json column takes the one as JSON null, the other as NULL.
void mark_json_nulls(CorvaneProvidersContractsTableModel* model) {
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model));
    const guint columns = guint(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model))));
    for (guint r = 0; r < rows; r++) {
        std::set<guint>* marked = nullptr;
        for (guint c = 0; c < columns; c++) {
            if (!corvane_brennic_supports_data_extractors_base_extractor_preview_json_null(model, r, c)) continue;
            if (!marked) marked = new std::set<guint>;
            marked->insert(c);
        }
        if (!marked) continue;
        auto row = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(model), r)));
        g_object_set_data_full(row.get(), kJsonNulls, marked, [](gpointer data) { delete static_cast<std::set<guint>*>(data); });
    }
}

bool json_null_at(CorvaneProvidersContractsRowModel* row, guint column) {
    auto* marked = static_cast<std::set<guint>*>(g_object_get_data(G_OBJECT(row), kJsonNulls));
    return marked && marked->count(column);
}

// The grid for the rows of `model`: its columns are made for the first kShownColumns of them.
void show_rows(Self* self, CorvaneProvidersContractsTableModel* model) {
    auto* p = priv(self);
    gtk_sort_list_model_set_model(p->collator, nullptr);
    mark_json_nulls(model);
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    const guint n = guint(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)));
    const std::string unread = unread_rows(model);
    if (n <= kShownColumns) {
        corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), model, nullptr, 0);
        show_status(self, unread);
    } else {
        auto shown = adopt(corvane_providers_contracts_table_model_new());
        GeeArrayList* first = corvane_providers_contracts_table_model_get_columns(shown.get());
        for (guint i = 0; i < kShownColumns; i++) {
            auto column = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), gint(i))));
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(first), column.get());
        }
        corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), shown.get(), nullptr, 0);
        CString text(g_strdup_printf(_("The first %u of the file's %u columns are shown; every column is imported."), kShownColumns, n));
        show_status(self, unread.empty() ? std::string(text.get()) : std::string(text.get()) + "\n" + unread);
    }
    gtk_sort_list_model_set_model(p->collator, G_LIST_MODEL(model));
}

void start_read(Self* self);

// The read holds the page weakly: a page closed with its window goes at once, and its dispose
// stops the read.
void read_done(GObject*, GAsyncResult* result, gpointer data) {
    auto* weak = static_cast<GWeakRef*>(data);
    Ref<Self> keep = adopt(static_cast<Self*>(g_weak_ref_get(weak)));
    g_weak_ref_clear(weak);
    delete weak;
    Error error;
    auto model = adopt(static_cast<CorvaneProvidersContractsTableModel*>(g_task_propagate_pointer(G_TASK(result), error.out())));
    Self* self = keep.get();
    if (!self) return;
    auto* p = priv(self);
    p->reading = {};
    // A page whose assistant went meanwhile touches nothing.
    if (!p->assistant) return;
    if (p->read_again) {  // asked for another read meanwhile: this one is out of date
        p->read_again = false;
        start_read(self);
        return;
    }
    if (p->interrupted) {  // stopped as the page was left: nothing to show or say
        show_status(self, "");
        return;
    }
    if (model) {
        p->failure.clear();
        corvane_interface_assistants_import_import_assistant_set_model(p->assistant, model.get());
        show_rows(self, model.get());
    } else {
        p->failure = error ? error->message : "";
        show_status(self, "");
        GtkWindow* main = corvane::ui::main_window();
        corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), p->failure.c_str(), "");
    }
    if (std::exchange(p->completes, false))
        corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                         CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Reads the file on a worker with the importer as the options stand now.
void start_read(Self* self) {
    auto* p = priv(self);
    auto* importer = importer_of(self);
    if (!importer) return;
    hand_options(self, CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(importer));
    p->reading = adopt(g_cancellable_new());
    p->interrupted = false;
    show_status(self, _("Reading the file…"));
    auto* weak = new GWeakRef;
    g_weak_ref_init(weak, self);
    GTask* task = g_task_new(nullptr, p->reading.get(), read_done, weak);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(start_read));
    corvane::run_in_thread(task, [importer = retain(importer), limit = p->wanted](GTask* t, GCancellable* cancellable) {
        GError* error = nullptr;
        auto* model = corvane_brennic_supports_data_extractors_base_extractor_load_preview(importer.get(), limit, kKeptBytes, cancellable,
                                                                                           &error);
        if (model) g_task_return_pointer(t, model, g_object_unref);
        else g_task_return_error(t, error);
    });
    g_object_unref(task);
}

// Loads at most `limit` rows (0: all); on success they become the assistant's model and the grid's
// rows, on failure the error is shown and the rows on show stay.
void load(Self* self, guint64 limit) {
    auto* p = priv(self);
    if (!importer_of(self)) return;
    p->wanted = limit;
    if (p->reading) {
        g_cancellable_cancel(p->reading.get());
        p->read_again = true;
        return;
    }
    start_read(self);
}

void combo_limit_changed_handler(GtkComboBox* combo, Self* self) {
    if (!priv(self)->assistant || !importer_of(self)) return;
    const char* id = gtk_combo_box_get_active_id(combo);
    load(self, g_ascii_strtoull(id ? id : "0", nullptr, 10));
}

guint64 chosen_limit(Self* self) {
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_limit));
    return g_ascii_strtoull(id ? id : "500", nullptr, 10);
}

// The page is completed once the first read has ended, with rows or with the reason it gave none.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(page);
    auto* extractor = corvane_interface_assistants_import_import_assistant_get_extractor(priv(self)->assistant);
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(extractor));
    priv(self)->made_from = source_choices(self);
    priv(self)->failure.clear();
    priv(self)->completes = true;
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
    load(self, chosen_limit(self));
}

// Next waits for the rows being read, and does not lead on from a file that gave none.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(page);
    auto* p = priv(self);
    // A read stopped when the page was left, and not taken up again (the page came back before
    // the carousel had settled on another): it is now.
    if (p->interrupted && !p->reading && p->assistant) load(self, p->wanted);
    if (p->reading) return g_strdup(_("The file is still being read."));
    if (!p->failure.empty() && p->assistant && !corvane_interface_assistants_import_import_assistant_get_model(p->assistant))
        return g_strdup(p->failure.c_str());
    return nullptr;
}

// Shown again after the user went Back and chose another file, format or delimited-text option: the
// preview is read again, and the rows of the file shown before are no longer the assistant's (a file
// that cannot be read leaves no rows to import).
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(page);
    if (!priv(self)->assistant || !corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    if (priv(self)->made_from == source_choices(self)) {
        // A read stopped when the page was left is taken up again.
        if (priv(self)->interrupted) load(self, priv(self)->wanted);
        return;
    }
    corvane_interface_assistants_import_import_assistant_set_model(priv(self)->assistant, nullptr);
    gtk_sort_list_model_set_model(priv(self)->collator, nullptr);
    real_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self));
}

// Left (Back) while the file is read: the read stops, and its memory goes with it.
void real_leave(CorvaneInterfaceAssistantsBasePage* page) {
    auto* p = priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(page));
    if (!p->reading) return;
    p->read_again = false;
    p->interrupted = true;
    g_cancellable_cancel(p->reading.get());
}

GtkColumnView* get_grid(CorvaneInterfaceDataGridIGridable* gridable) { return priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(gridable))->datagrid; }

void column_setup_handler(CorvaneInterfaceDataGridIGridable*, GtkSignalListItemFactory*, GtkListItem* item) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}

// The first line of `text`, cut after kShownCharacters characters; a cut text ends in "…".
std::string shown_text(const char* text) {
    if (!text) return {};
    const char* end = text;
    glong chars = 0;
    while (*end && *end != '\n' && *end != '\r' && chars < kShownCharacters) {
        end = g_utf8_next_char(end);
        chars++;
    }
    std::string out(text, size_t(end - text));
    if (*end) out += "…";
    return out;
}

// A value as it will land: its text; NULL as the grids show it, "(Null)" in their style for it, apart
// from an empty text; and a JSON file's null as "null" in that style.
void column_bind_handler(CorvaneInterfaceDataGridIGridable*, GtkSignalListItemFactory* factory, GtkListItem* item) {
    auto* row = static_cast<CorvaneProvidersContractsRowModel*>(gtk_list_item_get_item(item));
    GtkWidget* label = gtk_list_item_get_child(item);
    if (!row || !GTK_IS_LABEL(label)) return;
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.INDEX"));
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row, index));
    const bool null = !value || CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get()) ||
                      corvane_providers_contracts_value_object_get_is_null(value.get());
    gtk_widget_set_tooltip_text(label, nullptr);
    if (null) {
        const bool json_null = json_null_at(row, guint(index));
        gtk_label_set_text(GTK_LABEL(label), json_null ? "null" : "(Null)");
        gtk_widget_add_css_class(label, "datagrid-dbnull");
        if (json_null)
            gtk_widget_set_tooltip_text(label, _("null in the file: a json column takes it as JSON null, any other column as NULL"));
        return;
    }
    gtk_widget_remove_css_class(label, "datagrid-dbnull");
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    gtk_label_set_text(GTK_LABEL(label), shown_text(text.get()).c_str());
}

void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = get_grid;
    iface->column_setup_handler = column_setup_handler;
    iface->column_bind_handler = column_bind_handler;
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_GRID) g_value_set_object(value, priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(object))->datagrid);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

}  // namespace

static void preview_page_dispose(GObject* object) {
    auto* p = priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(object));
    if (p->reading) g_cancellable_cancel(p->reading.get());
    p->read_again = false;
    if (p->assistant) g_object_remove_weak_pointer(G_OBJECT(p->assistant), reinterpret_cast<gpointer*>(&p->assistant));
    p->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_import_preview_page_parent_class)->dispose(object);
}

static void preview_page_finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_import_preview_page_parent_class)->finalize(object);
}

static void corvane_interface_assistants_import_preview_page_class_init(CorvaneInterfaceAssistantsImportPreviewPageClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = get_property;
    G_OBJECT_CLASS(klass)->dispose = preview_page_dispose;
    G_OBJECT_CLASS(klass)->finalize = preview_page_finalize;
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_GRID, "grid");
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->leave = real_leave;
}

static void corvane_interface_assistants_import_preview_page_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    corvane::ui::assistant::when_shown(GTK_WIDGET(self), shown);
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Data preview"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);

    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Data row limit"));
    p->combo_limit = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    gtk_widget_set_size_request(GTK_WIDGET(p->combo_limit), 200, -1);
    gtk_widget_set_valign(GTK_WIDGET(p->combo_limit), GTK_ALIGN_CENTER);
    const std::pair<const char*, const char*> limits[] = {
        {"200", _("200 rows")}, {"500", _("500 rows")}, {"1000", _("1000 rows")}, {"5000", _("5000 rows")}, {"0", _("All data rows")}};
    for (const auto& [id, label] : limits) gtk_combo_box_text_append(p->combo_limit, id, label);
    g_signal_connect(p->combo_limit, "changed", G_CALLBACK(combo_limit_changed_handler), self);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(p->combo_limit));
    adw_preferences_group_add(group, row);
    p->label_status = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_xalign(p->label_status, 0);
    gtk_label_set_wrap(p->label_status, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(p->label_status), "dim-label");
    gtk_widget_set_visible(GTK_WIDGET(p->label_status), FALSE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(p->label_status));

    p->datagrid = pl::new_sorted_grid(&p->collator);
    gtk_column_view_set_model(p->datagrid, GTK_SELECTION_MODEL(gtk_single_selection_new(G_LIST_MODEL(p->collator))));
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(p->datagrid));
    gtk_box_append(GTK_BOX(self), scrolled);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_limit), 1);
}

Self* corvane_interface_assistants_import_preview_page_construct(GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PREVIEW_PAGE), nullptr);
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PREVIEW_PAGE(g_object_new(object_type, nullptr));
    priv(self)->assistant = assistant;
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&priv(self)->assistant));
    return self;
}

Self* corvane_interface_assistants_import_preview_page_new(CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    return corvane_interface_assistants_import_preview_page_construct(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PREVIEW_PAGE, assistant);
}

void corvane_interface_assistants_import_preview_page_set_limit(Self* self, const gchar* id) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PREVIEW_PAGE(self));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(priv(self)->combo_limit), id);
}

gboolean corvane_interface_assistants_import_preview_page_get_busy(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PREVIEW_PAGE(self), FALSE);
    return priv(self)->reading ? TRUE : FALSE;
}

const gchar* corvane_interface_assistants_import_preview_page_get_status(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PREVIEW_PAGE(self), nullptr);
    return gtk_widget_get_visible(GTK_WIDGET(priv(self)->label_status)) ? gtk_label_get_text(priv(self)->label_status) : "";
}
