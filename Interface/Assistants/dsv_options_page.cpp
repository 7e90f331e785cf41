/*
 * Builds the form for delimited text settings and turns its widgets into entries of the
 * assistant's options map. The init function creates the quotation model and its selection before
 * build, because the column view and the toolbar work on them. Entering the page sets the defaults
 * from the chosen format and marks it completed at once; completion reads the widgets and the
 * model back and writes the options. The separator combo is ruled by apply_format from three
 * places: on entry, on completion and when the format changes in between. The toolbar functions
 * edit the quotation model through the selected position.
 */
#include "Interface/Assistants/dsv_options_page.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/switch_row.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsDsvOptionsPage;
using Row = CorvaneProvidersContractsRowModel;

// Of these pointers the page owns a reference only to quotations, released in dispose. The widgets
// belong to the widget tree under the page and the selection to the column view, so they need no
// release here.
struct _CorvaneInterfaceAssistantsDsvOptionsPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsAssistant* assistant;  // owns the page
    CorvaneProvidersContractsTableModel* quotations;
    GtkSingleSelection* selection;
    GtkColumnView* mapping;
    GtkComboBoxText* combo_dsv_separator;
    GtkComboBoxText* combo_row_separator;
    GtkComboBoxText* combo_null_text;
    GtkComboBoxText* combo_quote_time;
    AdwEntryRow* entry_row_prefix;
    AdwEntryRow* entry_row_suffix;
    CorvaneInterfaceCompatSwitchRow* switch_trim_spaces;
    CorvaneInterfaceCompatSwitchRow* switch_has_header;
    GtkLabel* label_qualifier;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsDsvOptionsPage, corvane_interface_assistants_dsv_options_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

constexpr const char* kIcon = "applications-system-symbolic";

// Each item is an id and a label: the label is shown and translated, the id is what completion
// writes to the options. The returned combo is borrowed from the row that holds it.
GtkComboBoxText* combo_row(AdwPreferencesGroup* group, const char* title,
                           std::initializer_list<std::pair<const char*, const char*>> items) {
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), kIcon);
    auto* combo = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    for (const auto& [id, label] : items) gtk_combo_box_text_append(combo, id, label);
    // The first item is the default, so the order of the list matters to callers.
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_widget_set_valign(GTK_WIDGET(combo), GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(GTK_WIDGET(combo), 160, -1);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(combo));
    adw_preferences_group_add(group, row);
    return combo;
}

// GTK gives null when no item is active; that becomes an empty string, the same value as the
// "Empty string" choice of the null text combo.
std::string active_id(GtkComboBoxText* combo) {
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo));
    return id ? id : "";
}

std::string trimmed(AdwEntryRow* entry) {
    // The editable's text belongs to the widget, so a copy is stripped. g_strstrip works in place
    // and returns the pointer it was given, which lets CString free that copy. For example "  ( "
    // becomes "(".
    CString text(g_strstrip(g_strdup(gtk_editable_get_text(GTK_EDITABLE(entry)))));
    return text.get();
}

void update_preview(Self* self) {
    // The preview shows prefix and suffix as typed, with outer spaces, while completion stores
    // them trimmed. The brackets make such spaces visible.
    CString text(g_strdup_printf(_("Row preview: [%s] --- [%s]"), gtk_editable_get_text(GTK_EDITABLE(self->entry_row_prefix)),
                                 gtk_editable_get_text(GTK_EDITABLE(self->entry_row_suffix))));
    // Set as plain text, not markup, so a prefix such as "<tr>" appears literally.
    gtk_label_set_text(self->label_qualifier, text.get());
}

// Fills one rule whose left and right marks are the same. Cells 0 and 1 take the quote, 2 and 3
// the escape, matching the column order given to new_list.
void add_quotation(Self* self, const char* quote, const char* escape) {
    auto row = adopt(pl::append_row(self->quotations));
    pl::set_text_at(row.get(), 0, quote);
    pl::set_text_at(row.get(), 1, quote);
    pl::set_text_at(row.get(), 2, escape);
    pl::set_text_at(row.get(), 3, escape);
}

// The separator of the format: csv's comma and tsv's tab are fixed; txt's is the user's (the
// semicolon until changed).
void apply_format(Self* self, const std::string& format, bool keep_users) {
    // These numbers are positions in the separator list made in build: 0 comma, 1 tab, 2
    // semicolon. Any other format, an empty one included, is treated like txt. Reordering that
    // list means changing them too.
    const gint separator = format == "csv" ? 0 : format == "tsv" ? 1 : 2;
    const bool fixed = separator != 2;
    // The combo's own sensitive flag tells whether its present value is the user's. With txt and
    // "|" chosen, another call for txt keeps "|". After csv the combo is insensitive, so a change
    // to txt replaces the forced comma with the semicolon.
    if (fixed || !keep_users || !gtk_widget_get_sensitive(GTK_WIDGET(self->combo_dsv_separator)))
        gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_dsv_separator), separator);
    // Must follow the test above, which needs the flag left by the previous format.
    gtk_widget_set_sensitive(GTK_WIDGET(self->combo_dsv_separator), !fixed);
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_DSV_OPTIONS_PAGE(page);
    // keep_users is false because nothing has been chosen on this page yet, so txt starts at the
    // semicolon.
    apply_format(self, pl::option(corvane_interface_assistants_assistant_get_options(self->assistant), "FORMAT"), false);
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_null_text), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_quote_time), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_row_separator), 0);
    update_preview(self);
    // Goes straight past INITIALIZED: every setting has a usable default, so the page can be left
    // without touching anything.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Replaces the base handler without chaining up. The values are read from the widgets at this
// moment; nothing is written to the options while the user edits.
void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_DSV_OPTIONS_PAGE(page);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(self->assistant);
    // "Tab separated values" are written with tabs and "Comma seperated values" with commas, whatever
    // the page showed for a format chosen before.
    apply_format(self, pl::option(options, "FORMAT"), true);
    // The ids go in as the real characters, so a tab is one tab character and the Windows row
    // separator is CR followed by LF.
    pl::set_option(options, "DELIMITER_COLUMN", active_id(self->combo_dsv_separator));
    pl::set_option(options, "DELIMITER_ROWNEW", active_id(self->combo_row_separator));
    pl::set_option(options, "NULL_VALUE", active_id(self->combo_null_text));
    pl::set_option(options, "ROW_PREFIX", trimmed(self->entry_row_prefix));
    pl::set_option(options, "ROW_SUFFIX", trimmed(self->entry_row_suffix));
    pl::set_option(options, "HAS_HEADER", corvane_interface_compat_switch_row_get_active(self->switch_has_header) ? "true" : "false");
    pl::set_option(options, "TRIMSPACES", corvane_interface_compat_switch_row_get_active(self->switch_trim_spaces) ? "true" : "false");
    pl::set_option(options, "QUOTATION_TIME", active_id(self->combo_quote_time));
    // Joins the rules as left-right-escape-escape, parted by semicolons and in list order. The two
    // starting rules give "-"-""-"";'-'-''-''.
    std::string list;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->quotations));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(pl::row_at(self->quotations, i));
        std::string parts[4];
        bool usable = true;
        for (gint c = 0; c < 4; c++) {
            parts[c] = pl::text_at(row.get(), c);
            // One empty cell rules out the whole row, so a freshly appended blank row that was
            // never filled in does not reach the option.
            usable = usable && !parts[c].empty();
        }
        if (usable) list += parts[0] + "-" + parts[1] + "-" + parts[2] + "-" + parts[3] + ";";
    }
    // Drops the semicolon after the last rule. The check is needed because pop_back on an empty
    // string is undefined; with no usable rule the option is written empty.
    if (!list.empty()) list.pop_back();
    pl::set_option(options, "QUOTATION_LIST", list);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_DSV_OPTIONS_PAGE(object);
    // GObject may run dispose more than once; g_clear_object also nulls the field, so a second run
    // does nothing.
    g_clear_object(&self->quotations);
    G_OBJECT_CLASS(corvane_interface_assistants_dsv_options_page_parent_class)->dispose(object);
}

GtkWidget* tool_button(const char* icon, const char* tooltip, GCallback handler, Self* self) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_set_tooltip_text(button, tooltip);
    gtk_widget_add_css_class(button, "flat");
    // Swapped, so the handler receives the page as its first argument instead of the button. That
    // is what lets the public functions taking only a page serve as click handlers.
    g_signal_connect_swapped(button, "clicked", handler, self);
    return button;
}

void build(Self* self) {
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_box_append(GTK_BOX(self), scrolled);
    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(group));

    // apply_format selects the first three by position; the vertical bar is reached only by the
    // user's choice. The second id is a real tab, whereas its label shows the backslash and t.
    self->combo_dsv_separator = combo_row(group, _("Value separator"),
                                          {{",", _("Comma( , )")}, {"\t", _("Tab( \\t )")}, {";", _("Semicolon( ; )")}, {"|", _("Vertical bar( | )")}});
    self->combo_row_separator = combo_row(group, _("Row separator"),
                                          {{"\r\n", _("Windows (CR LF)")}, {"\r", _("Macintosh (CR)")}, {"\n", _("Unix/Linux (LF)")}});

    GtkWidget* qualifier = adw_expander_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(qualifier), _("Row qualifier"));
    adw_expander_row_set_icon_name(ADW_EXPANDER_ROW(qualifier), kIcon);
    self->label_qualifier = GTK_LABEL(gtk_label_new(""));
    adw_expander_row_add_action(ADW_EXPANDER_ROW(qualifier), GTK_WIDGET(self->label_qualifier));
    self->entry_row_prefix = ADW_ENTRY_ROW(adw_entry_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->entry_row_prefix), _("Row prefix text"));
    self->entry_row_suffix = ADW_ENTRY_ROW(adw_entry_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->entry_row_suffix), _("Row suffix text"));
    // Both entries call update_preview with the page as its argument, so each edit refreshes the
    // label at once.
    g_signal_connect_swapped(self->entry_row_prefix, "changed", G_CALLBACK(update_preview), self);
    g_signal_connect_swapped(self->entry_row_suffix, "changed", G_CALLBACK(update_preview), self);
    adw_expander_row_add_row(ADW_EXPANDER_ROW(qualifier), GTK_WIDGET(self->entry_row_prefix));
    adw_expander_row_add_row(ADW_EXPANDER_ROW(qualifier), GTK_WIDGET(self->entry_row_suffix));
    adw_preferences_group_add(group, qualifier);

    // The empty id comes first and is therefore the default. The last id is two characters, a
    // backslash and N.
    self->combo_null_text = combo_row(group, _("Null value text"), {{"", _("Empty string")}, {"undefined", _("Undefined")}, {"\\N", "\\N"}});

    GtkWidget* quotes = adw_expander_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(quotes), _("Quote values"));
    adw_expander_row_set_icon_name(ADW_EXPANDER_ROW(quotes), kIcon);
    GtkWidget* toolbar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_add_css_class(toolbar, "slimbar");
    gtk_box_append(GTK_BOX(toolbar), tool_button("list-add-symbolic", _("Append a new item on the end"),
                                                 G_CALLBACK(corvane_interface_assistants_dsv_options_page_append), self));
    gtk_box_append(GTK_BOX(toolbar), tool_button("edit-delete-symbolic", _("Delete selected item"),
                                                 G_CALLBACK(corvane_interface_assistants_dsv_options_page_delete), self));
    gtk_box_append(GTK_BOX(toolbar), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
    gtk_box_append(GTK_BOX(toolbar), tool_button("go-up-symbolic", _("Move selected item forward"),
                                                 G_CALLBACK(corvane_interface_assistants_dsv_options_page_move_up), self));
    gtk_box_append(GTK_BOX(toolbar), tool_button("go-down-symbolic", _("Move selected item backward"),
                                                 G_CALLBACK(corvane_interface_assistants_dsv_options_page_move_down), self));
    // The buttons work only while the list is unfolded. SYNC_CREATE copies the value right away,
    // so the toolbar starts insensitive along with the folded row.
    g_object_bind_property(quotes, "expanded", toolbar, "sensitive", G_BINDING_SYNC_CREATE);
    adw_expander_row_add_action(ADW_EXPANDER_ROW(quotes), toolbar);
    GtkWidget* list_scroll = gtk_scrolled_window_new();
    gtk_widget_set_size_request(list_scroll, -1, 160);
    // The column view takes over the reference it is given, so one is added here; the init
    // function still holds its own and drops it after build.
    self->mapping = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(g_object_ref(self->selection))));
    gtk_column_view_set_show_column_separators(self->mapping, TRUE);
    gtk_column_view_set_show_row_separators(self->mapping, TRUE);
    gtk_column_view_set_enable_rubberband(self->mapping, FALSE);
    // Dragging a column changes only the view. Completion reads cells by model column, so the
    // order within QUOTATION_LIST stays the same.
    gtk_column_view_set_reorderable(self->mapping, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(self->mapping), "list");
    const char* titles[] = {_("Quote left"), _("Quote right"), _("Escape left"), _("Escape right")};
    for (gint c = 0; c < 4; c++) {
        GtkColumnViewColumn* column = pl::add_text_column(self->mapping, titles[c], c, true, true);
        gtk_column_view_column_set_resizable(column, TRUE);
        gtk_column_view_column_set_expand(column, TRUE);
    }
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(list_scroll), GTK_WIDGET(self->mapping));
    adw_expander_row_add_row(ADW_EXPANDER_ROW(quotes), list_scroll);
    adw_preferences_group_add(group, quotes);

    self->combo_quote_time = combo_row(group, _("Quote time"), {{"ifneed", _("When needed")}, {"always", _("Always")}});
    self->switch_trim_spaces = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->switch_trim_spaces), _("Trim white spaces"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->switch_trim_spaces), kIcon);
    adw_preferences_group_add(group, GTK_WIDGET(self->switch_trim_spaces));
    self->switch_has_header = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->switch_has_header), _("First row is header"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->switch_has_header), kIcon);
    adw_preferences_group_add(group, GTK_WIDGET(self->switch_has_header));
}

}  // namespace

// The base class has already filled the table when this runs, so these lines override its two
// handlers, while refusal and leave keep the null they inherit.
static void corvane_interface_assistants_dsv_options_page_class_init(CorvaneInterfaceAssistantsDsvOptionsPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
}

// The assistant pointer is still null here, since it is set only after g_object_new returns.
// Anything that needs the options has to wait for initialize.
static void corvane_interface_assistants_dsv_options_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Format(DSV) options"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    // The column order is a contract with add_quotation and completion, which address the cells by
    // number.
    self->quotations = pl::new_list({{"quote_left", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"quote_right", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"escape_left", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"escape_right", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});
    add_quotation(self, "\"", "\"\"");
    add_quotation(self, "'", "''");
    // The selection takes over the reference passed to it; the extra one leaves the page its own
    // for dispose.
    self->selection = gtk_single_selection_new(G_LIST_MODEL(g_object_ref(self->quotations)));
    // By default GtkSingleSelection picks an item by itself. With that off and the position
    // cleared, having no selected rule is a normal state, which append, delete and move each check
    // for.
    gtk_single_selection_set_autoselect(self->selection, FALSE);
    gtk_single_selection_set_can_unselect(self->selection, TRUE);
    gtk_single_selection_set_selected(self->selection, GTK_INVALID_LIST_POSITION);
    build(self);
    g_object_unref(self->selection);  // the column view holds it
}

Self* corvane_interface_assistants_dsv_options_page_new(CorvaneInterfaceAssistantsAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_DSV_OPTIONS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_TYPE_DSV_OPTIONS_PAGE, nullptr));
    // Kept without a reference because the assistant owns the page; holding one would make a cycle
    // that keeps both alive.
    self->assistant = assistant;
    return self;
}

CorvaneProvidersContractsTableModel* corvane_interface_assistants_dsv_options_page_get_quotations(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self), nullptr);
    return self->quotations;
}

GtkSingleSelection* corvane_interface_assistants_dsv_options_page_get_selection(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self), nullptr);
    return self->selection;
}

void corvane_interface_assistants_dsv_options_page_append(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self));
    guint s = gtk_single_selection_get_selected(self->selection);
    guint n = g_list_model_get_n_items(G_LIST_MODEL(self->quotations));
    // The new row goes right after the selected one, or to the front when none is selected. With
    // two rows, selecting row 0 gives position 1 and an insert, while selecting row 1 gives 2,
    // which is past the end and leads to the append branch. An empty list also appends.
    guint p = s == GTK_INVALID_LIST_POSITION ? 0 : s + 1;
    auto row = adopt(pl::blank_row(self->quotations));
    if (p < n) corvane_providers_contracts_table_model_insert(self->quotations, gint(p), row.get());
    else p = guint(corvane_providers_contracts_table_model_append(self->quotations, row.get()));
    // Selecting the new row makes repeated appends follow one another in order.
    gtk_single_selection_set_selected(self->selection, p);
}

void corvane_interface_assistants_dsv_options_page_delete(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self));
    guint s = gtk_single_selection_get_selected(self->selection);
    if (s == GTK_INVALID_LIST_POSITION) return;
    // The removed row is handed to the caller; adopting it into a temporary releases that
    // reference at once.
    adopt(corvane_providers_contracts_table_model_delete_at(self->quotations, gint(s)));
}

namespace {
// Moves the selected rule one place by taking it out and putting it back; step is -1 or 1.
void move(Self* self, gint step) {
    guint s = gtk_single_selection_get_selected(self->selection);
    guint n = g_list_model_get_n_items(G_LIST_MODEL(self->quotations));
    // Has to come before the bounds checks: GTK_INVALID_LIST_POSITION is the largest guint, so s +
    // 1 would wrap to 0 and pass the last one.
    if (s == GTK_INVALID_LIST_POSITION) return;
    if (step < 0 && s < 1) return;
    if (step > 0 && s + 1 >= n) return;
    // The reference in row keeps the rule alive while it is out of the model.
    auto row = adopt(corvane_providers_contracts_table_model_delete_at(self->quotations, gint(s)));
    // Also right after the removal: with two rows, moving row 0 down leaves one row and inserts at
    // 1, its end.
    gint target = gint(s) + step;
    corvane_providers_contracts_table_model_insert(self->quotations, target, row.get());
    // Reselects the moved rule, so pressing the button again carries the same one further.
    gtk_single_selection_set_selected(self->selection, guint(target));
}
}  // namespace

void corvane_interface_assistants_dsv_options_page_move_up(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self));
    move(self, -1);
}

void corvane_interface_assistants_dsv_options_page_move_down(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self));
    move(self, 1);
}

void corvane_interface_assistants_dsv_options_page_follow_format(Self* self, const gchar* format) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(self));
    if (!corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    // A null format counts as empty and so behaves like txt. A separator the user picked under txt
    // is kept.
    apply_format(self, format ? format : "", true);
}
