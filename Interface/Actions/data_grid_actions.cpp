/*
 * Routes the "datagrid" actions to the grid in front and holds the text transforms behind its cell
 * commands. One handler serves the whole table: it finds the grid of the current worksheet and
 * passes the action's own name to run_data_grid_action, which picks the work by comparing strings.
 * Row and selection work goes to the grid's own interfaces, while copy_ and value_ names that no
 * earlier test takes are cut down to a suffix for transform_cell_text. An action name therefore
 * has to agree between the table and the dispatcher.
 */
#include "Interface/Actions/data_grid_actions.hpp"

#include <glib/gi18n-lib.h>

#include <cstring>
#include <string>
#include <string_view>

#include "Brennic/Helpers/database_helper.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iapplication.hpp"
#include "Interface/Contracts/idata_sheet.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "Interface/DataGrid/sort_model.hpp"
#include "Interface/Dialogs/goto_cell_dialog.hpp"
#include "Interface/Helpers/clipboard_text.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;
using View = CorvaneInterfaceDataGridDataGridView;

struct _CorvaneInterfaceActionsDataGridActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsDataGridActions, corvane_interface_actions_data_grid_actions,
                    CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// The grid of the current worksheet, with the worksheet's schema and table for the SQL copies.
struct Target {
    // Null means that no grid was found; it is the one field a caller has to test before going on.
    View* grid = nullptr;
    // Schema and object stay null when the sheet is not a worksheet, and the SQL copies then
    // refuse to run.
    const char* schema = nullptr;
    const char* object = nullptr;
};

// Walks from application to workbench, workspace, sheet and grid, and returns the still empty
// Target at the first missing link.
Target find_target() {
    Target t;
    auto* app = corvane_interface_kapplication_get_singleton();
    if (!app || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IAPPLICATION(app)) return t;
    auto* workbench = corvane_interface_contracts_ide_iapplication_get_workbench2(CORVANE_INTERFACE_CONTRACTS_IDE_IAPPLICATION(app));
    if (!workbench) return t;
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(workbench);
    if (!workspace) return t;
    auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace);
    // The sheet must offer the data sheet interface, since the grid is asked for through it; other
    // kinds of worksheet end the search.
    if (!sheet || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IDATA_SHEET(sheet)) return t;
    GtkWidget* grid = corvane_interface_contracts_ide_idata_sheet_get_datagrid(CORVANE_INTERFACE_CONTRACTS_IDE_IDATA_SHEET(sheet));
    if (!grid || !CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(grid)) return t;
    t.grid = CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(grid);
    // This step is optional: without the worksheet interface the grid is still returned, only
    // without names for the SQL copies.
    if (CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(sheet)) {
        t.schema = corvane_interface_contracts_ide_iworksheet_get_schema(sheet);
        t.object = corvane_interface_contracts_ide_iworksheet_get_object(sheet);
    }
    return t;
}

// With no grid in front the activation does nothing. Otherwise the action's name is the selector,
// so one handler is enough for all entries.
void activate(GSimpleAction* action, GVariant*, gpointer) {
    Target t = find_target();
    if (!t.grid) return;
    // The result is not looked at, so a table name without a branch in the dispatcher would pass
    // without a message.
    quillet::grid::run_data_grid_action(g_action_get_name(G_ACTION(action)), t.grid, t.schema, t.object);
}

// Each entry differs only in its name: no parameter, no state, the same handler. The macro is
// undefined after the table so that its short name does not leak further.
#define ENTRY(name) {name, activate, nullptr, nullptr, nullptr, {0, 0, 0}}
const GActionEntry entries[] = {
    ENTRY("insert_row"),       ENTRY("clone_row"),          ENTRY("delete_rows"),        ENTRY("copy_rows"),
    ENTRY("paste_rows"),       ENTRY("select_all"),         ENTRY("select_inverse"),     ENTRY("goto_cell"),
    ENTRY("refresh"),          ENTRY("copy_column_short"),  ENTRY("copy_column_full"),   ENTRY("copy_sql_insert"),
    ENTRY("copy_sql_update"),  ENTRY("copy_sql_delete"),    ENTRY("copy_tsv_column"),    ENTRY("copy_tsv_data"),
    ENTRY("copy_tsv_all"),     ENTRY("copy_csv_column"),    ENTRY("copy_csv_data"),      ENTRY("copy_csv_all"),
    ENTRY("copy_as_json"),     ENTRY("copy_as_array"),      ENTRY("copy_as_table"),      ENTRY("copy_directly"),
    ENTRY("copy_upper"),       ENTRY("copy_lower"),         ENTRY("copy_proper"),        ENTRY("copy_md5"),
    ENTRY("copy_sha1"),        ENTRY("copy_sha256"),        ENTRY("copy_sha384"),        ENTRY("copy_sha512"),
    ENTRY("copy_encrypt"),     ENTRY("copy_decrypt"),       ENTRY("copy_base64_encode"), ENTRY("copy_base64_decode"),
    ENTRY("copy_url_encode"),  ENTRY("copy_url_decode"),    ENTRY("value_null"),         ENTRY("value_empty"),
    ENTRY("value_function"),   ENTRY("value_year"),         ENTRY("value_time"),         ENTRY("value_date"),
    ENTRY("value_datetime"),   ENTRY("value_timestamp"),    ENTRY("value_guid"),         ENTRY("value_guid_raw"),
    ENTRY("value_geolocation"), ENTRY("value_upper"),       ENTRY("value_lower"),        ENTRY("value_proper"),
    ENTRY("value_md5"),        ENTRY("value_sha1"),         ENTRY("value_sha256"),       ENTRY("value_sha384"),
    ENTRY("value_sha512"),     ENTRY("value_encrypt"),      ENTRY("value_decrypt"),      ENTRY("value_base64_encode"),
    ENTRY("value_base64_decode"), ENTRY("value_url_encode"), ENTRY("value_url_decode"),
};
#undef ENTRY

// Gives valid UTF-8 whatever the input bytes are; a size of -1 means text that ends at its zero
// byte. Bytes that do not fit are replaced, not dropped: 41 FF 42 becomes A, the replacement
// character U+FFFD, B.
std::string valid_text(const char* data, gssize size) {
    if (g_utf8_validate(data, size, nullptr)) return size < 0 ? std::string(data) : std::string(data, size_t(size));
    CString valid(g_utf8_make_valid(data, size));
    return valid.get();
}

// The position of the lowest selected row, or -1.
gint first_selected(View* grid) {
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(
        corvane_interface_data_grid_icopyable_get_selection(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(grid))));
    // The empty set is handled first because it has no lowest row. With rows 4 and 7 selected the
    // result is 4.
    gint first = gtk_bitset_is_empty(set) ? -1 : gint(gtk_bitset_get_minimum(set));
    gtk_bitset_unref(set);
    return first;
}

// Selecting covers every row, also those of a list still being revealed.
GtkSelectionModel* whole_selection(View* grid) {
    GtkMultiSelection* selection = corvane_interface_data_grid_icopyable_get_selection(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(grid));
    GListModel* shown = gtk_multi_selection_get_model(selection);
    // A sort model is told to show all its rows before the selection is used; otherwise only the
    // rows revealed so far could be selected.
    if (shown && CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(shown))
        corvane_interface_data_grid_sort_model_show_all(CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(shown));
    return GTK_SELECTION_MODEL(selection);
}

// Swaps selected and unselected rows: of rows 0 to 4 with 1 and 3 selected, 0, 2 and 4 end up
// selected. With nothing selected the inverse is everything, which select_all does directly.
void select_inverse(View* grid) {
    GtkSelectionModel* model = whole_selection(grid);
    // Count only after whole_selection, since revealing the remaining rows can raise the number.
    guint n = g_list_model_get_n_items(G_LIST_MODEL(model));
    GtkBitset* selected = gtk_selection_model_get_selection(model);
    if (gtk_bitset_is_empty(selected)) {
        gtk_selection_model_select_all(model);
    } else {
        // The mask names the rows whose state may change, here all of 0 to n-1, so rows missing
        // from the inverse are deselected and not left as they were.
        GtkBitset* mask = gtk_bitset_new_range(0, n);
        // Subtracting changes the set in place, so it works on a copy and the mask stays whole for
        // the call below.
        GtkBitset* inverse = gtk_bitset_copy(mask);
        gtk_bitset_subtract(inverse, selected);
        gtk_selection_model_set_selection(model, inverse, mask);
        gtk_bitset_unref(inverse);
        gtk_bitset_unref(mask);
    }
    // gtk_selection_model_get_selection returns a reference that the caller owns, so both branches
    // end with this release.
    gtk_bitset_unref(selected);
}

// Null counts as not text, which lets transform_cell skip a null test of its own.
bool is_text_value(CorvaneProvidersContractsValueObject* value) {
    return value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_STRING(value);
}

std::string value_text(CorvaneProvidersContractsValueObject* value) {
    CString text(corvane_providers_contracts_value_object_to_string(value));
    return str_or(text.get());
}

// Copies of the current cell go to the primary selection.
void copy_cell(View* grid, const char* suffix) {
    auto value = adopt(corvane_interface_data_grid_data_grid_view_query_cell_value(grid));
    // Without a value the copy ends before the clipboard is touched, so what it held stays.
    if (!value) return;
    std::string text;
    // A null suffix asks for the value as it is, converted by the database helper with "NULL" as
    // its null text.
    if (!suffix) {
        CString direct(corvane_brennic_helpers_database_helper_glib_value_to_text(value.get(), "NULL"));
        text = str_or(direct.get());
    } else {
        text = value_text(value.get());
        // Only text values are transformed; another kind is copied as its plain text, so copy_md5
        // on such a value gives the value and not a digest.
        if (is_text_value(value.get())) {
            auto transformed = quillet::grid::transform_cell_text(suffix, text);
            // A transform can fail on its input, such as url_decode on "%zz"; the clipboard is
            // then left as it was.
            if (!transformed) return;
            text = *transformed;
        }
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(grid));
    corvane::ui::clipboard_set_text(gdk_display_get_primary_clipboard(display), text);
}

// Transforms of the current cell act on text values only.
void transform_cell(View* grid, const char* suffix) {
    auto value = adopt(corvane_interface_data_grid_data_grid_view_query_cell_value(grid));
    if (!is_text_value(value.get())) return;
    auto transformed = quillet::grid::transform_cell_text(suffix, value_text(value.get()));
    // A failed transform leaves the cell unchanged, where writing an empty text would have wiped
    // it.
    if (transformed) corvane_interface_data_grid_data_grid_view_update_cell_value(grid, transformed->c_str());
}

std::string formatted(GDateTime* when, const char* format) {
    CString text(g_date_time_format(when, format));
    return str_or(text.get());
}

// The cell setters: the text handed to the grid and, for some, another put on the clipboard.
bool set_cell(View* grid, std::string_view name) {
    // The time is read once, so the cell and the clipboard show the same instant in their
    // different formats.
    GDateTime* now = g_date_time_new_now_local();
    std::string cell, clipboard;
    // Cleared when no name matches, so that the time object is released on one path before the
    // caller learns to try something else.
    bool known = true;
    if (name == "value_null") {
        // The grid receives this literal text through the same call as other values, not a null
        // pointer.
        cell = "(Null)";
    } else if (name == "value_empty") {
        cell = "";
    } else if (name == "value_year") {
        cell = std::to_string(g_date_time_get_year(now));
    } else if (name == "value_time") {
        cell = formatted(now, "%H:%M:%S");
    } else if (name == "value_date") {
        cell = formatted(now, "%Y-%m-%d");
        clipboard = formatted(now, "%d/%m/%Y");
    } else if (name == "value_datetime") {
        cell = formatted(now, "%Y-%m-%d %H:%M:%S");
        CString iso(g_date_time_format_iso8601(now));
        clipboard = str_or(iso.get());
    } else if (name == "value_timestamp") {
        // The cell gets seconds since the Unix epoch, which do not depend on the time zone; the
        // clipboard gets the local time in readable form.
        cell = std::to_string(g_date_time_to_unix(now));
        clipboard = formatted(now, "%Y-%m-%d %H:%M:%S");
    } else if (name == "value_guid" || name == "value_guid_raw") {
        CString uuid(g_uuid_string_random());
        CString upper(g_ascii_strup(uuid.get(), -1));
        bool braces = name == "value_guid";
        // Both texts hold the same identifier, upper case in the cell and lower case on the
        // clipboard. Braces make 38 characters out of 36, and the raw variant leaves them out.
        cell = braces ? "{" + std::string(upper.get()) + "}" : upper.get();
        clipboard = braces ? "{" + std::string(uuid.get()) + "}" : uuid.get();
    } else {
        known = false;
    }
    g_date_time_unref(now);
    if (!known) return false;
    corvane_interface_data_grid_data_grid_view_update_cell_value(grid, cell.c_str());
    // Empty for value_null, value_empty, value_year and value_time, which therefore leave the
    // clipboard alone.
    if (!clipboard.empty()) quillet::grid::clipboard_set_text(clipboard);
    return true;
}

// Hashes the bytes by explicit length, so a zero byte inside the text counts too. The result is
// lower-case hex: 32 characters for MD5, 64 for SHA-256.
std::string hex_digest(GChecksumType type, std::string_view text) {
    CString digest(g_compute_checksum_for_data(type, reinterpret_cast<const guchar*>(text.data()), text.size()));
    return digest.get();
}

}  // namespace

namespace corvane::quillet::grid {

// Gives no value for an unknown suffix and for URL text that cannot be decoded. The dispatcher
// relies on the first case to test whether a suffix exists.
std::optional<std::string> transform_cell_text(std::string_view suffix, std::string_view text) {
    // A string_view need not end in a zero byte, but the GLib calls that take no length need one,
    // hence the copy.
    std::string t(text);
    // The mapping follows Unicode, so the length can change: "ß" becomes "SS".
    if (suffix == "upper") return CString(g_utf8_strup(t.c_str(), -1)).get();
    if (suffix == "lower") return CString(g_utf8_strdown(t.c_str(), -1)).get();
    if (suffix == "proper") return CString(corvane_brennic_helpers_string_helper_proper_case(t.c_str())).get();
    if (suffix == "md5") return hex_digest(G_CHECKSUM_MD5, text);
    if (suffix == "sha1") return hex_digest(G_CHECKSUM_SHA1, text);
    if (suffix == "sha256") return hex_digest(G_CHECKSUM_SHA256, text);
    if (suffix == "sha384") return hex_digest(G_CHECKSUM_SHA384, text);
    if (suffix == "sha512") return hex_digest(G_CHECKSUM_SHA512, text);
    if (suffix == "base64_encode")
        return CString(g_base64_encode(reinterpret_cast<const guchar*>(t.data()), t.size())).get();
    if (suffix == "base64_decode") {
        gsize size = 0;
        guchar* bytes = g_base64_decode(t.c_str(), &size);
        // Decoded bytes can be anything, so they are made valid UTF-8 before reaching a cell or
        // the clipboard. The size is passed along: "QQ==" gives one byte, "A".
        std::string decoded = valid_text(reinterpret_cast<const char*>(bytes), gssize(size));
        g_free(bytes);
        return decoded;
    }
    // No reserved characters are exempted, while valid UTF-8 is left readable: "a/b c" becomes
    // "a%2Fb%20c" and "é" stays.
    if (suffix == "url_encode") return CString(g_uri_escape_string(t.c_str(), nullptr, TRUE)).get();
    if (suffix == "url_decode") {
        CString decoded(g_uri_unescape_string(t.c_str(), nullptr));
        // GLib returns null for a broken escape and for "%00", which could not be held in a
        // zero-terminated string.
        if (!decoded) return std::nullopt;
        return valid_text(decoded.get(), -1);
    }
    return std::nullopt;
}

// Returns true when the name is known, even if the action then changes nothing, and false for an
// unknown name or a failed precondition. Exact names are tested before the copy_ and value_
// prefixes; the other way round, "copy_rows" would be taken for a transform called "rows".
bool run_data_grid_action(const char* name, View* grid, const char* schema, const char* object) {
    g_return_val_if_fail(name != NULL, false);
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(grid), false);
    std::string_view n(name);
    // Both pointers are the same grid, seen through its row-storing and its copying interface.
    auto* store = CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid);
    auto* copyable = CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(grid);
    const auto tab = "\t", comma = ",";
    // These three pick what a separated copy contains: rows only, column names only, or both. The
    // tsv and csv names differ just in the separator.
    const auto data_only = CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_DATA_ONLY;
    const auto column_only = CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_ONLY;
    const auto column_data = CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_DATA;

    // With nothing selected the position passed on is -1, for inserting as well as for cloning.
    if (n == "insert_row") corvane_interface_data_grid_istorable_row_new_and_insert(store, first_selected(grid));
    else if (n == "clone_row") corvane_interface_data_grid_istorable_row_new_and_clone(store, first_selected(grid));
    else if (n == "delete_rows") corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(grid);
    else if (n == "paste_rows") corvane_interface_data_grid_data_grid_view_rows_new_and_paste(grid, nullptr, nullptr);
    else if (n == "refresh") corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(grid);
    else if (n == "copy_rows") corvane_interface_data_grid_icopyable_rows_copy_as_text(copyable);
    else if (n == "copy_sql_insert" || n == "copy_sql_update" || n == "copy_sql_delete") {
        // A null schema is refused but an empty one is let through; the object must be present and
        // not empty.
        if (!schema || !object || !*object) {
            // A query's result names no table its rows belong to: the copy says so rather than nothing.
            grid::show_error(GTK_WIDGET(grid),
                             _("These rows are a query's result, which names no table to write them to: open the table's "
                               "content to copy its rows as SQL statements."),
                             "");
            // The name was recognized and the user has been told why nothing was copied, so this
            // counts as handled.
            return true;
        }
        if (n == "copy_sql_insert") corvane_interface_data_grid_icopyable_rows_copy_as_sql_insert(copyable, schema, object);
        else if (n == "copy_sql_update") corvane_interface_data_grid_icopyable_rows_copy_as_sql_update(copyable, schema, object);
        else corvane_interface_data_grid_icopyable_rows_copy_as_sql_delete(copyable, schema, object);
    }
    else if (n == "copy_tsv_column") corvane_interface_data_grid_icopyable_rows_copy_as_dsv(copyable, tab, column_only);
    else if (n == "copy_tsv_data") corvane_interface_data_grid_icopyable_rows_copy_as_dsv(copyable, tab, data_only);
    else if (n == "copy_tsv_all") corvane_interface_data_grid_icopyable_rows_copy_as_dsv(copyable, tab, column_data);
    else if (n == "copy_csv_column") corvane_interface_data_grid_icopyable_rows_copy_as_dsv(copyable, comma, column_only);
    else if (n == "copy_csv_data") corvane_interface_data_grid_icopyable_rows_copy_as_dsv(copyable, comma, data_only);
    else if (n == "copy_csv_all") corvane_interface_data_grid_icopyable_rows_copy_as_dsv(copyable, comma, column_data);
    else if (n == "copy_as_json") corvane_interface_data_grid_icopyable_rows_copy_as_json(copyable);
    else if (n == "copy_as_array") corvane_interface_data_grid_icopyable_rows_copy_as_array(copyable);
    else if (n == "copy_as_table") corvane_interface_data_grid_icopyable_rows_copy_as_table(copyable);
    else if (n == "copy_column_short") corvane_interface_data_grid_icopyable_columns_copy_name(copyable, FALSE);
    else if (n == "copy_column_full") corvane_interface_data_grid_icopyable_columns_copy_name(copyable, TRUE);
    else if (n == "select_all") gtk_selection_model_select_all(whole_selection(grid));
    else if (n == "select_inverse") select_inverse(grid);
    else if (n == "goto_cell") {
        auto* dialog = corvane_interface_dialogs_goto_cell_dialog_new(store, _("Go to cell"));
        // Presenting does not wait for an answer: the action returns at once and the dialog
        // carries on with the grid by itself.
        gtk_window_present(GTK_WINDOW(dialog));
    }
    else if (n == "copy_encrypt" || n == "copy_decrypt" || n == "value_encrypt" || n == "value_decrypt" ||
             n == "value_function" || n == "value_geolocation") {
        // Nothing: what these would do is not settled.
    }
    else if (n == "copy_directly") copy_cell(grid, nullptr);
    else if (n.rfind("copy_", 0) == 0) {
        // Drops the five characters of "copy_", so "copy_sha1" becomes "sha1".
        std::string suffix(n.substr(5));
        // Trying the suffix on an empty text tells a known name from an unknown one before the
        // cell is read, because each known transform accepts empty input.
        if (!transform_cell_text(suffix, "")) return false;
        copy_cell(grid, suffix.c_str());
    }
    else if (set_cell(grid, n)) {
    }
    else if (n.rfind("value_", 0) == 0) {
        // Reached only after set_cell has turned the name down, which it does without touching the
        // grid. Six characters go, so "value_upper" becomes "upper".
        std::string suffix(n.substr(6));
        if (!transform_cell_text(suffix, "")) return false;
        // Whether the cell really changed is not reported: a value that is not text is skipped and
        // the action still counts as known.
        transform_cell(grid, suffix.c_str());
    }
    else return false;
    return true;
}

}  // namespace corvane::quillet::grid

static void corvane_interface_actions_data_grid_actions_class_init(CorvaneInterfaceActionsDataGridActionsClass*) {}

// The name given here is the prefix of the entries, so "goto_cell" is activated as
// "datagrid.goto_cell".
static void corvane_interface_actions_data_grid_actions_init(CorvaneInterfaceActionsDataGridActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "datagrid", _("Datagrid widget"),
                                                 _("Datagrid widget actions"), entries, G_N_ELEMENTS(entries));
}

// The subclass type is passed to the base constructor so that the object created is this type, and
// its init fills the group.
CorvaneInterfaceActionsDataGridActions* corvane_interface_actions_data_grid_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_DATA_GRID_ACTIONS(
        corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_DATA_GRID_ACTIONS));
}
