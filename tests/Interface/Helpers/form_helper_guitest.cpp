#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <cfloat>
#include <cmath>

#include "Common/ref.hpp"
#include "Interface/Helpers/form_helper.hpp"

using namespace corvane;

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

TEST(FormHelper, SpinRangesFollowTheColumnTypeName) {
    struct Case { const char* type; double lower, upper; guint digits; bool numeric; };
    const Case cases[] = {
        {"UINT8", 0, 255, 0, false},
        {"gchar", -128, 127, 0, false},
        {"glong", -2147483648.0, 2147483647.0, 0, false},
        {"INT64", -std::ldexp(1.0, 63), std::ldexp(1.0, 63), 0, false},
        {"guint64", 0, std::ldexp(1.0, 64), 0, false},
        {"FLOAT", -3.4028234663852886e38, 3.4028234663852886e38, 3, false},
        {"DECIMAL", -3.4028234663852886e38, 3.4028234663852886e38, 3, true},
        {"text", -DBL_MAX, DBL_MAX, 3, false},
        {"int8", -DBL_MAX, DBL_MAX, 3, false},  // names are matched case-sensitively
    };
    for (auto& c : cases) {
        GtkWidget* spin = g_object_ref_sink(corvane_interface_helpers_form_helper_build_numeric_widget(c.type, 1));
        double lower = 0, upper = 0;
        gtk_spin_button_get_range(GTK_SPIN_BUTTON(spin), &lower, &upper);
        EXPECT_EQ(lower, c.lower) << c.type;
        EXPECT_EQ(upper, c.upper) << c.type;
        EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(spin)), c.digits) << c.type;
        EXPECT_EQ(bool(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(spin))), c.numeric) << c.type;
        g_object_unref(spin);
    }
    GtkWidget* spin = g_object_ref_sink(corvane_interface_helpers_form_helper_build_numeric_widget("FLOAT", 1));
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), -12.5);
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), -12.5);
    int w = 0;
    gtk_widget_get_size_request(spin, &w, nullptr);
    EXPECT_EQ(w, 400);
    g_object_unref(spin);
    spin = g_object_ref_sink(corvane_interface_helpers_form_helper_build_numeric_widget("UINT8", 0));
    gtk_widget_get_size_request(spin, &w, nullptr);
    EXPECT_EQ(w, -1);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 300);
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), 255);
    g_object_unref(spin);
}

TEST(FormHelper, EditorsShareTheFormLayout) {
    for (GtkWidget* w : {corvane_interface_helpers_form_helper_build_single_line_editor(),
                         corvane_interface_helpers_form_helper_build_boolean_widget()}) {
        g_object_ref_sink(w);
        int width = 0;
        gtk_widget_get_size_request(w, &width, nullptr);
        EXPECT_EQ(width, 400);
        EXPECT_FALSE(gtk_widget_get_hexpand(w));
        EXPECT_EQ(gtk_widget_get_halign(w), GTK_ALIGN_START);
        EXPECT_EQ(gtk_widget_get_valign(w), GTK_ALIGN_CENTER);
        g_object_unref(w);
    }
    const char* items[] = {"ASC", "DESC"};
    GtkWidget* list = g_object_ref_sink(corvane_interface_helpers_form_helper_build_list_widget(items, 2, TRUE));
    gtk_combo_box_set_active(GTK_COMBO_BOX(list), 1);
    CString text(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(list)));
    EXPECT_STREQ(text.get(), "DESC");
    EXPECT_TRUE(gtk_combo_box_get_has_entry(GTK_COMBO_BOX(list)));
    g_object_unref(list);
}

TEST(FormHelper, ComboShowsTheTextColumn) {
    auto store = adopt(gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING));
    GtkTreeIter it;
    gtk_list_store_insert_with_values(store.get(), &it, -1, 0, "c", 1, "CASCADE", -1);
    gtk_list_store_insert_with_values(store.get(), &it, -1, 0, "r", 1, "RESTRICT", -1);
    GtkWidget* combo = g_object_ref_sink(
        corvane_interface_helpers_form_helper_build_combo_widget(GTK_TREE_MODEL(store.get()), TRUE, 0, 1));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), "r");
    GtkWidget* entry = gtk_combo_box_get_child(GTK_COMBO_BOX(combo));
    ASSERT_TRUE(GTK_IS_ENTRY(entry));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "RESTRICT");
    g_object_unref(combo);
}

TEST(FormHelper, SearchesInModels) {
    auto store = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    GtkTreeIter it;
    for (const char* s : {"btree", "gist index", "hash"}) gtk_list_store_insert_with_values(store.get(), &it, -1, 0, s, -1);
    auto* model = GTK_TREE_MODEL(store.get());
    GtkTreeIter* found = corvane_interface_helpers_form_helper_search_tree_model_with_value(model, "gist", TRUE);
    ASSERT_NE(found, nullptr);
    CString text;
    gtk_tree_model_get(model, found, 0, text.out(), -1);
    EXPECT_STREQ(text.get(), "gist index");
    gtk_tree_iter_free(found);
    found = corvane_interface_helpers_form_helper_search_tree_model_with_value(model, "gist", FALSE);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->stamp, 0);  // designates no row
    gtk_tree_iter_free(found);

    auto list = adopt(g_list_store_new(G_TYPE_OBJECT));
    EXPECT_EQ(corvane_interface_helpers_form_helper_search_list_model_with_value(G_LIST_MODEL(list.get()), "a", FALSE), -1);
    auto other = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    g_list_store_append(list.get(), other.get());
    for (const char* s : {"public", "sales"}) {
        auto so = adopt(gtk_string_object_new(s));
        g_list_store_append(list.get(), so.get());
    }
    EXPECT_EQ(corvane_interface_helpers_form_helper_search_list_model_with_value(G_LIST_MODEL(list.get()), "sales", FALSE), 2);
    EXPECT_EQ(corvane_interface_helpers_form_helper_search_list_model_with_value(G_LIST_MODEL(list.get()), "ubl", TRUE), 1);
    EXPECT_EQ(corvane_interface_helpers_form_helper_search_list_model_with_value(G_LIST_MODEL(list.get()), "ubl", FALSE), -1);
}

G_GNUC_END_IGNORE_DEPRECATIONS
