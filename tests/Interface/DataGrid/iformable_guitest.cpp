#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/DataGrid/viewer_services.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::cells;
namespace viewers = corvane::quillet::viewers;
using Row = CorvaneProvidersContractsRowModel;
using DataType = CorvaneProvidersContractsDataType;

// A form owner: the form's group and elements, and an editing contract that records its calls.
struct TestFormHost {
    GObject parent_instance;
    AdwPreferencesGroup* group;
    GeeArrayList* elements;
    gboolean ready;
};
struct TestFormHostClass {
    GObjectClass parent_class;
};
static void test_form_host_formable_init(CorvaneInterfaceDataGridIFormableInterface* iface);
G_DEFINE_TYPE_WITH_CODE(TestFormHost, test_form_host, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IFORMABLE, test_form_host_formable_init))

static TestFormHost* host_of(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, test_form_host_get_type(), TestFormHost); }
static void test_form_host_formable_init(CorvaneInterfaceDataGridIFormableInterface* iface) {
    iface->update_ready = [](CorvaneInterfaceDataGridIFormable* self, gboolean value) { host_of(self)->ready = value; };
    iface->get_form_ready = [](CorvaneInterfaceDataGridIFormable* self) { return host_of(self)->ready; };
    iface->get_form = [](CorvaneInterfaceDataGridIFormable* self) { return host_of(self)->group; };
    iface->get_elements = [](CorvaneInterfaceDataGridIFormable* self) { return host_of(self)->elements; };
}
static void test_form_host_dispose(GObject* object) {
    auto* self = host_of(object);
    g_clear_object(&self->group);
    g_clear_object(&self->elements);
    G_OBJECT_CLASS(test_form_host_parent_class)->dispose(object);
}
static void test_form_host_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec*) {
    auto* self = host_of(object);
    switch (prop_id) {
    case 1: g_value_set_boolean(value, self->ready); break;
    case 2: g_value_set_object(value, self->group); break;
    default: g_value_set_object(value, self->elements); break;
    }
}
static void test_form_host_class_init(TestFormHostClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->dispose = test_form_host_dispose;
    object_class->get_property = test_form_host_get_property;
    g_object_class_override_property(object_class, 1, "form-ready");
    g_object_class_override_property(object_class, 2, "form");
    g_object_class_override_property(object_class, 3, "elements");
}
static void test_form_host_init(TestFormHost* self) {
    self->group = ADW_PREFERENCES_GROUP(g_object_ref_sink(adw_preferences_group_new()));
    self->elements = gee_array_list_new(ADW_TYPE_PREFERENCES_ROW, GBoxedCopyFunc(g_object_ref), g_object_unref,
                                        nullptr, nullptr, nullptr);
}

namespace {

using Formable = CorvaneInterfaceDataGridIFormable;

// The owner and what its editing contract was asked to do.
struct Host {
    Ref<GObject> object = adopt(G_OBJECT(g_object_new(test_form_host_get_type(), nullptr)));
    Ref<Row> active;
    std::vector<std::string> calls;
    Host() {
        viewers::StorableOps ops;
        ops.row_active = [this] { return active.get(); };
        ops.edit = [this](Row*) { calls.push_back("edit"); };
        ops.update = [this](Row* row, int column, DataType type, const char* text) {
            calls.push_back("update " + std::to_string(column) + " " + text);
            auto value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(type, text)));
            corvane_providers_contracts_row_model_set_value_at(row, column, value.get());
            corvane_providers_contracts_row_model_set_version(row, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
        };
        ops.update_direct = [this](Row* row) {
            calls.push_back("update_direct");
            corvane_providers_contracts_row_model_set_version(row, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
        };
        viewers::set_storable_ops(object.get(), std::move(ops));
    }
    Formable* formable() const { return CORVANE_INTERFACE_DATA_GRID_IFORMABLE(object.get()); }
    std::vector<GtkWidget*> rows() const {
        std::vector<GtkWidget*> out;
        GeeArrayList* list = corvane_interface_data_grid_iformable_get_elements(formable());
        for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
            auto w = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
            out.push_back(w.get());
        }
        return out;
    }
};

Ref<CorvaneProvidersContractsTableModel> model_of(const std::vector<DataType>& kinds) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
    for (size_t i = 0; i < kinds.size(); i++) {
        auto column = adopt(corvane_providers_contracts_column_model_new_full(("c" + std::to_string(i)).c_str(), kinds[i]));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), column.get());
    }
    return model;
}

int index_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "COLUMN.INDEX")); }
int type_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "COLUMN.TYPE")); }

GtkWidget* editor_of(GtkWidget* row) {
    if (viewers::is_switch_row(row) || ADW_IS_ENTRY_ROW(row)) return row;
    if (ADW_IS_ACTION_ROW(row)) return adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row));
    return gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(row));
}

enum class Editor { Switch, Number, Text, Plain, Combo, Picker, Viewer };

Editor editor_kind(GtkWidget* row) {
    if (viewers::is_switch_row(row)) return Editor::Switch;
    if (ADW_IS_ENTRY_ROW(row)) {
        switch (adw_entry_row_get_input_purpose(ADW_ENTRY_ROW(row))) {
        case GTK_INPUT_PURPOSE_NUMBER: return Editor::Number;
        default: return Editor::Text;
        }
    }
    GtkWidget* editor = editor_of(row);
    if (ADW_IS_ACTION_ROW(row) && G_OBJECT_TYPE(editor) == GTK_TYPE_COMBO_BOX) return Editor::Combo;
    if (ADW_IS_ACTION_ROW(row) && viewers::is_date_time_picker(editor)) return Editor::Picker;
    if (editor && CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(editor)) return Editor::Viewer;
    return Editor::Plain;
}

// The local date-time written as the form writes it.
std::string formatted(GDateTime* datetime) {
    CString text(g_date_time_format(datetime, "%FT%H:%M:%S%z"));
    return text.get();
}

}  // namespace

TEST(IFormable, OneFittingEditorPerKind) {
    Host host;
    std::vector<DataType> kinds;
    for (int k = 0; k <= 36; k++) kinds.push_back(DataType(k));
    auto model = model_of(kinds);
    EXPECT_FALSE(corvane_interface_data_grid_iformable_get_form_ready(host.formable()));
    corvane_interface_data_grid_iformable_make_form(host.formable(), model.get());
    EXPECT_TRUE(corvane_interface_data_grid_iformable_get_form_ready(host.formable()));

    auto expected = [](int k) {
        if (k == 2) return Editor::Switch;
        if ((k >= 3 && k <= 10) || k == 14 || k == 16 || k == 17) return Editor::Number;
        if (k == 11) return Editor::Combo;
        if (k >= 18 && k <= 21) return Editor::Picker;
        if (k == 30 || k == 31) return Editor::Viewer;
        return Editor::Text;  // 23 free form, the rest too (the default purpose of an entry row)
    };
    auto rows = host.rows();
    ASSERT_EQ(rows.size(), kinds.size());
    for (int k = 0; k <= 36; k++) {
        GtkWidget* row = rows[size_t(k)];
        EXPECT_EQ(editor_kind(row), expected(k)) << "kind " << k;
        EXPECT_STREQ(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row)), ("c" + std::to_string(k)).c_str());
        EXPECT_EQ(gtk_widget_get_parent(row) != nullptr, true);
        GtkWidget* editor = editor_of(row);
        EXPECT_EQ(index_of(row), k);
        EXPECT_EQ(index_of(editor), k);
        EXPECT_EQ(type_of(editor), k);
    }
    // The binary editor is a viewer pane on its image viewer, 200 pixels high.
    GtkWidget* pane = editor_of(rows[30]);
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(pane)), "image");
    int height = 0;
    gtk_widget_get_size_request(pane, nullptr, &height);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(gtk_widget_get_hexpand(pane));

    std::vector<Ref<GtkWidget>> kept;
    for (GtkWidget* row : rows) kept.push_back(retain(row));
    corvane_interface_data_grid_iformable_reset_form(host.formable());
    EXPECT_FALSE(corvane_interface_data_grid_iformable_get_form_ready(host.formable()));
    EXPECT_TRUE(host.rows().empty());
    for (GtkWidget* row : rows) EXPECT_EQ(gtk_widget_get_parent(row), nullptr);
}

TEST(IFormable, LoadingShowsTheRowWithoutMarkingItDirty) {
    Host host;
    using K = DataType;
    auto model = model_of({CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32,
                           CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM,
                           CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN,
                           CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL});
    corvane_interface_data_grid_iformable_make_form(host.formable(), model.get());
    auto row = make_row({typed_value(K(2), "true"), typed_value(K(5), "42"), text_value("name"),
                         typed_value(K(11), "small"), typed_value(K(18), "2024-02-29"), typed_value(K(21), "01:02:03"),
                         binary_value(still_png()), typed_value(K(15), "3.25")});
    host.active = row;
    corvane_interface_data_grid_iformable_load_form(host.formable(), row.get());
    spin_for(20);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);

    auto rows = host.rows();
    EXPECT_TRUE(viewers::switch_row_get_active(rows[0]));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "42");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[2])), "name");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(editor_of(rows[3]))), -1);  // no items to match
    G_GNUC_END_IGNORE_DEPRECATIONS
    GDateTime* day = viewers::picker_get_datetime(editor_of(rows[4]));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(g_date_time_get_year(day), 2024);
    EXPECT_EQ(g_date_time_get_day_of_month(day), 29);
    g_date_time_unref(day);
    GDateTime* span = viewers::picker_get_datetime(editor_of(rows[5]));  // given none: midnight
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(g_date_time_get_hour(span) + g_date_time_get_minute(span) + g_date_time_get_second(span), 0);
    g_date_time_unref(span);
    EXPECT_EQ(gtk_editable_get_text(GTK_EDITABLE(rows[7])), text_of(value_at(row.get(), 7).get()));

    // Loading another row, a NULL boolean among its values, is no edit either.
    auto other = make_row({null_value(), typed_value(K(5), "7"), text_value(""), null_value(), null_value(),
                           null_value(), null_value(), null_value()});
    corvane_interface_data_grid_iformable_load_form(host.formable(), other.get());
    EXPECT_FALSE(viewers::switch_row_get_active(rows[0]));
    EXPECT_TRUE(host.calls.empty());
}

TEST(IFormable, EditsAreWrittenIntoTheActiveRow) {
    Host host;
    using K = DataType;
    auto model = model_of({CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32,
                           CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE,
                           CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB});
    corvane_interface_data_grid_iformable_make_form(host.formable(), model.get());
    auto row = make_row({typed_value(K(2), "false"), typed_value(K(5), "1"), typed_value(K(11), "a"),
                         typed_value(K(18), "2024-01-01"), binary_value("bytes")});
    auto rows = host.rows();

    // Without an active row nothing is written.
    viewers::switch_row_set_active(rows[0], true);
    EXPECT_TRUE(host.calls.empty());

    host.active = row;
    corvane_interface_data_grid_iformable_load_form(host.formable(), row.get());
    viewers::switch_row_set_active(rows[0], true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"edit", "update 0 true"}));
    EXPECT_EQ(text_of(value_at(row.get(), 0).get()), "true");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);

    host.calls.clear();
    gtk_editable_set_text(GTK_EDITABLE(rows[1]), "12x");
    EXPECT_EQ(host.calls.back(), "update 1 12x");
    EXPECT_EQ(text_of(value_at(row.get(), 1).get()), "12");  // read as the column's kind

    host.calls.clear();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkComboBox* combo = GTK_COMBO_BOX(editor_of(rows[2]));
    GtkTreeModel* items = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(GTK_LIST_STORE(items), &iter, -1, 0, "large", -1);
    gtk_combo_box_set_active_id(combo, "large");
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(host.calls, (std::vector<std::string>{"edit", "update 2 large"}));

    host.calls.clear();
    GDateTime* picked = g_date_time_new_local(2024, 3, 15, 0, 0, 0);
    viewers::picker_set_datetime(editor_of(rows[3]), picked);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front(), "edit");
    // The picked day with the picker's time of day and the numeric offset, as ISO 8601 reads it.
    GDateTime* shown = viewers::picker_get_datetime(editor_of(rows[3]));
    EXPECT_EQ(host.calls.back(), "update 3 " + formatted(shown));
    EXPECT_EQ(host.calls.back().substr(0, 20), "update 3 2024-03-15T");
    g_date_time_unref(shown);
    auto stored = value_at(row.get(), 3);
    GDateTime* read = corvane_providers_contracts_value_date_time_get_itsvalue(
        CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(stored.get()));
    EXPECT_EQ(g_date_time_get_day_of_month(read), 15);
    g_date_time_unref(picked);

    // The binary editor changes the value in place and the row is refreshed.
    host.calls.clear();
    GtkWidget* pane = editor_of(rows[4]);
    GtkWidget* null_button = nullptr;
    for (GtkWidget* b = gtk_widget_get_first_child(gtk_widget_get_first_child(pane)); b; b = gtk_widget_get_next_sibling(b))
        if (g_strcmp0(gtk_widget_get_tooltip_text(b), "Set value as DBNull") == 0) null_button = b;
    ASSERT_NE(null_button, nullptr);
    g_signal_emit_by_name(null_button, "clicked");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"edit", "update_direct"}));
    EXPECT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value_at(row.get(), 4).get()));
}
