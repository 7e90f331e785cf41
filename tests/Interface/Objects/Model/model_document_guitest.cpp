// The model's content document: every node kind written and read back, and the reader's rules
// (array members, group offsets, a root that is no object, partial style objects).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/relation.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/text.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/serialization.hpp"
#include "tests/Brennic/Meta/meta_fill_support.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using Node = CorvaneInterfaceModelNode;

namespace {

using Diagram = CorvaneInterfaceModelDiagram;

// The factory hands back a widget with a floating reference. g_object_ref_sink turns that into an
// ordinary one, and adopt passes it to the Ref without adding another, so the caller must keep the
// returned Ref for as long as it uses the diagram or pointers borrowed from it.
Ref<Diagram> new_diagram() {
    test::use_bundled_icons();
    return adopt(CORVANE_INTERFACE_MODEL_DIAGRAM(g_object_ref_sink(corvane_interface_model_diagram_new())));
}

// The list is borrowed from the diagram: the callers here fetch it anew when they need it and do
// not release it.
GeeArrayList* nodes_of(Diagram* d) { return corvane_interface_model_diagram_get_nodes(d); }
int count(Diagram* d) { return model::node_count(nodes_of(d)); }
Node* at(Diagram* d, int i) { return model::node_at(nodes_of(d), i); }

// Makes a node the way the tests need it: the factory picks the class for the kind, initialize
// ties the node to the diagram's canvas and sets its position, and the add puts it at the end of
// the list. So the order of the calls to place fixes the index that at() takes later. The local
// reference goes when the function returns, so the returned pointer is borrowed and counts on the
// list keeping the node.
Node* place(Diagram* d, CorvaneInterfaceModelNodeKind kind, double x, double y) {
    auto node = adopt(corvane_interface_model_node_factory_model(kind));
    corvane_interface_model_node_initialize(node.get(), corvane_interface_model_diagram_get_canvas(d), x, y);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes_of(d)), node.get());
    return node.get();
}

// A small picture with a known pixel at (1, 1).
Ref<GdkPixbuf> picture() {
    // Four pixels wide and three high, with alpha, eight bits a channel. The small odd size lets a
    // test tell it from a default picture by its width.
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 3));
    gdk_pixbuf_fill(pixbuf.get(), 0x336699ff);
    // One rowstride goes down to row 1 and four bytes, one RGBA pixel, go across to column 1. The
    // rowstride is asked for instead of computed as 4 * 4, since gdk-pixbuf may pad its rows. The
    // colour written here differs from the fill in each of its three channels, so a shifted or
    // blank picture does not pass for this one.
    guchar* pixel = gdk_pixbuf_get_pixels(pixbuf.get()) + gdk_pixbuf_get_rowstride(pixbuf.get()) + 4;
    pixel[0] = 0xfe, pixel[1] = 0x01, pixel[2] = 0x80, pixel[3] = 0xff;
    return pixbuf;
}

// Takes the step across from the pixbuf's own channel count, so it reads the right bytes whether a
// picture comes back with three channels or four. Alpha is left out of the result for the same
// reason.
std::vector<int> pixel_at_1_1(GdkPixbuf* pixbuf) {
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + gdk_pixbuf_get_rowstride(pixbuf) + gdk_pixbuf_get_n_channels(pixbuf);
    return {p[0], p[1], p[2]};
}

// Drops the loader's result. With the default null error a failed load goes unreported here, so
// the tests that use this follow it with a check of the node count. A position of 0, 0 leaves the
// coordinates as the text has them.
void load_text(Diagram* d, const std::string& text, double x, double y, GError** error = nullptr) {
    corvane_interface_model_serialization_load_from_text(d, text.c_str(), x, y, error);
}

// The document of the small model below (its version left out).
const char* const kSmallModel = R"json({
  "nodes" : [
    {
      "id" : 1,
      "kind" : 1,
      "name" : "orders \"2024\"",
      "comment" : "",
      "zindex" : 50,
      "left" : 40.0,
      "top" : 60.0,
      "width" : 200.0,
      "height" : 120.0,
      "folded" : false,
      "loaded" : false,
      "schema" : "",
      "style" : {
        "padding" : 5,
        "opacity" : 100,
        "fill_color" : "#3783c064",
        "line_dash" : "",
        "line_width" : 2,
        "line_color" : "#0000ff64",
        "font_name" : "Sans",
        "font_size" : 11,
        "font_color" : "#00000064"
      },
      "table" : {
        "attributes" : {        },
        "columns" : [
          {
            "name" : "id",
            "attributes" : {            },
            "raw-type" : "integer",
            "is-primary-key" : true
          },
          {
            "name" : "placed",
            "attributes" : {            },
            "raw-type" : "timestamp with time zone",
            "selected" : true
          }
        ],
        "constraints" : [],
        "indexes" : [],
        "rules" : [],
        "triggers" : [],
        "options" : {        }
      }
    },
    {
      "id" : 2,
      "kind" : 3,
      "name" : "",
      "comment" : "",
      "zindex" : 50,
      "left" : 240.5,
      "top" : 100.0,
      "width" : 200.0,
      "height" : 120.0,
      "folded" : false,
      "loaded" : false,
      "arrow-begin" : 9,
      "arrow-end" : 10,
      "schema" : "",
      "field-source" : null,
      "field-target" : null,
      "entity-source" : null,
      "entity-target" : null,
      "points" : "300,100 300,160",
      "style" : {
        "padding" : 5,
        "opacity" : 100,
        "fill_color" : "#3783c064",
        "line_dash" : "",
        "line_width" : 2,
        "line_color" : "#0000ff64",
        "font_name" : "Sans",
        "font_size" : 11,
        "font_color" : "#00000064"
      }
    },
    {
      "id" : 3,
      "kind" : 4,
      "name" : "",
      "comment" : "",
      "zindex" : 50,
      "left" : -7.0,
      "top" : 0.10000000000000001,
      "width" : 200.0,
      "height" : 120.0,
      "folded" : false,
      "loaded" : false,
      "text" : "Ships\tdaily\n<b>café</b>",
      "style" : {
        "padding" : 5,
        "opacity" : 40,
        "fill_color" : "#7f3fff1e",
        "line_dash" : "",
        "line_width" : 2,
        "line_color" : "#0000ff64",
        "font_name" : "Sans",
        "font_size" : 11,
        "font_color" : "#00000064"
      }
    }
  ]
})json";

}  // namespace

// Builds one diagram with a node of many kinds, saves it to a file, loads that file into a second
// diagram and compares the two node by node. The checks after the loop look at values through the
// typed getters, so that a member missing from both JSON texts would still be noticed.
TEST(ModelDocument, EveryKindComesBackAsItWasSaved) {
    test::TempDir dir;
    auto diagram = new_diagram();
    Diagram* d = diagram.get();

    // The order of placing matters, since later checks use bare indices: 0 is this table, 1 the
    // view, 2 the relation, 3 to 5 the other lines, 6 the note, 7 the text, 8 and 9 the two images
    // and 10 the layer. A node put in between shifts the numbers below.
    auto* table = CORVANE_INTERFACE_MODEL_TABLE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 40, 60));
    corvane_interface_model_node_set_name(CORVANE_INTERFACE_MODEL_NODE(table), "orders");
    corvane_interface_model_entity_set_schema(CORVANE_INTERFACE_MODEL_ENTITY(table), "shop");
    corvane_interface_model_table_append_column(table, "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(table, "placed", "timestamp with time zone", FALSE, TRUE);
    auto* view = place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 400, 60);
    corvane_interface_model_node_set_name(view, "open_orders");
    auto* relation = CORVANE_INTERFACE_MODEL_LINE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 240, 100));
    corvane_interface_model_line_append_point(relation, 300, 100);
    corvane_interface_model_line_append_point(relation, 300, 160);
    corvane_interface_model_line_set_arrow_end(relation, CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY);
    corvane_interface_model_relation_set_field_source(CORVANE_INTERFACE_MODEL_RELATION(relation), "customer_id");
    // The kind's number goes into the left position, so the three lines stand at different places
    // and a mix-up of them shows in the comparison. The horizontal line, kind 8, gets 500 + 10 * 8
    // = 580.
    for (auto kind : {CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL,
                      CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE})
        place(d, kind, 500 + 10 * kind, 400);
    auto* note = place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 700, 50);
    corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_NOTE(note), "Orders <b>ship</b> daily");
    auto* text = place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT, 700, 300);
    corvane_interface_model_text_set_text(CORVANE_INTERFACE_MODEL_TEXT(text), "Shop model");
    // The same pixels reach the model in two ways, through a file name and as a pixbuf set
    // directly, and both images must hold them after loading. PNG is lossless, so the known pixel
    // can be compared exactly afterwards.
    auto pixels = picture();
    const std::string png = dir.file("logo.png");
    ASSERT_TRUE(gdk_pixbuf_save(pixels.get(), png.c_str(), "png", nullptr, nullptr));
    auto* from_file = place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 900, 50);
    corvane_interface_model_image_set_filename(CORVANE_INTERFACE_MODEL_IMAGE(from_file), png.c_str());
    auto* pasted = place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 900, 250);
    corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(pasted), pixels.get());
    place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, 20, 20);
    // Counts through the enum's values, which works because the shape kinds lie next to each
    // other. The kind also serves as the z-index, so the shapes carry different values to be
    // saved.
    for (int kind = CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE; kind <= CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE; kind++) {
        auto* shape = place(d, CorvaneInterfaceModelNodeKind(kind), 100 + 30 * kind, 600);
        corvane_interface_model_node_set_zindex(shape, kind);
    }
    // The note gets an opacity and a fill of its own, so that its style cannot come back right by
    // merely holding the defaults. It is node 6 in the checks at the end.
    auto* style = corvane_interface_model_node_get_style(note);
    corvane_interface_model_style_set_opacity(style, 40);
    GdkRGBA fill{0.5, 0.25, 1, 0.3};
    corvane_interface_model_style_set_fill_color(style, &fill);

    const std::string content = dir.file("content.json");
    GError* error = nullptr;
    // The message is read only when the assertion fails, which is why a null error on success does
    // no harm here. The same holds for the other assertions that stream error->message.
    ASSERT_TRUE(corvane_interface_model_serialization_save(d, content.c_str(), &error)) << error->message;

    auto copy = new_diagram();
    ASSERT_TRUE(corvane_interface_model_serialization_load(copy.get(), content.c_str(), &error)) << error->message;
    // This has to be a fatal check: the loop below takes its bound from the first diagram and
    // indexes the copy with it.
    ASSERT_EQ(count(copy.get()), count(d));
    for (int i = 0; i < count(d); i++) {
        Node* was = at(d, i);
        Node* now = at(copy.get(), i);
        // Puts the kind's number into the failure output, which tells which of the many nodes
        // differs.
        SCOPED_TRACE(corvane_interface_model_node_get_kind(was));
        EXPECT_EQ(G_OBJECT_TYPE(now), G_OBJECT_TYPE(was));
        EXPECT_EQ(test::to_json(now), test::to_json(was));
        // A loaded node must belong to the canvas of the diagram it was loaded into, not to that
        // of the diagram it came from.
        EXPECT_EQ(corvane_interface_model_node_get_canvas(now), corvane_interface_model_diagram_get_canvas(copy.get()));
    }
    auto* table_copy = CORVANE_INTERFACE_MODEL_TABLE(at(copy.get(), 0));
    GeeList* columns = corvane_interface_model_entity_get_columns(CORVANE_INTERFACE_MODEL_ENTITY(table_copy));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(columns)), 2);
    // The getter gives the caller a reference of its own, so it is released here. The points array
    // further down is likewise the caller's and goes with g_free.
    g_object_unref(columns);
    int points = 0;
    CorvaneInterfaceModelLinePoint* p =
        corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(at(copy.get(), 2)), &points);
    // Fatal, because the next lines read the second element of the array.
    ASSERT_EQ(points, 2);
    EXPECT_EQ(p[1].x, 300);
    EXPECT_EQ(p[1].y, 160);
    g_free(p);
    // Indices 8 and 9 are the image set by file name and the one set by pixbuf.
    for (int i : {8, 9}) {
        auto* image = CORVANE_INTERFACE_MODEL_IMAGE(at(copy.get(), i));
        GdkPixbuf* got = corvane_interface_model_image_get_pixbuf(image);
        ASSERT_NE(got, nullptr) << i;
        EXPECT_EQ(gdk_pixbuf_get_width(got), 4);
        EXPECT_EQ(pixel_at_1_1(got), (std::vector<int>{0xfe, 0x01, 0x80}));
    }
    GdkRGBA got_fill;
    corvane_interface_model_style_get_fill_color(corvane_interface_model_node_get_style(at(copy.get(), 6)), &got_fill);
    // The tolerance is there because the document keeps alpha in hundredths: 0.3 becomes 30,
    // written as the last byte 1e in the colour text. An error of one hundredth passes, one of two
    // does not.
    EXPECT_NEAR(got_fill.alpha, 0.3, 0.011);
    EXPECT_EQ(corvane_interface_model_style_get_opacity(corvane_interface_model_node_get_style(at(copy.get(), 6))), 40);
}

// Pins down the outermost shape of a saved file by parsing it: two members, in this order, even
// when there is nothing to list.
TEST(ModelDocument, AnEmptyDiagramWritesVersionAndAnEmptyNodeList) {
    test::TempDir dir;
    auto diagram = new_diagram();
    const std::string content = dir.file("content.json");
    ASSERT_TRUE(corvane_interface_model_serialization_save(diagram.get(), content.c_str(), nullptr));
    JsonNode* root = test::parse(test::read_file(content));
    JsonObject* object = json_node_get_object(root);
    // json-glib gives the names in the order they were added, which is what lets the test check
    // the order. The list cells belong to the caller but the strings belong to the object, hence
    // g_list_free without freeing the data, and before root is released.
    GList* members = json_object_get_members(object);
    ASSERT_EQ(g_list_length(members), 2u);
    EXPECT_STREQ(static_cast<const char*>(members->data), "version");
    EXPECT_STREQ(static_cast<const char*>(members->next->data), "nodes");
    g_list_free(members);
    StrV parts(g_strsplit(json_object_get_string_member(object, "version"), ".", -1));
    EXPECT_EQ(g_strv_length(parts.get()), 4u);
    EXPECT_EQ(json_array_get_length(json_object_get_array_member(object, "nodes")), 0u);
    json_node_unref(root);
    // Written pretty with four spaces.
    EXPECT_NE(test::read_file(content).find("\n    \"version\""), std::string::npos);
}

// A small model's document, byte for byte as model files have always held it: the members of each
// kind in their order, numbers, colours and nesting as written. Read back, it writes the same text.
TEST(ModelDocument, ASmallModelIsWrittenAsItAlwaysWas) {
    // Rebuilds in code the three nodes that kSmallModel spells out, so a change here needs the
    // same change in that text. The values are picked for their written form: a quoted word in a
    // name, a half in a position, a negative whole number and 0.1, which comes out with seventeen
    // significant digits as 0.10000000000000001.
    auto diagram = new_diagram();
    Diagram* d = diagram.get();
    auto* table = CORVANE_INTERFACE_MODEL_TABLE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 40, 60));
    corvane_interface_model_node_set_name(CORVANE_INTERFACE_MODEL_NODE(table), "orders \"2024\"");
    corvane_interface_model_table_append_column(table, "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(table, "placed", "timestamp with time zone", FALSE, TRUE);
    auto* relation = CORVANE_INTERFACE_MODEL_LINE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 240.5, 100));
    corvane_interface_model_line_append_point(relation, 300, 100);
    corvane_interface_model_line_append_point(relation, 300, 160);
    corvane_interface_model_line_set_arrow_end(relation, CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY);
    auto* note = place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, -7, 0.1);
    // In the C++ string these are a real tab and a real newline. The expected text is a raw
    // literal, so there the same places hold the two-character escapes the writer must produce,
    // while é and the angle brackets stay as they are.
    corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_NOTE(note), "Ships\tdaily\n<b>café</b>");
    auto* style = corvane_interface_model_node_get_style(note);
    corvane_interface_model_style_set_opacity(style, 40);
    // Written as #7f3fff1e: red 0.5 * 255 = 127.5 is cut to 7f, green 63.75 to 3f, blue is ff, and
    // alpha 0.3 is kept as 30 hundredths, 1e. An opaque colour therefore ends in 64, which is 100,
    // and not in ff.
    GdkRGBA fill{0.5, 0.25, 1, 0.3};
    corvane_interface_model_style_set_fill_color(style, &fill);
    // Ids come from a running counter, so they are set by hand to 1, 2 and 3. The sizes are fixed
    // as well, to make the text the same in each run.
    int id = 1;
    for (int i = 0; i < count(d); i++) {
        corvane_interface_model_node_set_id(at(d, i), id++);
        corvane_interface_model_node_set_width(at(d, i), 200);
        corvane_interface_model_node_set_height(at(d, i), 120);
    }
    // The version is the running program's: left out.
    auto without_version = [](const char* text) {
        // Works on a copy, so the text itself keeps its version for the reload below.
        std::string s = text;
        // The pattern has the two-space indent of the text form. The range runs from the line
        // break before the version up to, but not including, the next one, so the brace and the
        // line with "nodes" stay joined as in kSmallModel. If no version line is found the text
        // comes back unchanged, and the comparison then fails.
        const size_t from = s.find("\n  \"version\" : \""), to = s.find('\n', from + 1);
        return from == std::string::npos || to == std::string::npos ? s : s.erase(from, to - from);
    };
    CString text(corvane_interface_model_serialization_save_as_text(nodes_of(d)));
    EXPECT_EQ(without_version(text.get()), kSmallModel);

    auto copy = new_diagram();
    load_text(copy.get(), text.get(), 0, 0);
    ASSERT_EQ(count(copy.get()), 3);
    // The loaded nodes have to be given the ids 1 to 3 again before their text can equal the first
    // one, version line included.
    for (int i = 0; i < count(d); i++) corvane_interface_model_node_set_id(at(copy.get(), i), i + 1);
    CString again(corvane_interface_model_serialization_save_as_text(nodes_of(copy.get())));
    EXPECT_EQ(std::string(again.get()), std::string(text.get()));
}

// The names of the arrays do not matter to the reader: the three nodes under "nodes" and the one
// under "more" make four, in that order. "version" is a string and "other" a plain object, so
// neither adds a node, although the object has a valid kind.
TEST(ModelDocument, TheReaderTakesEveryArrayMemberInOrder) {
    auto diagram = new_diagram();
    load_text(diagram.get(),
              R"({"version": "1.0.0.0", "nodes": [{"kind": 1, "name": "t", "table": {"name": "t"}}, {"kind": 8}, {"kind": 4}],
                  "more": [{"kind": 12}], "other": {"kind": 1}})",
              0, 0);
    ASSERT_EQ(count(diagram.get()), 4);
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_TABLE(at(diagram.get(), 0)));
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_LINE(at(diagram.get(), 1)));
    EXPECT_EQ(corvane_interface_model_node_get_kind(at(diagram.get(), 1)), CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL);
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_NOTE(at(diagram.get(), 2)));
    EXPECT_EQ(corvane_interface_model_node_get_kind(at(diagram.get(), 3)), CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE);
    // A kind the factory does not know, or none, is no node this program wrote: the document is
    // refused and adds nothing (a plain box in its place would be saved without what it held).
    GError* error = nullptr;
    // The diagram already holds four nodes, so the count after the call tells whether something
    // slipped in. The message numbers the nodes from 1 and has to name both of them, which shows
    // that reading goes on after the first problem.
    EXPECT_FALSE(corvane_interface_model_serialization_load_from_text(diagram.get(), R"({"nodes": [{"kind": 42}, {}]})", 0, 0,
                                                                      &error));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error->message).find("Node 1"), std::string::npos) << error->message;
    EXPECT_NE(std::string(error->message).find("Node 2"), std::string::npos) << error->message;
    g_error_free(error);
    EXPECT_EQ(count(diagram.get()), 4);
}

// A position that is not zero becomes the new corner of the whole group, each axis on its own,
// while zero leaves that axis alone. The corner is the smallest left and smallest top among the
// nodes, here 40 and 70, and they come from the first rectangle.
TEST(ModelDocument, APastePositionMovesTheGroupAndLinePointsGoAlong) {
    const std::string text = R"({"nodes": [
        {"kind": 11, "left": 40, "top": 70, "width": 20, "height": 20},
        {"kind": 11, "left": 100, "top": 90, "width": 20, "height": 20},
        {"kind": 8, "left": 60, "top": 80, "points": "160,80 160,120"}]})";
    // Expected values per paste position: the lefts and tops in node order, and the second of the
    // line's two points, which starts at 160, 120.
    struct Case {
        double x, y;
        std::vector<double> lefts, tops;
        double point_x, point_y;
    };
    // With x 300 the shift is 300 - 40 = 260, so the lefts become 300, 360 and 320 and the point's
    // x 160 + 260 = 420. With y 10 the shift is 10 - 70 = -60, so the tops become 10, 30 and 20
    // and the point's y 120 - 60 = 60. The middle case shifts nothing.
    for (const Case& c : {Case{300, 0, {300, 360, 320}, {70, 90, 80}, 420, 120},
                          Case{0, 0, {40, 100, 60}, {70, 90, 80}, 160, 120},
                          Case{0, 10, {40, 100, 60}, {10, 30, 20}, 160, 60}}) {
        auto diagram = new_diagram();
        load_text(diagram.get(), text, c.x, c.y);
        ASSERT_EQ(count(diagram.get()), 3);
        for (int i = 0; i < 3; i++) {
            // Exact comparison of doubles works here because the values and shifts are whole
            // numbers, which a double holds without rounding.
            EXPECT_EQ(corvane_interface_model_node_get_left(at(diagram.get(), i)), c.lefts[size_t(i)]) << c.x << " " << i;
            EXPECT_EQ(corvane_interface_model_node_get_top(at(diagram.get(), i)), c.tops[size_t(i)]) << c.y << " " << i;
        }
        int n = 0;
        // The points are stored as places on the canvas, not relative to the line's left and top,
        // so the loader must shift them too or the line would part from its group.
        auto* points = corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(at(diagram.get(), 2)), &n);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(points[1].x, c.point_x);
        EXPECT_EQ(points[1].y, c.point_y);
        g_free(points);
    }
}

TEST(ModelDocument, ARootThatIsNoObjectIsRefusedAndAddsNothing) {
    auto diagram = new_diagram();
    // An array as root and two texts without a value in them end in the same error. Text that
    // starts an object and breaks off is a different case, checked below: it keeps the parser's
    // own error domain.
    for (const char* text : {R"([{"kind": 1}])", "", "   "}) {
        // GLib wants the error to be null on entry, so each round starts with a fresh one and
        // frees it at the end.
        GError* error = nullptr;
        EXPECT_FALSE(corvane_interface_model_serialization_load_from_text(diagram.get(), text, 0, 0, &error)) << text;
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_FAILED)) << text;
        EXPECT_STREQ(error->message, "Load and get root object failed.");
        g_error_free(error);
    }
    GError* error = nullptr;
    EXPECT_FALSE(corvane_interface_model_serialization_load_from_text(diagram.get(), "{\"nodes\": [", 0, 0, &error));
    EXPECT_EQ(error->domain, JSON_PARSER_ERROR);
    g_error_free(error);
    EXPECT_EQ(count(diagram.get()), 0);
}

// Compares two nodes of the same kind, one without a style and one whose style object sets a
// single member. The members left out must keep their defaults instead of being cleared.
TEST(ModelDocument, AStyleHoldingOnlyOpacityKeepsTheRest) {
    auto diagram = new_diagram();
    load_text(diagram.get(), R"({"nodes": [{"kind": 11}, {"kind": 11, "style": {"opacity": 50}}]})", 0, 0);
    ASSERT_EQ(count(diagram.get()), 2);
    auto* plain = corvane_interface_model_node_get_style(at(diagram.get(), 0));
    auto* changed = corvane_interface_model_node_get_style(at(diagram.get(), 1));
    EXPECT_EQ(corvane_interface_model_style_get_opacity(changed), 50);
    // Makes sure that 50 is not the default, without which the check above would pass even if the
    // member were ignored.
    EXPECT_NE(corvane_interface_model_style_get_opacity(plain), 50);
    // The two builders and root nodes own the JSON trees. s1 and s2 are borrowed from inside them,
    // so the roots may be released only after the comparison.
    Ref<JsonBuilder> b1, b2;
    JsonNode *r1, *r2;
    JsonObject* s1 = json_object_get_object_member(test::saved(at(diagram.get(), 0), b1, r1), "style");
    JsonObject* s2 = json_object_get_object_member(test::saved(at(diagram.get(), 1), b2, r2), "style");
    // These are the style members of the document apart from "opacity", the one that is meant to
    // differ. A new style member has to be added here by hand to be covered.
    for (const char* member : {"padding", "fill_color", "line_dash", "line_width", "line_color", "font_name",
                               "font_size", "font_color"}) {
        JsonNode* a = json_object_get_member(s1, member);
        JsonNode* b = json_object_get_member(s2, member);
        EXPECT_TRUE(json_node_equal(a, b)) << member;
    }
    json_node_unref(r1);
    json_node_unref(r2);
}

// The document is written straight as text; it is byte for byte what json-glib made of it before:
// each node's builder object with its table's or view's meta through json_gobject_serialize,
// laid out by json-glib's generator (indent 4 in the file, 2 as text).
TEST(ModelDocument, TheWrittenTextIsWhatJsonGlibsSerializerAndGeneratorMake) {
    test::TempDir dir;
    auto diagram = new_diagram();
    Diagram* d = diagram.get();
    // Runs parallel to the diagram's list: entry i belongs to node i, so each node added to the
    // diagram needs a push to both vectors. A null entry stands for a node without a definition.
    // The pointers are borrowed, and stay valid because the Refs below or the tables hold the
    // metas.
    std::vector<GObject*> metas;  // per node, the meta json-glib writes under `member`
    std::vector<const char*> members;
    // Starting at the table, kind 1, and adding one node per kind puts kind k at index k - 1. The
    // lines below that fetch the image, the table and the view rely on this.
    for (int kind = CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE; kind <= CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE; kind++) {
        // The left positions are exact quarters while the tops, such as 0.001 + 1/3, have no short
        // decimal form, so both ways of writing a double are compared.
        Node* node = place(d, CorvaneInterfaceModelNodeKind(kind), 17.25 * kind, 1e-3 + kind / 3.0);
        corvane_interface_model_node_set_name(node, ("n\"" + std::to_string(kind) + " ✓").c_str());
        metas.push_back(nullptr);
        members.push_back(nullptr);
    }
    auto pixels = picture();
    corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(at(d, CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE - 1)), pixels.get());
    // A table and a view with every property of their metas set, lists holding every class they
    // may hold; a second table with a catalogue-like meta; a third table without any.
    auto full_table = adopt(corvane_brennic_meta_model_meta_table_new());
    // This Ref lives to the end of the test and so keeps the meta alive for the serializer call
    // below. The table and the view are filled with different last arguments.
    test::fill_everything(G_OBJECT(full_table.get()), 2, 0);
    corvane_interface_model_table_set_meta(CORVANE_INTERFACE_MODEL_TABLE(at(d, 0)), full_table.get());
    metas[0] = G_OBJECT(full_table.get()), members[0] = "table";
    auto full_view = adopt(corvane_brennic_meta_model_meta_view_new());
    test::fill_everything(G_OBJECT(full_view.get()), 2, 1);
    corvane_interface_model_view_set_meta(CORVANE_INTERFACE_MODEL_VIEW(at(d, 1)), full_view.get());
    metas[1] = G_OBJECT(full_view.get()), members[1] = "view";
    auto* orders = CORVANE_INTERFACE_MODEL_TABLE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 40, 60));
    corvane_interface_model_table_append_column(orders, "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(orders, "placed", "timestamp with time zone", FALSE, TRUE);
    GObject* orders_meta = nullptr;
    // g_object_get returns an extra reference. It is dropped at once, since the table goes on
    // holding the meta, and metas keeps just the plain pointer like its other entries.
    g_object_get(orders, "meta", &orders_meta, nullptr);
    ASSERT_TRUE(orders_meta);
    g_object_unref(orders_meta);
    metas.push_back(orders_meta), members.push_back("table");
    // Does by hand what place does, so that the definition can be taken away before the node
    // enters the list. Its null entry in metas means that the expected text gets no "table" member
    // for it.
    auto bare = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE));
    corvane_interface_model_node_initialize(bare.get(), corvane_interface_model_diagram_get_canvas(d), 5, 5);
    corvane_interface_model_table_set_meta(CORVANE_INTERFACE_MODEL_TABLE(bare.get()), nullptr);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes_of(d)), bare.get());
    metas.push_back(nullptr), members.push_back(nullptr);

    // What json-glib makes of it.
    auto builder = adopt(corvane_interface_model_serialization_build_json_object(nodes_of(d)));
    JsonNode* root = json_builder_get_root(builder.get());
    JsonArray* nodes = json_object_get_array_member(json_node_get_object(root), "nodes");
    // The loop pairs array elements with metas by index, so a node missing from either side has to
    // stop the test here.
    ASSERT_EQ(json_array_get_length(nodes), metas.size());
    for (guint i = 0; i < metas.size(); i++)
        if (metas[i])
            json_object_set_member(json_array_get_object_element(nodes, i), members[i], json_gobject_serialize(metas[i]));
    // Lays the same tree out with the given indent. It captures root by reference, so both calls
    // must be made before root is released, as they are just below.
    auto generated = [&](guint indent) {
        auto generator = adopt(json_generator_new());
        json_generator_set_pretty(generator.get(), TRUE);
        json_generator_set_indent(generator.get(), indent);
        json_generator_set_indent_char(generator.get(), ' ');
        json_generator_set_root(generator.get(), root);
        CString text(json_generator_to_data(generator.get(), nullptr));
        return std::string(text.get());
    };
    const std::string as_file = generated(4), as_text = generated(2);
    json_node_unref(root);
    // These two show that the compared text really has typed objects and an image's picture in it.
    // If the set-up stopped producing them, the comparisons below would still pass but would prove
    // much less.
    EXPECT_NE(as_file.find("\"g-type\""), std::string::npos);
    EXPECT_NE(as_file.find("\"picture\""), std::string::npos);

    CString text(corvane_interface_model_serialization_save_as_text(nodes_of(d)));
    EXPECT_EQ(std::string(text.get()), as_text);
    const std::string content = dir.file("content.json");
    GError* error = nullptr;
    ASSERT_TRUE(corvane_interface_model_serialization_save(d, content.c_str(), &error)) << error->message;
    gchar* written = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(content.c_str(), &written, &length, nullptr));
    // The string is built with the length read from the file, so the whole content counts,
    // including a byte that would end a C string.
    EXPECT_EQ(std::string(written, length), as_file);
    g_free(written);
}

namespace {

// The document as json-glib's parser and GObject deserializer read it (the reader before the
// document reader), into `d`.
void load_by_json_glib(Diagram* d, const std::string& text, double x, double y) {
    // The fatal check sits in a helper, where it leaves just this function and not the test.
    // Callers therefore compare node counts afterwards, and an unparsed text shows up there as
    // missing nodes.
    JsonNode* root = test::parse(text);
    ASSERT_TRUE(root && JSON_NODE_HOLDS_OBJECT(root));
    // The nodes take what they need while loading. The tree is released right after, and the
    // diagram must stay usable without it.
    corvane_interface_model_serialization_load_json_nodes(d, json_node_get_object(root), x, y);
    json_node_unref(root);
}

// The diagram's document, each node's "id" (a counter of the running program) left out.
std::string text_of(Diagram* d) {
    CString text(corvane_interface_model_serialization_save_as_text(nodes_of(d)));
    // Matches from the line break before the id up to its comma, so taking it out removes the
    // whole line and leaves the lines around it as they were. It accepts whatever indent there is
    // and a minus sign.
    GRegex* id = g_regex_new("\n *\"id\" : -?[0-9]+,", GRegexCompileFlags(0), GRegexMatchFlags(0), nullptr);
    CString without(g_regex_replace_literal(id, text.get(), -1, 0, "", GRegexMatchFlags(0), nullptr));
    g_regex_unref(id);
    // Copied into a std::string for the caller before the two CStrings free their buffers.
    return without.get();
}

// Where two texts differ first, with what follows in each.
std::string difference(const std::string& a, const std::string& b) {
    // Stops at the first unequal character or at the end of the shorter text. "abc" against "ab"
    // gives 2, which is not the end of both, so it counts as a difference. Equal texts give an
    // empty string, which is what the tests compare with.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    if (i == a.size() && i == b.size()) return "";
    // Shows 400 characters beginning 200 before the difference, for these documents are far too
    // long to print whole. The test on i keeps the unsigned subtraction from wrapping, and since
    // from is at most i, substr stays in range.
    const size_t from = i > 200 ? i - 200 : 0;
    return "at " + std::to_string(i) + ":\n" + a.substr(from, 400) + "\n---- versus ----\n" + b.substr(from, 400);
}

}  // namespace

// The document reader reads a model file to the same nodes json-glib's parser and deserializer made
// of it: every node kind, metas with every property and list class, escapes, Unicode and numbers.
TEST(ModelDocument, TheReaderReadsWhatJsonGlibRead) {
    // Writes one rich document and has both readers load it into diagrams of their own. The two
    // results are compared as written text, so a wrong reading shows if it changes what is saved
    // again.
    test::TempDir dir;
    auto diagram = new_diagram();
    Diagram* d = diagram.get();
    for (int kind = CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE; kind <= CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE; kind++) {
        Node* node = place(d, CorvaneInterfaceModelNodeKind(kind), 17.25 * kind, 1e-3 + kind / 3.0);
        // The name mixes what a string reader has to treat specially: a quote, a backslash, a
        // slash, a tab, a three-byte and a four-byte UTF-8 character, and a control character that
        // JSON must escape.
        corvane_interface_model_node_set_name(node, ("n\"\\/\t" + std::to_string(kind) + " ✓ 😀 \x01").c_str());
        // Odd kinds get a negative value, so the reading of the sign is covered too.
        corvane_interface_model_node_set_zindex(node, kind % 2 ? -kind : kind);
    }
    auto full_table = adopt(corvane_brennic_meta_model_meta_table_new());
    test::fill_everything(G_OBJECT(full_table.get()), 2, 0);
    corvane_interface_model_table_set_meta(CORVANE_INTERFACE_MODEL_TABLE(at(d, 0)), full_table.get());
    auto full_view = adopt(corvane_brennic_meta_model_meta_view_new());
    test::fill_everything(G_OBJECT(full_view.get()), 2, 1);
    corvane_interface_model_view_set_meta(CORVANE_INTERFACE_MODEL_VIEW(at(d, 1)), full_view.get());
    // This table, the bare one and the relation are added last, in that order. The check at the
    // end finds the table as the third node from the back.
    auto* orders = CORVANE_INTERFACE_MODEL_TABLE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 40, 60));
    corvane_interface_model_table_append_column(orders, "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(orders, "placé", "timestamp with time zone", FALSE, TRUE);
    auto bare = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE));
    corvane_interface_model_node_initialize(bare.get(), corvane_interface_model_diagram_get_canvas(d), 5, 5);
    corvane_interface_model_table_set_meta(CORVANE_INTERFACE_MODEL_TABLE(bare.get()), nullptr);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes_of(d)), bare.get());
    auto* relation = CORVANE_INTERFACE_MODEL_LINE(place(d, CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 240.5, 100));
    corvane_interface_model_line_append_point(relation, 300, 100);
    corvane_interface_model_line_append_point(relation, 300, 160);
    auto pixels = picture();
    corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(at(d, CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE - 1)), pixels.get());
    // Index 3 holds kind 4, the note.
    auto* style = corvane_interface_model_node_get_style(at(d, 3));
    corvane_interface_model_style_set_opacity(style, 40);
    GdkRGBA fill{0.5, 0.25, 1, 0.3};
    corvane_interface_model_style_set_fill_color(style, &fill);
    const std::string text = text_of(d);

    // Covers no shift, a shift of one axis alone, and a fractional shift of both. The offset is
    // applied by either loading path, so the results have to agree for each pair.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{300.0, 0.0}, std::pair{12.5, 40.0}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        auto now = new_diagram(), before = new_diagram();
        GError* error = nullptr;
        ASSERT_TRUE(corvane_interface_model_serialization_load_from_text(now.get(), text.c_str(), x, y, &error));
        load_by_json_glib(before.get(), text, x, y);
        ASSERT_EQ(count(now.get()), count(d));
        ASSERT_EQ(count(before.get()), count(d));
        // Compared apart from the text because two classes could write the same members.
        for (int i = 0; i < count(d); i++) EXPECT_EQ(G_OBJECT_TYPE(at(now.get(), i)), G_OBJECT_TYPE(at(before.get(), i))) << i;
        EXPECT_EQ(difference(text_of(now.get()), text_of(before.get())), "");
    }

    // From a file, as a model is opened.
    const std::string content = dir.file("content.json");
    GError* error = nullptr;
    ASSERT_TRUE(corvane_interface_model_serialization_save(d, content.c_str(), &error)) << error->message;
    auto opened = new_diagram(), before = new_diagram();
    ASSERT_TRUE(corvane_interface_model_serialization_load(opened.get(), content.c_str(), &error)) << error->message;
    // Both readers get the same file content, which has the four-space layout, where the rounds
    // above used the two-space one.
    load_by_json_glib(before.get(), test::read_file(content), 0, 0);
    EXPECT_EQ(difference(text_of(opened.get()), text_of(before.get())), "");
    // Counted from the end: bare and the relation follow the table with the two columns.
    auto* table = CORVANE_INTERFACE_MODEL_TABLE(at(opened.get(), int(count(d)) - 3));
    GeeList* columns = corvane_interface_model_entity_get_columns(CORVANE_INTERFACE_MODEL_ENTITY(table));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(columns)), 2);
    g_object_unref(columns);
}

// Documents written by hand: members in any order, numbers written otherwise, unknown members, a
// view without a definition (null), text json-glib reads its own way (comments, single quotes).
TEST(ModelDocument, TheReaderReadsHandWrittenDocumentsAsJsonGlibDid) {
    // The first text has members out of order, exponents, a surrogate pair, stray blanks in the
    // points, a null view and a version that is a number, and it spreads its nodes over two
    // arrays. The second needs a lenient parser for its single quotes and its comment. The third
    // repeats a member. The test does not say which of the two names should win: json-glib's
    // answer is the expected one.
    const std::vector<std::string> texts = {
        R"({"nodes": [{"top": -0.0, "kind": 1, "left": 1.5e2, "width": 2E2, "name": "t\u00e9\ud83d\ude00",
                       "table": {"name": "t", "columns": [{"name": "a", "ordinal": 3}], "attributes": {"k": "v"}},
                       "style": {"opacity": 50, "font_name": "Serif"}, "extra": [1, {"x": null}]},
                      {"kind": 2, "view": null, "name": "v"},
                      {"kind": 8, "points": " 10,20  30,40 ", "left": 5, "top": 6}],
            "more": [{"kind": 12, "zindex": 4}], "version": 1})",
        R"({"nodes": [{"kind": 1, 'name': 'single', "table": {"name": "x"}}] /* a comment */})",
        R"({"nodes": [{"kind": 1, "name": "dup", "name": "twice", "table": {"name": "x"}}]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto now = new_diagram(), before = new_diagram();
        GError* error = nullptr;
        ASSERT_TRUE(corvane_interface_model_serialization_load_from_text(now.get(), text.c_str(), 0, 0, &error))
            << error->message;
        load_by_json_glib(before.get(), text, 0, 0);
        ASSERT_EQ(count(now.get()), count(before.get()));
        // Two empty diagrams would be equal as well, so agreement counts only when something was
        // read.
        ASSERT_GT(count(now.get()), 0);
        EXPECT_EQ(difference(text_of(now.get()), text_of(before.get())), "");
    }
}

// Text that is no document fails with an error and reads nothing, however it is broken; nesting
// that would take json-glib's reader through the stack is refused.
TEST(ModelDocument, BrokenDocumentsFailCleanly) {
    // One valid node goes in first. Its count of 1 must hold after each broken text, which shows
    // both that nothing is added and that what was there is not cleared.
    auto diagram = new_diagram();
    load_text(diagram.get(), R"({"nodes": [{"kind": 11}]})", 0, 0);
    ASSERT_EQ(count(diagram.get()), 1);
    // 300000 open brackets are far more than a reader calling itself for each level could take on
    // a usual stack, so the depth has to be limited before that. The second text does the same
    // with braces behind a single-quoted name, which strict JSON does not allow.
    const std::string deep = "{\"nodes\": [" + std::string(300000, '[') + "]}";
    const std::string deep_other = "{'nodes': [" + std::string(300000, '{') + "]}";
    // The short texts break off early, hold a byte that cannot occur in UTF-8, and have a comma
    // before a closing brace. Each must end in the parser's error domain, as must the two deep
    // ones.
    for (const std::string& text : {std::string("{\"nodes\": [{\"kind\": 1}"), std::string("{\"nodes\": [\"\xff\"]}"),
                                    std::string("{\"nodes\": [{\"kind\": 1,}]}"), deep, deep_other}) {
        // Cut to 40 characters, or a failure would print the deep texts whole.
        SCOPED_TRACE(text.substr(0, 40));
        GError* error = nullptr;
        EXPECT_FALSE(corvane_interface_model_serialization_load_from_text(diagram.get(), text.c_str(), 0, 0, &error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain, JSON_PARSER_ERROR);
        // The length picks out the two deep texts. For these the message must speak of nesting, so
        // that a mere syntax error further on does not count as the refusal.
        if (text.size() > 1000) {
            EXPECT_NE(std::string(error->message).find("nest"), std::string::npos) << error->message;
        }
        g_error_free(error);
        EXPECT_EQ(count(diagram.get()), 1);
    }
}

// A damaged document is refused with each node's problems in the order of the document, and of
// a node its stored members first, then its style, its definition and its text members; nothing
// of it is added, however far into it the damage is, and the nodes there stay as they were.
TEST(ModelDocument, ADamagedDocumentIsRefusedWithEveryProblemInOrderAndAddsNothing) {
    // The first line of the message. The problems follow, one a line, and the test compares the
    // complete text, so a problem too many or in another place fails just as a missing one does.
    const std::string head = "Its content does not read as saved, so it was not opened (nothing of it is changed):";
    // One refused document and the exact lines that must follow the head, each starting with its
    // line break.
    struct Case {
        const char* text;
        const char* problems;
    };
    // In the first text "left" stands before "zindex" but is reported after it, since a node's
    // members are checked in the reader's order, not the text's. 4294967296 is 2 to the 32nd,
    // beyond a 32-bit integer. Nodes count from 1 and carry their name in brackets when they have
    // one. In the third text the numbering runs on into the second array, so the node under "more"
    // is Node 3.
    const Case cases[] = {
        {R"({"nodes": [{"kind": 11, "name": "fine"}, {"kind": 11, "name": "a", "left": "x", "zindex": 4294967296,
             "style": {"opacity": "y"}, "points": 3}, {"kind": 11, "top": true}]})",
         "\nNode 2 (a): \"zindex\" is not a whole number in its range.\nNode 2 (a): \"left\" is not a number."
         "\nNode 2 (a): its style's \"opacity\" is not a number.\nNode 2 (a): \"points\" is not text."
         "\nNode 3: \"top\" is not a number."},
        {R"({"nodes": [{"kind": 11, "name": "b", "folded": 1}, {"name": "c"}, {"kind": 1, "name": "t"}, "n"]})",
         "\nNode 1 (b): \"folded\" is not true or false.\nNode 2 (c): it says not what it is (no \"kind\")."
         "\nNode 3 (t): its definition (\"table\") is missing.\nNode 4: it is not an object."},
        {R"({"nodes": [{"kind": 1, "name": "t", "table": {"name": "t"}, "style": {"fill_color": "nothing"}},
             {"kind": 11, "width": "w"}], "more": [{"kind": 11, "height": []}]})",
         "\nNode 1 (t): its style's \"fill_color\" cannot be read.\nNode 2: \"width\" is not a number."
         "\nNode 3: \"height\" is not a number."},
    };
    auto diagram = new_diagram();
    // A named node stands in the diagram beforehand. Its name is checked after each refusal, so
    // replacing it by another node would be noticed even though the count stayed 1.
    load_text(diagram.get(), R"({"nodes": [{"kind": 11, "name": "kept"}]})", 0, 0);
    ASSERT_EQ(count(diagram.get()), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GError* error = nullptr;
        EXPECT_FALSE(corvane_interface_model_serialization_load_from_text(diagram.get(), c.text, 10, 10, &error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(std::string(error->message), head + c.problems);
        g_error_free(error);
        ASSERT_EQ(count(diagram.get()), 1);
        EXPECT_STREQ(corvane_interface_model_node_get_name(at(diagram.get(), 0)), "kept");
    }
}

// The model document's text goes through the guarded reader, from a file or from the clipboard:
// nesting hidden behind a single-quoted quote or between comments is refused as plain nesting is,
// a FIFO or a device in the file's place fails at once, and nothing is read. A big file within the
// document limit and documents of other shapes are read as the lenient format reads them.
TEST(ModelDocument, HostileDocumentsFailWithoutReadingAnything) {
    using namespace corvane::test;
    // Runs each kind of troublesome file through the file loader and, where its content can be had
    // as text, through the text loader as well. Kinds outside the refused group may load or fail.
    // For those the test asks just that the calls return and leave the file alone.
    auto diagram = new_diagram();
    load_text(diagram.get(), R"({"nodes": [{"kind": 11}]})", 0, 0);
    ASSERT_EQ(count(diagram.get()), 1);
    TempDir dir;
    for (const auto& c : hostile_cases()) {
        // A model document of any size is read whole: a 3 GiB hole would only be read as the
        // 20 MiB cases are, at the cost of minutes of page faults on a busy machine.
        if (c.kind == Hostile::Sparse) continue;
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("content.json");
        ASSERT_TRUE(make_hostile(path, c.kind));
        // Taken before loading and compared afterwards, to show that opening a document does not
        // alter the file or whatever stands in its place.
        const std::string before = fingerprint(path);
        // Counted anew in each round, as a file that is accepted may add nodes to the same
        // diagram.
        const int nodes_before = count(diagram.get());
        // Too deep nesting, or something in the path that is no ordinary file.
        const bool refused = hostile_is_deep(c.kind) || c.kind == Hostile::Fifo || c.kind == Hostile::DevZero ||
                             c.kind == Hostile::Directory;
        GError* error = nullptr;
        const gboolean loaded = corvane_interface_model_serialization_load(diagram.get(), path.c_str(), &error);
        if (refused) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error, nullptr);
        }
        // Deep nesting must be refused for its depth and say so. The other refusals may word their
        // message as they like.
        if (error && hostile_is_deep(c.kind)) {
            EXPECT_NE(std::string(error->message).find("nest"), std::string::npos) << error->message;
        }
        // Resets the pointer to null for the next call, and does nothing if no error was set.
        g_clear_error(&error);
        // A FIFO or a device has no text that could be pasted, so the second way in is tried for
        // readable kinds alone.
        if (hostile_is_readable(c.kind)) {
            const gboolean pasted = corvane_interface_model_serialization_load_from_text(diagram.get(), hostile_text(c.kind).c_str(), 0, 0,
                                                                                          &error);
            if (refused) {
                EXPECT_FALSE(pasted);
                EXPECT_NE(error, nullptr);
            }
            g_clear_error(&error);
        }
        if (refused) {
            EXPECT_EQ(count(diagram.get()), nodes_before);
        }
        EXPECT_EQ(fingerprint(path), before);
        // The next round puts its own file at the same path, so this one has to go first.
        remove_hostile(path);
    }
}

namespace {

// The height of `text` as a layout made now on `canvas` measures it, in the style's font.
int fresh_height(CorvaneInterfaceModelCanvas* canvas, const char* family, int size, const char* text) {
    // Measures without the style's help, which makes it an independent answer to compare the
    // style's text height with. The canvas supplies the font settings, so the layout must come
    // from the same widget the nodes are drawn on.
    auto layout = adopt(gtk_widget_create_pango_layout(GTK_WIDGET(canvas), text));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    // Pango takes font sizes in units of 1/PANGO_SCALE of a point, so a size of 11 has to be
    // multiplied.
    pango_font_description_set_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    // The layout keeps its own copy of the description, so this one can be freed before measuring.
    pango_font_description_free(font);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    return h;
}

}  // namespace

// Opened tables keep the geometry they were saved with, and what they measure before anything
// draws them (their styles make no layout until then) is what a layout made for them measures.
TEST(ModelDocument, OpenedTablesKeepTheirGeometryAndMeasureAsAFreshLayout) {
    // Fits and saves a set of tables, opens them in a second diagram and measures there twice:
    // first while the styles have no layout yet, then after one was asked for. Both ways must give
    // the same heights, or an opened table would change its size once it is drawn.
    auto diagram = new_diagram();
    // A table to build: its name and its columns as pairs of name and type.
    struct Spec {
        const char* name;
        std::vector<std::pair<const char*, const char*>> columns;
    };
    // The tables differ in what sets their size: ordinary columns, a long title with umlauts, no
    // columns at all, and a column name wider than the title.
    const std::vector<Spec> specs = {
        {"orders", {{"id", "integer"}, {"placed", "timestamp with time zone"}}},
        {"Überstunden_und_Zuschläge_je_Mitarbeiter", {{"jour", "date"}, {"durée", "interval"}}},
        {"empty", {}},
        {"wide", {{"a_really_long_column_name_that_sets_the_width", "character varying"}, {"x", "uuid"}}},
    };
    for (size_t i = 0; i < specs.size(); i++) {
        auto* table = CORVANE_INTERFACE_MODEL_TABLE(
            place(diagram.get(), CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 40 + 300 * double(i), 60));
        corvane_interface_model_node_set_name(CORVANE_INTERFACE_MODEL_NODE(table), specs[i].name);
        for (const auto& [name, type] : specs[i].columns)
            corvane_interface_model_table_append_column(table, name, type, FALSE, FALSE);
        // The size now depends on the text measured, so the saved numbers are real measurements
        // and not defaults.
        corvane_interface_model_entity_size_to_fit(CORVANE_INTERFACE_MODEL_ENTITY(table));
    }
    CString text(corvane_interface_model_serialization_save_as_text(nodes_of(diagram.get())));

    auto opened = new_diagram();
    load_text(opened.get(), text.get(), 0, 0);
    ASSERT_EQ(count(opened.get()), count(diagram.get()));
    auto* canvas = corvane_interface_model_diagram_get_canvas(opened.get());
    for (int i = 0; i < count(opened.get()); i++) {
        SCOPED_TRACE(specs[size_t(i)].name);
        Node* saved = at(diagram.get(), i);
        Node* node = at(opened.get(), i);
        // Nothing is measured before these checks, so the geometry has to come from the document
        // itself, to the last digit.
        EXPECT_EQ(corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_left(saved));
        EXPECT_EQ(corvane_interface_model_node_get_top(node), corvane_interface_model_node_get_top(saved));
        EXPECT_EQ(corvane_interface_model_node_get_width(node), corvane_interface_model_node_get_width(saved));
        EXPECT_EQ(corvane_interface_model_node_get_height(node), corvane_interface_model_node_get_height(saved));
        auto* style = corvane_interface_model_node_get_style(node);
        const char* family = corvane_interface_model_style_get_font_name(style);
        const int size = corvane_interface_model_style_get_font_size(style);
        // A plain line, a line with an accent above and a descender below, two lines, and no text.
        // An empty text must still have a height, as the check for more than 0 demands.
        for (const char* sample : {"Hello world!", "Ég", "two\nlines", ""}) {
            SCOPED_TRACE(sample);
            const int measured = corvane_interface_model_style_get_text_height(style, sample);
            EXPECT_GT(measured, 0);
            EXPECT_EQ(measured, fresh_height(canvas, family, size, sample));
            // The saved diagram's style has been measured with before, when its tables were
            // fitted, so this compares an already used style with a new one.
            EXPECT_EQ(measured, corvane_interface_model_style_get_text_height(corvane_interface_model_node_get_style(saved), sample));
        }
    }
    // Measured again now, once their layouts are made, they come to the sizes they were saved with.
    for (int i = 0; i < count(opened.get()); i++) {
        Node* node = at(opened.get(), i);
        auto* style = corvane_interface_model_node_get_style(node);
        const int before = corvane_interface_model_style_get_text_height(style, "Hello world!");
        // Asking for the layout brings the style into the state it has once something has drawn
        // it. The height taken just before is the value from the earlier state.
        ASSERT_NE(corvane_interface_model_style_get_text_layout(style), nullptr);
        EXPECT_EQ(corvane_interface_model_style_get_text_height(style, "two\nlines"),
                  fresh_height(canvas, corvane_interface_model_style_get_font_name(style),
                               corvane_interface_model_style_get_font_size(style), "two\nlines"));
        // Measured a second time after a two-line text, to show that the earlier text leaves
        // nothing behind in the layout that would alter the result.
        EXPECT_EQ(corvane_interface_model_style_get_text_height(style, "Hello world!"), before);
        // Fitting again overwrites the loaded width and height with new measurements, which must
        // equal those of the first diagram.
        corvane_interface_model_entity_size_to_fit(CORVANE_INTERFACE_MODEL_ENTITY(node));
        EXPECT_EQ(corvane_interface_model_node_get_width(node), corvane_interface_model_node_get_width(at(diagram.get(), i)));
        EXPECT_EQ(corvane_interface_model_node_get_height(node), corvane_interface_model_node_get_height(at(diagram.get(), i)));
    }
}

// Every node kind read straight from the document reader's values gives the nodes json-glib's
// tree gave: members in any order, Unicode and escapes, metas, at several group offsets. A document
// with members of the wrong JSON type, numbers out of their property's range, odd styles or nodes
// without their kind is refused.
TEST(ModelDocument, NodesReadStraightFromTheDocumentAreThoseOfJsonGlibsTree) {
    // The picture is put into the document as base64 text of a PNG. The PNG buffer can go once it
    // is encoded.
    auto pixels = picture();
    gchar* png = nullptr;
    gsize png_size = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixels.get(), &png, &png_size, "png", nullptr, nullptr));
    CString encoded(g_base64_encode(reinterpret_cast<const guchar*>(png), png_size));
    g_free(png);
    const std::string picture_text = encoded.get();
    // Templates for a node's members: %K stands for the kind's number and %P for the picture. The
    // first reads as written. The others have values that do not fit their members, which is why a
    // document holding them is refused.
    const std::vector<std::string> variants = {
        // Members in reverse order, whole numbers, Unicode and escapes.
        R"("height": 120, "width": 80, "zindex": -3, "top": 7, "left": 3, "comment": "l\u00e9 \"q\"\n\ud83d\ude00",
           "name": "ñame ✓ 😀", "style": {"font_color": "#00ff00", "opacity": 40}, "mode": 4, "kind": %K)",
        // Doubles, wrong JSON types, a null string, an odd style.
        R"("kind": %K, "left": 10.75, "top": -3.5e1, "zindex": 7.9, "width": 1E2, "folded": 1, "loaded": "yes",
           "name": 42, "comment": null, "arrow-begin": 2.0, "arrow-end": 3,
           "style": {"opacity": "50", "padding": 7.9, "font_name": 3, "fill_color": "#ff000080", "line_dash": "4 2",
                     "line_width": null, "extra": [1, {"a": 2}], "font_size": -12}, "text": "some text")",
        // Most members missing, others not what they should be.
        R"("kind": %K, "style": "no object", "points": 17, "arrow-begin": 999, "field-source": "a", "table": [1, 2],
           "view": {"name": "v", "attributes": {"k": "v"}}, "picture": 5, "schema": "public")",
        // Numbers out of range, points with blanks, a picture, metas, an extra member.
        R"("kind": %K, "zindex": 4294967296, "width": "wide", "loaded": true, "mode": -1, "id": 2147483648,
           "points": " 1,2 3,4  5 ,x ", "left": 1e6, "top": 0, "extra": [{"x": null}], "picture": "%P",
           "table": {"name": "t", "columns": [{"name": "a", "raw-type": "int", "is-primary-key": true}]},
           "view": "no object", "folded": true, "style": {"line_width": 3, "font_size": 1.5e1, "padding": 0})",
    };
    std::string nodes, more;
    // Starts at the unknown kind and ends with the last one tried here, so the mixture also has a
    // kind that is no real node.
    for (int kind = CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN; kind <= CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER; kind++) {
        for (size_t v = 0; v < variants.size(); v++) {
            std::string object = variants[v];
            // Replaces until no placeholder is left. The loop ends because the inserted text has
            // no percent sign: it is digits here and base64 in the next line.
            for (size_t at; (at = object.find("%K")) != std::string::npos;) object.replace(at, 2, std::to_string(kind));
            for (size_t at; (at = object.find("%P")) != std::string::npos;) object.replace(at, 2, picture_text);
            // Sends some of the objects to the second array, so that damage is spread over both.
            // Kind 2 with variant 3 gives 5 and goes to "more", kind 2 with variant 0 stays in
            // "nodes".
            std::string& into = (kind + int(v)) % 5 == 0 ? more : nodes;
            into += std::string(into.empty() ? "" : ", ") + "{" + object + "}";
        }
    }
    // Adds an object without a kind, a number, a string and a null, as elements that are no nodes
    // at all.
    const std::string text = R"({"version": "0.1", "nodes": [)" + nodes + R"(, {"name": "no kind"}, 3, "x", null],
        "more": [)" + more + R"(], "other": {"nodes": [{"kind": 1}]}})";
    // Such a document is no model this program wrote: it is refused whole, and says which nodes
    // could not be read (a node read past them would be saved back without what it held).
    {
        // Looks for pieces of the message instead of the whole text, since the document has far
        // too many problems to spell out. The count of 0 shows that the readable nodes among them
        // were dropped too.
        auto refused = new_diagram();
        GError* error = nullptr;
        EXPECT_FALSE(corvane_interface_model_serialization_load_from_text(refused.get(), text.c_str(), 0, 0, &error));
        ASSERT_NE(error, nullptr);
        for (const char* named : {"Node 1:", "is no kind of node", "more."})
            EXPECT_NE(std::string(error->message).find(named), std::string::npos) << named << " in " << error->message;
        g_error_free(error);
        EXPECT_EQ(count(refused.get()), 0);
    }
    // What reads as written: the first variant of every kind the factory makes, a table and a view
    // with their definitions.
    std::string good;
    for (int kind = CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE; kind <= CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER; kind++) {
        std::string object = variants[0];
        for (size_t at; (at = object.find("%K")) != std::string::npos;) object.replace(at, 2, std::to_string(kind));
        // A table or a view without its definition is refused, so these two kinds get a small one
        // added.
        if (kind == CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE) object += R"(, "table": {"name": "t", "columns": [{"name": "a"}]})";
        if (kind == CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW) object += R"(, "view": {"name": "v"})";
        good += std::string(good.empty() ? "" : ", ") + "{" + object + "}";
    }
    // The object under "other" is no array, so the node inside it must not be read.
    const std::string readable = R"({"version": "0.1", "nodes": [)" + good + R"(], "other": {"nodes": [{"kind": 1}]}})";

    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{300.0, 0.0}, std::pair{12.5, 40.0}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        auto now = new_diagram(), before = new_diagram();
        GError* error = nullptr;
        ASSERT_TRUE(corvane_interface_model_serialization_load_from_text(now.get(), readable.c_str(), x, y, &error))
            << error->message;
        load_by_json_glib(before.get(), readable, x, y);
        ASSERT_EQ(count(now.get()), count(before.get()));
        // The kinds run from 1 for the table up to the trigger without a gap, one node each, so
        // the last kind's number is also the count. It would be one higher if the node under
        // "other" had been taken.
        ASSERT_EQ(count(now.get()), CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER);
        for (int i = 0; i < count(now.get()); i++) EXPECT_EQ(G_OBJECT_TYPE(at(now.get(), i)), G_OBJECT_TYPE(at(before.get(), i))) << i;
        EXPECT_EQ(difference(text_of(now.get()), text_of(before.get())), "");
    }
}

namespace {

// Table classes of this test: one that replaces only `load` (so it reads json-glib trees only), and
// one that replaces `load_document` as well.
struct OnlyTreeTable {
    // GObject needs the parent's structure as the first member, so that a pointer to this type
    // also serves as a pointer to the table. The class structures below follow the same rule.
    CorvaneInterfaceModelTable parent;
};
struct OnlyTreeTableClass {
    CorvaneInterfaceModelTableClass parent_class;
};
// Defines only_tree_table_get_type and calls the two functions below by their names, so they must
// exist even where there is nothing to set up.
G_DEFINE_TYPE(OnlyTreeTable, only_tree_table, CORVANE_INTERFACE_MODEL_TYPE_TABLE)
void only_tree_table_init(OnlyTreeTable*) {}
void only_tree_table_class_init(OnlyTreeTableClass* klass) {
    // GObject copies the parent's class before this runs, so load_document still points to the
    // table's own function here. That is the situation under test: following the inherited pointer
    // would skip this class's load.
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->load = [](Node* node, JsonObject*) {
        corvane_interface_model_node_set_name(node, "read by load");
    };
}

// Derives from the class above and not from the table itself, so it shows that a class further
// down can make reading from documents possible again.
struct BothTable {
    OnlyTreeTable parent;
};
struct BothTableClass {
    OnlyTreeTableClass parent_class;
};
G_DEFINE_TYPE(BothTable, both_table, only_tree_table_get_type())
void both_table_init(BothTable*) {}
// Sets both functions, each leaving a different name on the node, so the name tells which of them
// ran.
void both_table_class_init(BothTableClass* klass) {
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->load = [](Node* node, JsonObject*) {
        corvane_interface_model_node_set_name(node, "read by load");
    };
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->load_document = [](Node* node, gconstpointer, gconstpointer) {
        corvane_interface_model_node_set_name(node, "read by load_document");
    };
}

}  // namespace

// A node is read straight from the document only where its class reads documents as it reads
// trees: a class that replaces `load` alone is left to json-glib's tree.
TEST(ModelDocument, OnlyClassesThatReadDocumentsAreReadStraightFromThem) {
    // Declared before doc and so destroyed after it, which keeps the characters in place for as
    // long as the document is used.
    std::string text = R"({"name": "from the document", "kind": 1, "table": {"name": "t"}})";
    brennic::JsonDocument doc;
    ASSERT_EQ(doc.parse(text.data(), text.size()), brennic::JsonDocument::Result::Ok);
    auto table = adopt(CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_table_new()));
    // The plain table is the normal case: the call reports success and the name comes from the
    // text.
    EXPECT_TRUE(model::load_document(table.get(), doc, doc.root()));
    EXPECT_STREQ(corvane_interface_model_node_get_name(table.get()), "from the document");
    auto only_tree = adopt(CORVANE_INTERFACE_MODEL_NODE(g_object_new(only_tree_table_get_type(), nullptr)));
    // False means that the node was not read this way and the caller has to use a json-glib tree.
    // The empty name shows that neither function touched the node before it was turned down.
    EXPECT_FALSE(model::load_document(only_tree.get(), doc, doc.root()));
    EXPECT_STREQ(corvane_interface_model_node_get_name(only_tree.get()), "");
    auto both = adopt(CORVANE_INTERFACE_MODEL_NODE(g_object_new(both_table_get_type(), nullptr)));
    EXPECT_TRUE(model::load_document(both.get(), doc, doc.root()));
    // The name is the one set by the class's own function and not the one in the text, so the call
    // really went through the replaced load_document.
    EXPECT_STREQ(corvane_interface_model_node_get_name(both.get()), "read by load_document");
}
