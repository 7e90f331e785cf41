// The diagram clipboard: node copies placed at the pointer, live copies, cut, text into notes,
// pictures into images, which content wins, and an empty clipboard.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/model_clipboard.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using Node = CorvaneInterfaceModelNode;

namespace {

// The clipboard belongs to the display, not to a test or a canvas, so whatever is put here is what
// the canvas finds when it pastes, and it stays until something replaces it.
GdkClipboard* board() { return gdk_display_get_clipboard(gdk_display_get_default()); }

double left_of(Node* n) { return corvane_interface_model_node_get_left(n); }
double top_of(Node* n) { return corvane_interface_model_node_get_top(n); }
guint mode_of(Node* n) { return corvane_interface_model_node_get_mode(n); }
// Sets the mode of this one node and leaves the others alone, so focusing two nodes in turn gives
// a selection of two.
void focus(Node* n) { corvane_interface_model_node_set_mode(n, CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED); }

// A picture of one flat colour; the tests recognise it by its size. The fill is needed because a
// new pixbuf's memory is not cleared.
Ref<GdkPixbuf> picture(int w, int h) {
    auto p = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h));
    gdk_pixbuf_fill(p.get(), 0x3366ccff);
    return p;
}

class ModelClipboardTest : public test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Content left from earlier would make a test start with something to paste; the
        // empty-clipboard test relies on this reset.
        gdk_clipboard_set_content(board(), nullptr);
        // The display's notes on the clipboard's earlier owners arrive before the test begins.
        test::spin_for(100);
    }
    void TearDown() override {
        gdk_clipboard_set_content(board(), nullptr);
        test::spin_for(100);
    }
    int count() { return model::node_count(nodes.get()); }
    // Pasted nodes come after those already in the list, so with three boxes placed the first copy
    // is at(3).
    Node* at(int i) { return model::node_at(nodes.get(), i); }
    // Pastes and waits until the list holds `expected` nodes (or a moment, for a paste that adds none).
    void paste_until(int expected) {
        // Read before the paste, as it decides the wait: up to 300 ms when no new node is
        // expected, up to 3 s otherwise. A timeout does not fail the test here, so callers assert
        // the count before they index with at().
        const int before = count();
        corvane_interface_model_canvas_do_node_paste(canvas.get());
        test::spin_until([&] { return count() == expected; }, expected == before ? 300 : 3000);
        test::spin_for(20);
    }
    // The canvas remembers the last motion as the place for the next paste, so this has to come
    // before paste_until.
    void move_pointer(double x, double y) { model::canvas_motion(canvas.get(), x, y, GdkModifierType(0)); }
};

}  // namespace

TEST_F(ModelClipboardTest, CopiesLandAsAGroupAtThePointerAndTakeTheFocus) {
    Node* a = box(100, 40, 80, 60);
    Node* b = box(300, 200, 80, 60);
    Node* other = box(500, 500, 40, 40);
    focus(a);
    focus(b);
    // Only the two focused boxes are copied, so the list grows from 3 to 5 and `other` gets no
    // copy.
    corvane_interface_model_canvas_do_node_copy(canvas.get());
    EXPECT_TRUE(corvane_interface_model_model_clipboard_node_pasteable());
    move_pointer(20, 30);
    paste_until(5);
    ASSERT_EQ(count(), 5);
    // The group's top left corner, (100, 40), moves to the pointer at (20, 30), a shift of (-80,
    // -10). The second box takes the same shift, from (300, 200) to (220, 190), which keeps the
    // distance between the two.
    EXPECT_DOUBLE_EQ(left_of(at(3)), 20);
    EXPECT_DOUBLE_EQ(top_of(at(3)), 30);
    EXPECT_DOUBLE_EQ(left_of(at(4)), 220);
    EXPECT_DOUBLE_EQ(top_of(at(4)), 190);
    EXPECT_EQ(mode_of(at(3)), guint(CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED));
    EXPECT_EQ(mode_of(at(4)), guint(CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED));
    // The nodes they were copied from, and the others, keep their modes.
    EXPECT_EQ(mode_of(a), guint(CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED));
    EXPECT_EQ(mode_of(other), guint(CORVANE_INTERFACE_MODEL_NODE_MODE_NONE));
    EXPECT_NE(at(3), a);
}

TEST_F(ModelClipboardTest, BeforeThePointerMovedCopiesLieOnTheOriginals) {
    Node* a = box(100, 40, 80, 60);
    Node* b = box(300, 200, 80, 60);
    focus(a);
    focus(b);
    corvane_interface_model_canvas_do_node_copy(canvas.get());
    // No motion has been sent, so there is no pointer position to move the group to and the shift
    // is zero.
    paste_until(4);
    ASSERT_EQ(count(), 4);
    EXPECT_DOUBLE_EQ(left_of(at(2)), 100);
    EXPECT_DOUBLE_EQ(top_of(at(2)), 40);
    EXPECT_DOUBLE_EQ(left_of(at(3)), 300);
    EXPECT_DOUBLE_EQ(top_of(at(3)), 200);
}

TEST_F(ModelClipboardTest, APasteShowsTheNodeAsItIsWhenPasted) {
    Node* a = box(10, 10, 80, 60);
    focus(a);
    corvane_interface_model_canvas_do_node_copy(canvas.get());
    const GdkRGBA red{1, 0, 0, 1};
    // The colour changes after the copy and before the paste. A clipboard that took a snapshot
    // when copying would paste the old colour.
    corvane_interface_model_style_set_fill_color(corvane_interface_model_node_get_style(a), &red);
    paste_until(2);
    ASSERT_EQ(count(), 2);
    GdkRGBA got{};
    corvane_interface_model_style_get_fill_color(corvane_interface_model_node_get_style(at(1)), &got);
    EXPECT_TRUE(gdk_rgba_equal(&got, &red));
    // The copy has a style object of its own; with a shared one, recolouring either node would
    // recolour both.
    EXPECT_NE(corvane_interface_model_node_get_style(at(1)), corvane_interface_model_node_get_style(a));
}

TEST_F(ModelClipboardTest, ACutNodeCanBePastedTwice) {
    Node* a = box(10, 10, 80, 60);
    // Not focused, so it survives the cut and leaves a count of 1. The two pastes then show that
    // the clipboard still has the cut node after the list lost it, and that pasting does not use
    // it up.
    box(200, 10, 80, 60);
    focus(a);
    corvane_interface_model_canvas_do_node_cut(canvas.get());
    ASSERT_EQ(count(), 1);
    paste_until(2);
    paste_until(3);
    EXPECT_EQ(count(), 3);
}

TEST_F(ModelClipboardTest, TextGoesIntoTheFocusedNoteOrANewNoteAtThePointer) {
    Node* note = place(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 40, 40);
    focus(note);
    gdk_clipboard_set_text(board(), "first words");
    paste_until(1);
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(corvane_interface_model_note_get_text(CORVANE_INTERFACE_MODEL_NOTE(note)), "first words");

    // A table focused, then several nodes focused: a new note each time, at the pointer.
    Node* table = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 300, 40);
    // With the note still focused there would be two focused nodes; this leaves the table as the
    // case under test.
    corvane_interface_model_node_set_mode(note, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    focus(table);
    move_pointer(120, 330);
    paste_until(3);
    ASSERT_EQ(count(), 3);
    ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_NOTE(at(2)));
    EXPECT_STREQ(corvane_interface_model_note_get_text(CORVANE_INTERFACE_MODEL_NOTE(at(2))), "first words");
    EXPECT_DOUBLE_EQ(left_of(at(2)), 120);
    EXPECT_DOUBLE_EQ(top_of(at(2)), 330);
    EXPECT_TRUE(g_regex_match_simple("^note-[0-9]{3}$", corvane_interface_model_node_get_name(at(2)), GRegexCompileFlags(0),
                                     GRegexMatchFlags(0)));
    focus(note);
    // The count tells the cases apart: a paste into the old note would leave it at 3.
    paste_until(4);
    EXPECT_EQ(count(), 4);
    EXPECT_STREQ(corvane_interface_model_note_get_text(CORVANE_INTERFACE_MODEL_NOTE(note)), "first words");
}

TEST_F(ModelClipboardTest, APictureReplacesTheFocusedImageWithoutResizingOrComesAsANewImage) {
    Node* image = place(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 40, 40);
    // 70 by 50 differs from the picture's 32 by 24, so a node that took the picture's size would
    // be noticed.
    corvane_interface_model_node_set_width(image, 70);
    corvane_interface_model_node_set_height(image, 50);
    focus(image);
    auto pic = picture(32, 24);
    corvane_interface_model_model_clipboard_copy_image(pic.get());
    EXPECT_TRUE(corvane_interface_model_model_clipboard_node_pasteable());
    paste_until(1);
    GdkPixbuf* shown = corvane_interface_model_image_get_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(image));
    // Replacing a picture adds no node, so the count cannot tell when it has landed. The pixbuf is
    // fetched anew on each try until one 32 pixels wide appears.
    ASSERT_TRUE(test::spin_until([&] {
        shown = corvane_interface_model_image_get_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(image));
        return shown && gdk_pixbuf_get_width(shown) == 32;
    }, 3000));
    EXPECT_EQ(gdk_pixbuf_get_height(shown), 24);
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_width(image), 70);
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_height(image), 50);

    corvane_interface_model_node_set_mode(image, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    move_pointer(200, 210);
    paste_until(2);
    ASSERT_EQ(count(), 2);
    ASSERT_TRUE(CORVANE_INTERFACE_MODEL_IS_IMAGE(at(1)));
    // With no image focused, the new node takes its size from the picture.
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_width(at(1)), 32);
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_height(at(1)), 24);
    EXPECT_DOUBLE_EQ(left_of(at(1)), 200);
    EXPECT_DOUBLE_EQ(top_of(at(1)), 210);
}

TEST_F(ModelClipboardTest, NodesWinOverAPictureAndAPictureOverText) {
    Node* a = box(10, 10, 80, 60);
    focus(a);
    GeeArrayList* focused = nullptr;
    corvane_interface_model_canvas_get_node_focused(canvas.get(), &focused);
    auto list = adopt(focused);
    auto pic = picture(16, 16);
    // Puts up to three forms of content on the clipboard at once: nodes if asked for, then a
    // picture, then text.
    auto offer = [&](bool with_nodes) {
        std::vector<GdkContentProvider*> parts;
        if (with_nodes) {
            GValue v = G_VALUE_INIT;
            g_value_init(&v, GEE_TYPE_ARRAY_LIST);
            g_value_set_object(&v, list.get());
            parts.push_back(gdk_content_provider_new_for_value(&v));
            // The provider keeps its own copy of the value, so this one can be released at once.
            g_value_unset(&v);
        }
        parts.push_back(gdk_content_provider_new_typed(GDK_TYPE_PIXBUF, pic.get()));
        parts.push_back(gdk_content_provider_new_typed(G_TYPE_STRING, "some text"));
        // The union takes over the references to its parts, so only the union itself is adopted
        // here.
        auto provider = adopt(gdk_content_provider_new_union(parts.data(), parts.size()));
        gdk_clipboard_set_content(board(), provider.get());
    };
    offer(true);
    paste_until(2);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(corvane_interface_model_node_get_kind(at(1)), CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE);
    // Both the copy and the original lose the focus, so the second offer is pasted with neither
    // selected.
    corvane_interface_model_node_set_mode(at(1), CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    corvane_interface_model_node_set_mode(a, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    offer(false);
    paste_until(3);
    ASSERT_EQ(count(), 3);
    EXPECT_TRUE(CORVANE_INTERFACE_MODEL_IS_IMAGE(at(2)));
}

TEST_F(ModelClipboardTest, AnEmptyClipboardOffersNothingAndPastesNothing) {
    box(10, 10, 80, 60);
    EXPECT_FALSE(corvane_interface_model_model_clipboard_node_pasteable());
    // Waits for a second node that must not come, which gives a late paste the full 3 s to show
    // itself.
    paste_until(2);
    EXPECT_EQ(count(), 1);
    corvane_interface_model_model_clipboard_copy_text("words");
    EXPECT_TRUE(corvane_interface_model_model_clipboard_node_pasteable());
}
