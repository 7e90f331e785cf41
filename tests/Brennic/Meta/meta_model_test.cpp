// The meta model: JSON round trips through json-glib, deep clones, resets and notifications.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Brennic/Meta/meta_json.hpp"
#include "tests/Brennic/Meta/meta_fill_support.hpp"

using namespace corvane;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

Ref<CorvaneBrennicMetaModelMetaTable> sample_table() {
    auto t = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "Sch\"ema", "Tä ble"));
    corvane_brennic_meta_model_meta_object_set_comment(MO(t.get()), "it's a table");
    auto* col = corvane_brennic_meta_model_meta_column_new_with_type("id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "integer");
    corvane_brennic_meta_model_meta_column_set_is_primary_key(col, TRUE);
    corvane_brennic_meta_model_meta_column_set_not_null(col, TRUE);
    corvane_brennic_meta_model_meta_column_set_ordinal(col, 1);
    corvane_brennic_meta_model_meta_column_set_length(col, G_GUINT64_CONSTANT(1) << 40);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(t.get())), col);
    g_object_unref(col);
    auto* check = corvane_brennic_meta_model_meta_check_new();
    corvane_brennic_meta_model_meta_object_set_name(MO(check), "ck");
    corvane_brennic_meta_model_meta_check_set_check(check, "id > 0");
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(t.get())), check);
    g_object_unref(check);
    auto* uq = corvane_brennic_meta_model_meta_unique_new();
    corvane_brennic_meta_model_meta_unique_set_columns(uq, "id");
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(t.get())), uq);
    g_object_unref(uq);
    auto* ix = corvane_brennic_meta_model_meta_index_new_with_names("db", "Sch\"ema", "ix", "Tä ble");
    corvane_brennic_meta_model_meta_index_append(ix, "\"id\" DESC");
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_indexes(t.get())), ix);
    g_object_unref(ix);
    gee_abstract_map_set(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_table_get_options(t.get())), "OWNER", "me");
    gee_abstract_map_set(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_object_get_attributes(MO(t.get()))), "PRIMARY", "id");
    return t;
}

std::string to_json(GObject* obj) {
    JsonNode* node = json_gobject_serialize(obj);
    gchar* text = json_to_string(node, FALSE);
    std::string out = text;
    g_free(text);
    json_node_unref(node);
    return out;
}

gpointer item(GeeArrayList* list, int i) {
    gpointer p = gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i);
    g_object_unref(p);
    return p;
}

}  // namespace

TEST(MetaModel, TableSurvivesJsonGlibRoundTrip) {
    auto t = sample_table();
    std::string json = to_json(G_OBJECT(t.get()));
    JsonNode* node = json_from_string(json.c_str(), nullptr);
    auto back = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(json_gobject_deserialize(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, node)));
    json_node_unref(node);
    ASSERT_TRUE(back);
    EXPECT_EQ(to_json(G_OBJECT(back.get())), json);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(back.get())), "Tä ble");
    GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(back.get());
    ASSERT_EQ(gee_collection_get_size(GEE_COLLECTION(constraints)), 2);
    // Mixed lists come back with their concrete classes.
    EXPECT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(item(constraints, 0)));
    EXPECT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(item(constraints, 1)));
    auto* col = CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(corvane_brennic_meta_model_meta_table_get_columns(back.get()), 0));
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_length(col), G_GUINT64_CONSTANT(1) << 40);
    EXPECT_TRUE(corvane_brennic_meta_model_meta_column_get_is_primary_key(col));
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_data_type(col), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32);
}

TEST(MetaModel, RowObjectsSerialiseFlatForTheClipboard) {
    // A column alone, as the table clipboard writes it, with a foreign element ignored on reading.
    auto col = adopt(corvane_brennic_meta_model_meta_column_new_with_type("a\"b", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
    corvane_brennic_meta_model_meta_object_set_version(MO(col.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    std::string json = to_json(G_OBJECT(col.get()));
    EXPECT_NE(json.find("\"raw-type\":\"text\""), std::string::npos) << json;
    JsonNode* node = json_from_string(json.c_str(), nullptr);
    auto back = adopt(CORVANE_BRENNIC_META_MODEL_META_COLUMN(json_gobject_deserialize(CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN, node)));
    json_node_unref(node);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(back.get())), "a\"b");
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_version(MO(back.get())), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
}

TEST(MetaModel, CloneIsDeepAndResetEmptiesWhatAFillAdded) {
    auto t = sample_table();
    auto copy = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(corvane_brennic_meta_model_meta_object_clone(MO(t.get()))));
    EXPECT_EQ(to_json(G_OBJECT(copy.get())), to_json(G_OBJECT(t.get())));
    auto* col = CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(corvane_brennic_meta_model_meta_table_get_columns(copy.get()), 0));
    EXPECT_NE(col, item(corvane_brennic_meta_model_meta_table_get_columns(t.get()), 0));
    corvane_brennic_meta_model_meta_object_set_name(MO(col), "changed");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(item(corvane_brennic_meta_model_meta_table_get_columns(t.get()), 0))), "id");

    g_object_set_data(G_OBJECT(t.get()), "FILLED", GINT_TO_POINTER(1));
    corvane_brennic_meta_model_meta_table_reset_partial(t.get(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK);
    GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(t.get());
    ASSERT_EQ(gee_collection_get_size(GEE_COLLECTION(constraints)), 1);
    EXPECT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(item(constraints, 0)));
    corvane_brennic_meta_model_meta_object_reset(MO(t.get()));
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(t.get()))), 0);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(constraints)), 0);  // the same live list, emptied
    EXPECT_EQ(g_object_get_data(G_OBJECT(t.get()), "FILLED"), nullptr);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(t.get())), "Tä ble");
}

TEST(MetaModel, SettersNotifyOnlyOnChangeAndStringsNeverNull) {
    auto col = adopt(corvane_brennic_meta_model_meta_column_new());
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(col.get())), "");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(col.get()), "");
    int notified = 0;
    on(col.get(), "notify", [&](GObject*, GParamSpec*) { notified++; });
    corvane_brennic_meta_model_meta_column_set_scale(col.get(), 2);
    corvane_brennic_meta_model_meta_column_set_scale(col.get(), 2);
    corvane_brennic_meta_model_meta_object_set_name(MO(col.get()), nullptr);
    corvane_brennic_meta_model_meta_object_set_name(MO(col.get()), "x");
    corvane_brennic_meta_model_meta_object_set_name(MO(col.get()), "x");
    EXPECT_EQ(notified, 2);
    corvane_brennic_meta_model_meta_column_set_ordinal(col.get(), 65535);
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_ordinal(col.get()), 65535);
}

TEST(MetaModel, KindsDatabaseAppendAndFolders) {
    auto db = adopt(corvane_brennic_meta_model_meta_database_new_with_name("d"));
    auto s1 = adopt(corvane_brennic_meta_model_meta_database_append(db.get(), "default"));
    auto s2 = adopt(corvane_brennic_meta_model_meta_database_append(db.get(), "default"));
    EXPECT_EQ(s1.get(), s2.get());
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_database(MO(s1.get())), "d");
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_database_get_schemas(db.get()))), 1);
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_character(MO(s1.get())), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA);

    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("d", "s", "v"));
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_character(MO(view.get())), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW);
    corvane_brennic_meta_model_meta_view_set_materialized(view.get(), TRUE);
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_character(MO(view.get())), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED);

    auto t = sample_table();
    CorvaneBrennicMetaModelMetaObject* objs[] = {MO(t.get()), MO(view.get())};
    auto folder = adopt(corvane_brennic_meta_model_meta_classify_new_with_array(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, "d", "s",
                                                                                "Tables", objs, 2));
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_character(MO(folder.get())), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASSIFIER);
    EXPECT_EQ(corvane_brennic_meta_model_meta_classify_get_kind(folder.get()), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(folder.get())), "Tables");
    GListModel* children = G_LIST_MODEL(corvane_brennic_meta_model_meta_classify_get_children(folder.get()));
    ASSERT_EQ(g_list_model_get_n_items(children), 2u);
    auto first = adopt(static_cast<GObject*>(g_list_model_get_item(children, 0)));
    EXPECT_EQ(first.get(), G_OBJECT(t.get()));
}

TEST(MetaModel, RulesAndTriggersRoundTripInTheirTable) {
    auto t = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "s", "t"));
    auto rule = adopt(corvane_brennic_meta_model_meta_rule_new_with_names("db", "s", "r1"));
    EXPECT_TRUE(corvane_brennic_meta_model_meta_rule_get_enable(rule.get())) << "a new rule is enabled";
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_schema(MO(rule.get())), "s");
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_character(MO(rule.get())), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE);
    corvane_brennic_meta_model_meta_rule_set_event(rule.get(), "INSERT");
    corvane_brennic_meta_model_meta_rule_set_action(rule.get(), "INSTEAD");
    corvane_brennic_meta_model_meta_rule_set_apply(rule.get(), "REPLICA");
    corvane_brennic_meta_model_meta_rule_set_enable(rule.get(), FALSE);
    corvane_brennic_meta_model_meta_rule_set_where(rule.get(), "new.id > 0");
    corvane_brennic_meta_model_meta_rule_set_commands(rule.get(), "(INSERT INTO a VALUES (1); NOTIFY \"x\")");
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_rules(t.get())), rule.get());

    auto trigger = adopt(corvane_brennic_meta_model_meta_trigger_new_with_names("db", "s", "tg"));
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_character(MO(trigger.get())), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER);
    EXPECT_TRUE(corvane_brennic_meta_model_meta_trigger_get_enable(trigger.get()));
    EXPECT_FALSE(corvane_brennic_meta_model_meta_trigger_get_constraint(trigger.get()));
    corvane_brennic_meta_model_meta_trigger_set_kind(trigger.get(), "TABLE");
    corvane_brennic_meta_model_meta_trigger_set_target(trigger.get(), "t");
    corvane_brennic_meta_model_meta_trigger_set_constraint(trigger.get(), TRUE);
    corvane_brennic_meta_model_meta_trigger_set_deferrable(trigger.get(), "DEFERRABLE");
    corvane_brennic_meta_model_meta_trigger_set_deferred(trigger.get(), "INITIALLY DEFERRED");
    corvane_brennic_meta_model_meta_trigger_set_refer_table(trigger.get(), "s.other");
    corvane_brennic_meta_model_meta_trigger_set_for_each(trigger.get(), "ROW");
    corvane_brennic_meta_model_meta_trigger_set_timing(trigger.get(), "AFTER");
    corvane_brennic_meta_model_meta_trigger_set_event(trigger.get(), "INSERT,UPDATE");
    corvane_brennic_meta_model_meta_trigger_set_columns(trigger.get(), "a,\"b,c\"");
    corvane_brennic_meta_model_meta_trigger_set_enable(trigger.get(), FALSE);
    corvane_brennic_meta_model_meta_trigger_set_when(trigger.get(), "new.a <> old.a");
    corvane_brennic_meta_model_meta_trigger_set_function(trigger.get(), "s.f");
    corvane_brennic_meta_model_meta_trigger_set_arguments(trigger.get(), "'x', 1");
    corvane_brennic_meta_model_meta_trigger_set_body(trigger.get(), "BEGIN RETURN NEW; END");
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_triggers(t.get())), trigger.get());

    std::string json = to_json(G_OBJECT(t.get()));
    JsonNode* node = json_from_string(json.c_str(), nullptr);
    auto back = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(json_gobject_deserialize(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, node)));
    json_node_unref(node);
    ASSERT_TRUE(back);
    EXPECT_EQ(to_json(G_OBJECT(back.get())), json);
    auto* r = item(corvane_brennic_meta_model_meta_table_get_rules(back.get()), 0);
    ASSERT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(r));
    EXPECT_FALSE(corvane_brennic_meta_model_meta_rule_get_enable(CORVANE_BRENNIC_META_MODEL_META_RULE(r)));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_apply(CORVANE_BRENNIC_META_MODEL_META_RULE(r)), "REPLICA");
    auto* g = item(corvane_brennic_meta_model_meta_table_get_triggers(back.get()), 0);
    ASSERT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(g));
    auto* tg = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(g);
    EXPECT_TRUE(corvane_brennic_meta_model_meta_trigger_get_constraint(tg));
    EXPECT_FALSE(corvane_brennic_meta_model_meta_trigger_get_enable(tg));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_columns(tg), "a,\"b,c\"");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_body(tg), "BEGIN RETURN NEW; END");

    // A clone is deep and keeps the class.
    auto copy = adopt(corvane_brennic_meta_model_meta_object_clone(MO(trigger.get())));
    ASSERT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(copy.get()));
    EXPECT_EQ(to_json(G_OBJECT(copy.get())), to_json(G_OBJECT(trigger.get())));
}

// ---- the hand-written writer of the model files --------------------------------------------------

namespace {

std::string written(GObject* obj, bool pretty) {
    auto builder = adopt(json_builder_new());
    corvane_brennic_meta_model_meta_object_write_json(MO(obj), builder.get());
    JsonNode* node = json_builder_get_root(builder.get());
    gchar* text = json_to_string(node, pretty);
    std::string out = text;
    g_free(text);
    json_node_unref(node);
    return out;
}

std::string serialized(GObject* obj, bool pretty) {
    JsonNode* node = json_gobject_serialize(obj);
    gchar* text = json_to_string(node, pretty);
    std::string out = text;
    g_free(text);
    json_node_unref(node);
    return out;
}

}  // namespace

TEST(MetaModel, TheWriterWritesWhatJsonGlibsSerializerWrites) {
    for (const GType* t = test::meta_types(); *t; t++) {
        SCOPED_TRACE(g_type_name(*t));
        // Untouched: defaults are left out, lists and maps are written empty.
        auto fresh = adopt(G_OBJECT(g_object_new(*t, nullptr)));
        EXPECT_EQ(written(fresh.get(), false), serialized(fresh.get(), false));
        // Touched and set back to the defaults: the same.
        guint n = 0;
        GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(fresh.get()), &n);
        for (guint i = 0; i < n; i++) {
            GValue v = G_VALUE_INIT;
            g_value_init(&v, specs[i]->value_type);
            g_object_get_property(fresh.get(), specs[i]->name, &v);
            g_value_unset(&v);
        }
        g_free(specs);
        EXPECT_EQ(written(fresh.get(), false), serialized(fresh.get(), false));
        // Every property set, lists of every class they may hold, two levels deep.
        auto full = adopt(G_OBJECT(g_object_new(*t, nullptr)));
        test::fill_everything(full.get(), 2, 0);
        const std::string text = serialized(full.get(), true);
        EXPECT_EQ(written(full.get(), true), text);
        if (*t == CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE) {
            EXPECT_NE(text.find("\"g-type\""), std::string::npos) << "lists of a base class name the concrete class";
        }
    }
}

TEST(MetaModel, TheWriterWritesTheSampleTableAsJsonGlibDoes) {
    auto t = sample_table();
    EXPECT_EQ(written(G_OBJECT(t.get()), true), serialized(G_OBJECT(t.get()), true));
    // And what it writes reads back to the same table.
    const std::string text = written(G_OBJECT(t.get()), false);
    JsonNode* node = json_from_string(text.c_str(), nullptr);
    auto back = adopt(json_gobject_deserialize(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, node));
    json_node_unref(node);
    EXPECT_EQ(written(back.get(), false), text);
}

// ---- the reader of the model files ---------------------------------------------------------------

namespace {

// What the document reader makes of `text` as `type`, written out compactly.
std::string read_back(GType type, std::string text) {
    corvane::brennic::JsonDocument doc;
    if (doc.parse(text.data(), text.size()) != corvane::brennic::JsonDocument::Result::Ok) return "(not read)";
    auto back = adopt(corvane::brennic::meta::read_json(type, doc, doc.root()));
    if (!back) return "(null)";
    return g_type_name(G_OBJECT_TYPE(back.get())) + std::string(" ") + serialized(back.get(), false);
}

// What json_gobject_deserialize makes of it.
std::string deserialized(GType type, const std::string& text) {
    JsonNode* node = json_from_string(text.c_str(), nullptr);
    auto back = adopt(json_gobject_deserialize(type, node));
    json_node_unref(node);
    if (!back) return "(null)";
    return g_type_name(G_OBJECT_TYPE(back.get())) + std::string(" ") + serialized(back.get(), false);
}

// Runs `body` with GLib's warnings (json-glib's and GObject's on values they refuse) kept quiet.
template <typename Body> void quietly(Body body) {
    GLogFunc was = g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    body();
    g_log_set_default_handler(was, nullptr);
}

}  // namespace

TEST(MetaModel, TheReaderReadsWhatJsonGlibsDeserializerReads) {
    for (const GType* t = test::meta_types(); *t; t++) {
        SCOPED_TRACE(g_type_name(*t));
        auto fresh = adopt(G_OBJECT(g_object_new(*t, nullptr)));
        const std::string untouched = written(fresh.get(), false);
        EXPECT_EQ(read_back(*t, untouched), deserialized(*t, untouched));
        for (int seed : {0, 1}) {
            auto full = adopt(G_OBJECT(g_object_new(*t, nullptr)));
            test::fill_everything(full.get(), 2, seed);
            const std::string text = written(full.get(), false);
            const std::string expected = deserialized(*t, text);
            EXPECT_EQ(read_back(*t, text), expected);
            EXPECT_EQ(expected.size(), std::string(g_type_name(*t)).size() + 1 + text.size()) << "all of it read";
        }
    }
    auto t = sample_table();
    const std::string text = written(G_OBJECT(t.get()), true);
    EXPECT_EQ(read_back(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, text),
              deserialized(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, text));
}

// Members the writer never writes: values of another type or out of range, unknown members and
// classes, lists and maps holding other things; the reader gives what json-glib gives.
TEST(MetaModel, TheReaderReadsOddMembersAsJsonGlibDoes) {
    const GType table = CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE;
    const GType column = CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN;
    struct Case {
        GType type;
        const char* text;
    };
    const std::vector<Case> cases = {
        {table, R"({"name": "t", "unknown": [1, {"x": 2}], "g-type": "CorvaneBrennicMetaModelMetaView"})"},
        {table, R"({"name": 5, "schema": "s"})"},
        {table, R"({"name": null, "comment": "c"})"},
        {table, R"({"name": true})"},
        {table, R"({"version": -1})"},
        {table, R"({"version": 1.5})"},
        {table, R"({"version": 4294967296})"},
        {column, R"({"name": "c", "ordinal": -1})"},
        {column, R"({"ordinal": 65535, "length": -1, "is_primary_key": true, "raw_type": "int"})"},
        {column, R"({"ordinal": 65536, "name": "c"})"},
        {column, R"({"scale": 4294967295})"},
        {column, R"({"data-type": 100000, "name": "c"})"},
        {column, R"({"data-type": "bogus"})"},
        {column, R"({"not-null": 1, "is-primary-key": "yes"})"},
        {table, R"({"columns": "id", "name": "t"})"},
        {table, R"({"columns": [1, "x", null, [], {"name": "id"}, {"name": "v", "g-type": "NoSuchType"}]})"},
        {table, R"({"constraints": [{"g-type": "CorvaneBrennicMetaModelMetaCheck", "check": "a > 0"},
                                    {"g-type": "CorvaneBrennicMetaModelMetaColumn", "name": "not a constraint"},
                                    {"g-type": 7}, {"g-type": null, "name": "x"}]})"},
        {table, R"({"attributes": {"a": "1", "b": 2, "c": null, "d": ["x"]}, "options": []})"},
        {table, R"({"attributes": "x"})"},
        {table, R"({"columns": [], "attributes": {}, "name": "empty containers"})"},
    };
    quietly([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(read_back(c.type, c.text), deserialized(c.type, c.text));
        }
    });
}

// A table read from a document behaves as one built by hand: its column list grows, its columns
// take more properties than they were read with, and a type read from the document changes,
// clones and writes out like any other string.
TEST(MetaModel, AMetaReadFromADocumentChangesLikeOneBuiltByHand) {
    std::string text = R"({"name": "t", "columns": [)";
    for (int i = 0; i < 6; i++) {
        if (i) text += ",";
        text += R"({"name": "c)" + std::to_string(i) + R"(", "raw-type": "integer", "default-value": "0",)"
                R"( "collation": "C", "identity": "", "comment": "n)" + std::to_string(i) + R"("})";
    }
    text += "]}";
    corvane::brennic::JsonDocument doc;
    ASSERT_EQ(doc.parse(text.data(), text.size()), corvane::brennic::JsonDocument::Result::Ok);
    auto read = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(
        corvane::brennic::meta::read_json(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, doc, doc.root())));
    ASSERT_TRUE(read);
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(read.get());
    ASSERT_EQ(gee_collection_get_size(GEE_COLLECTION(columns)), 6);

    // The same table by hand.
    auto built = adopt(corvane_brennic_meta_model_meta_table_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(built.get()), "t");
    for (int i = 0; i < 6; i++) {
        auto col = adopt(corvane_brennic_meta_model_meta_column_new());
        corvane_brennic_meta_model_meta_object_set_comment(MO(col.get()), ("n" + std::to_string(i)).c_str());
        corvane_brennic_meta_model_meta_column_set_collation(col.get(), "C");
        corvane_brennic_meta_model_meta_column_set_default_value(col.get(), "0");
        corvane_brennic_meta_model_meta_column_set_raw_type(col.get(), "integer");
        corvane_brennic_meta_model_meta_object_set_name(MO(col.get()), ("c" + std::to_string(i)).c_str());
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(built.get())),
                                    col.get());
    }
    EXPECT_EQ(to_json(G_OBJECT(read.get())), to_json(G_OBJECT(built.get())));

    // The same changes to both.
    for (auto* table : {read.get(), built.get()}) {
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(table);
        auto extra = adopt(corvane_brennic_meta_model_meta_column_new_with_type("c6", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), extra.get());
        auto* first = CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(list, 0));
        int notified = 0;
        gulong id = on(first, "notify", [&](GObject*, GParamSpec*) { notified++; });
        corvane_brennic_meta_model_meta_column_set_raw_type(first, "integer");
        EXPECT_EQ(notified, 0);
        corvane_brennic_meta_model_meta_column_set_raw_type(first, "bigint");
        corvane_brennic_meta_model_meta_column_set_not_null(first, TRUE);
        corvane_brennic_meta_model_meta_column_set_ordinal(first, 3);
        corvane_brennic_meta_model_meta_column_set_length(first, 8);
        EXPECT_EQ(notified, 4);
        g_signal_handler_disconnect(first, id);
        EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(first), "bigint");
        // A clone keeps its own copy of every value.
        auto clone = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(corvane_brennic_meta_model_meta_object_clone(MO(table))));
        auto* second = CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(list, 1));
        corvane_brennic_meta_model_meta_column_set_raw_type(second, "smallint");
        auto* cloned = CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(corvane_brennic_meta_model_meta_table_get_columns(clone.get()), 1));
        EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(cloned), "integer");
        EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(list)), 7);
    }
    EXPECT_EQ(to_json(G_OBJECT(read.get())), to_json(G_OBJECT(built.get())));
    EXPECT_EQ(written(G_OBJECT(read.get()), false), written(G_OBJECT(built.get()), false));
}

// The strings of metas read from a document are shared by them, not copied one by one: they stay
// when the document and its text are gone, with any one meta that still holds them, and a meta
// that changes one gets its own.
TEST(MetaModel, StringsReadFromADocumentOutliveItsText) {
    const std::string long_name(40000, 'w');
    std::string text = R"({"name": "t\"ab\u00e9le", "comment": "", "schema": "s", "columns": [)";
    for (int i = 0; i < 300; i++) {
        if (i) text += ",";
        text += R"({"name": ")" + (i == 150 ? long_name : "c" + std::to_string(i)) +
                R"(", "raw-type": "integer", "comment": ")" + (i % 3 ? "n\\n" + std::to_string(i) : "") + R"("})";
    }
    text += "]}";
    const GType type = CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE;
    const std::string expected = deserialized(type, text);
    Ref<CorvaneBrennicMetaModelMetaTable> read;
    {
        std::string copy = text;
        corvane::brennic::JsonDocument doc;
        ASSERT_EQ(doc.parse(copy.data(), copy.size()), corvane::brennic::JsonDocument::Result::Ok);
        read = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(corvane::brennic::meta::read_json(type, doc, doc.root())));
        std::fill(copy.begin(), copy.end(), 'x');
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(g_type_name(type) + std::string(" ") + serialized(G_OBJECT(read.get()), false), expected);
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(read.get());
    auto kept = retain(CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(columns, 150)));
    auto other = retain(CORVANE_BRENNIC_META_MODEL_META_COLUMN(item(columns, 151)));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(read.get())), "t\"ab\u00e9le");
    read.reset();
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_name(MO(kept.get())), long_name);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(kept.get())), "");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(other.get())), "n\n151");
    // Written, the value is the meta's own; a property read gives a copy.
    corvane_brennic_meta_model_meta_object_set_comment(MO(other.get()), "changed");
    gchar* name = nullptr;
    g_object_get(other.get(), "name", &name, nullptr);
    other.reset();
    EXPECT_STREQ(name, "c151");
    g_free(name);
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_name(MO(kept.get())), long_name);
    auto clone = adopt(CORVANE_BRENNIC_META_MODEL_META_COLUMN(corvane_brennic_meta_model_meta_object_clone(MO(kept.get()))));
    kept.reset();
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_name(MO(clone.get())), long_name);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_raw_type(clone.get()), "integer");
}

TEST(MetaModel, PropertiesNeverWrittenReadAsTheirDefaultsAndStayWritable) {
    for (const GType* t = test::meta_types(); *t; t++) {
        SCOPED_TRACE(g_type_name(*t));
        auto fresh = adopt(G_OBJECT(g_object_new(*t, nullptr)));
        auto full = adopt(G_OBJECT(g_object_new(*t, nullptr)));
        test::fill_everything(full.get(), 1, 0);
        int notified = 0;
        on(fresh.get(), "notify", [&](GObject*, GParamSpec*) { notified++; });
        guint n = 0;
        GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(fresh.get()), &n);
        for (guint i = 0; i < n; i++) {
            GParamSpec* p = specs[i];
            SCOPED_TRACE(p->name);
            GValue v = G_VALUE_INIT, expected = G_VALUE_INIT, set = G_VALUE_INIT;
            g_value_init(&v, p->value_type);
            g_value_init(&expected, p->value_type);
            g_value_init(&set, p->value_type);
            g_object_get_property(fresh.get(), p->name, &v);
            if (G_IS_PARAM_SPEC_OBJECT(p)) {
                EXPECT_TRUE(g_value_get_object(&v)) << "lists and maps are live from the first read";
            } else {
                g_param_value_set_default(p, &expected);
                EXPECT_EQ(g_param_values_cmp(p, &v, &expected), 0);
                // Read twice: the same; written with the default: no change to notify.
                g_object_get_property(fresh.get(), p->name, &v);
                EXPECT_EQ(g_param_values_cmp(p, &v, &expected), 0);
                const int before = notified;
                g_object_set_property(fresh.get(), p->name, &expected);
                EXPECT_EQ(notified, before);
                // Written with another value: read back as written.
                g_object_get_property(full.get(), p->name, &set);
                g_object_set_property(fresh.get(), p->name, &set);
                g_object_get_property(fresh.get(), p->name, &v);
                EXPECT_EQ(g_param_values_cmp(p, &v, &set), 0);
            }
            g_value_unset(&v);
            g_value_unset(&expected);
            g_value_unset(&set);
        }
        g_free(specs);
    }
    // The typed getters read the same defaults.
    auto col = adopt(corvane_brennic_meta_model_meta_column_new());
    EXPECT_FALSE(corvane_brennic_meta_model_meta_column_get_not_null(col.get()));
    EXPECT_EQ(corvane_brennic_meta_model_meta_column_get_length(col.get()), 0u);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(col.get())), "");
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_version(MO(col.get())), CorvaneProvidersContractsDataVersion(0));
}
