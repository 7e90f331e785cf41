// The schema documents: what a filled database holds, with every catalogue text escaped.
#include <gtest/gtest.h>
#include "tests/support/test_support.hpp"
#include "Brennic/Contracts/Data/idocument.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Data/Documents/html_document.hpp"
#include "Brennic/Supports/Data/Documents/markdown_document.hpp"
#include "Common/ref.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The comment setter takes the base meta object type, and GObject types are plain C structs with
// no C++ inheritance, so a table has to be cast before it is passed.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// Builds database sales with schema s<1>, holding table a|b with one column, and view v. Angle
// brackets and the ampersand test HTML escaping, while the pipe, the underscore and the backticks
// test Markdown. Both tests search for these exact texts.
Ref<CorvaneBrennicMetaModelMetaDatabase> sample() {
    auto db = adopt(corvane_brennic_meta_model_meta_database_new_with_name("sales"));
    auto* schema = corvane_brennic_meta_model_meta_database_append(db.get(), "s<1>");
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("sales", "s<1>", "a|b"));
    corvane_brennic_meta_model_meta_object_set_comment(MO(table.get()), "rows & <things>");
    auto col = adopt(corvane_brennic_meta_model_meta_column_new_with_type("id<x>", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "integer"));
    corvane_brennic_meta_model_meta_column_set_not_null(col.get(), TRUE);
    corvane_brennic_meta_model_meta_column_set_is_primary_key(col.get(), TRUE);
    corvane_brennic_meta_model_meta_column_set_default_value(col.get(), "nextval('a|b_seq')");
    // The list has to hold its own reference, because col lets go of its one when this function
    // returns.
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get())), col.get());
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema)), table.get());
    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("sales", "s<1>", "v"));
    // The text holds a run of three backticks, so a Markdown fence of three would end inside it.
    // Its bare < must be escaped in HTML but left alone in a fenced block.
    corvane_brennic_meta_model_meta_view_set_definition(view.get(), "SELECT 1 < 2 AS ```x```");
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_views(schema)), view.get());
    // The append call handed back a reference of its own. It is dropped once the lists are filled,
    // and the database keeps the schema alive.
    g_object_unref(schema);
    return db;
}

// Writes the sample with the given document type and returns the file's text, so both tests search
// the output of the same input.
std::string produce(CorvaneBrennicContractsDataIDocument* doc, const std::string& path) {
    // The values are heap copies because the destroy call below frees them; string literals here
    // would make that call free static memory.
    CorvaneBrennicContractsDataConfiguration config{g_strdup("Sales <doc>"), g_strdup("1.0"), g_strdup("d & d"), g_strdup(""), g_strdup("")};
    Error error;
    // The temporary database from sample() lives until the end of this full expression, which
    // covers the whole produce call.
    EXPECT_TRUE(corvane_brennic_contracts_data_idocument_produce(doc, sample().get(), path.c_str(), &config, nullptr, nullptr, error.out()))
        << (error ? error->message : "");
    corvane_brennic_contracts_data_configuration_destroy(&config);
    EXPECT_EQ(config.title, nullptr);
    return read_file(path);
}

TEST(SchemaDocument, HtmlEscapesEveryName) {
    TempDir dir;
    auto doc = adopt(corvane_brennic_supports_data_documents_html_document_new());
    const std::string html = produce(doc.get(), dir.file("d.html"));
    EXPECT_NE(html.find("<title>Sales &lt;doc&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("Schema s&lt;1&gt;"), std::string::npos);
    // The pipe has no meaning in HTML and stays plain; the Markdown test expects the same name as
    // a\|b.
    EXPECT_NE(html.find("Table s&lt;1&gt;.a|b"), std::string::npos);
    EXPECT_NE(html.find("<td>id&lt;x&gt;</td><td>integer</td><td>YES</td>"), std::string::npos);
    EXPECT_NE(html.find("rows &amp; &lt;things&gt;"), std::string::npos);
    EXPECT_NE(html.find("<pre>SELECT 1 &lt; 2 AS ```x```</pre>"), std::string::npos);
    // Searches the whole page for the raw column name, which would also catch a copy in a place
    // the checks above do not look at.
    EXPECT_EQ(html.find("<x>"), std::string::npos);
}

TEST(SchemaDocument, MarkdownEscapesCellsAndFencesCode) {
    TempDir dir;
    auto doc = adopt(corvane_brennic_supports_data_documents_markdown_document_new());
    const std::string md = produce(doc.get(), dir.file("d.md"));
    // rfind from position 0 matches at the very start or not at all, so the title must be the
    // first line.
    EXPECT_EQ(md.rfind("# Sales &lt;doc&gt;\n", 0), 0u) << md;
    EXPECT_NE(md.find("### Table s&lt;1&gt;.a\\|b"), std::string::npos) << md;
    // Both the pipe and the underscore of a|b_seq gain a backslash; an unescaped pipe would split
    // the default value into two cells.
    EXPECT_NE(md.find("| 1 | id&lt;x&gt; | integer | YES | nextval('a\\|b\\_seq') | PK |  |"), std::string::npos) << md;
    // Four backticks enclose the three in the definition, and the < is not turned into an entity
    // inside the fence.
    EXPECT_NE(md.find("````sql\nSELECT 1 < 2 AS ```x```\n````"), std::string::npos) << md;
}

}  // namespace
