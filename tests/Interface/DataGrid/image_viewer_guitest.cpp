/*
 * Drives the image viewer as a user would: binding cells that do or do not hold a picture, playing
 * an animation, filling a cell by import or file drop, and choosing the fit from the context menu.
 * Import and drop act on the cell that was bound last, so bind has to come before them. Both
 * finish later on the main loop, so tests wait for the result before they look at the row.
 * ChangedLog records the row and column of each reported change, which shows that refused files
 * report none.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Interface/DataGrid/Viewers/image_viewer.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::cells;

namespace {

using Viewer = CorvaneInterfaceDataGridImageViewer;
using Base = CorvaneInterfaceDataGridCellViewerBase;

// A new widget starts with a floating reference; sinking it gives adopt a real one to own. The
// tests get their viewer here, so initialize has run before the first bind.
Ref<Viewer> image_viewer() {
    auto viewer = adopt(static_cast<Viewer*>(g_object_ref_sink(corvane_interface_data_grid_image_viewer_new())));
    corvane_interface_data_grid_cell_viewer_base_initialize(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(viewer.get()));
    return viewer;
}
Base* base(Viewer* v) { return CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v); }

GtkPicture* picture(Viewer* viewer) {
    return GTK_PICTURE(find_widget(GTK_WIDGET(viewer), [](GtkWidget* w) { return GTK_IS_PICTURE(w); }));
}
// Tells the placeholder by its type: an icon from the icon theme is a GtkIconPaintable, a decoded
// image is not. A picture with no paintable at all gives false, so an empty viewer does not pass
// as showing the placeholder.
bool shows_placeholder(Viewer* viewer) {
    GdkPaintable* p = gtk_picture_get_paintable(picture(viewer));
    return p && GTK_IS_ICON_PAINTABLE(p);
}

// Returns the first controller of the given type, or null when there is none. The references taken
// here are dropped on return, so the pointer is borrowed from the widget and must not outlive it.
template <typename T> T* controller(Viewer* viewer, GType type) {
    auto list = adopt(gtk_widget_observe_controllers(GTK_WIDGET(viewer)));
    for (guint i = 0; i < g_list_model_get_n_items(list.get()); i++) {
        auto c = adopt(static_cast<GObject*>(g_list_model_get_item(list.get(), i)));
        if (G_TYPE_CHECK_INSTANCE_TYPE(c.get(), type)) return reinterpret_cast<T*>(c.get());
    }
    return nullptr;
}

// Drops files on the viewer as the desktop would; true when the drop was accepted.
bool drop(Viewer* viewer, const std::vector<std::string>& paths) {
    GSList* files = nullptr;
    // Prepending from the back keeps the caller's order: for {a, b}, b goes in first and a lands
    // in front of it. The test that takes just the first file depends on this.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) files = g_slist_prepend(files, g_file_new_for_path(it->c_str()));
    GdkFileList* list = gdk_file_list_new_from_list(files);
    g_slist_free_full(files, g_object_unref);
    Value value;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    g_value_take_boxed(&value, list);
    gboolean accepted = FALSE;
    // Emits the drop target's signal directly, with no real drag, so the viewer's own handler runs
    // and its return value lands in accepted.
    g_signal_emit_by_name(controller<GtkDropTarget>(viewer, GTK_TYPE_DROP_TARGET), "drop", &value, 5.0, 5.0, &accepted);
    return accepted;
}

// Turns the asynchronous import into a plain call: start it, spin until the callback has stored
// the result, then finish. Returns the error message, or an empty string on success.
std::string run_import(Viewer* viewer, const std::string& path) {
    Pending pending;
    corvane_interface_data_grid_cell_viewer_base_import(base(viewer), path.c_str(), Pending::done, &pending);
    EXPECT_TRUE(pending.wait());
    Error error;
    corvane_interface_data_grid_cell_viewer_base_import_finish(base(viewer), pending.result.get(), error.out());
    return error ? error->message : "";
}

}  // namespace

TEST(ImageViewer, ShowsPicturesAndThePlaceholderForAnythingElse) {
    auto viewer = image_viewer();
    EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(viewer.get())), "image");
    EXPECT_TRUE(shows_placeholder(viewer.get()));
    EXPECT_EQ(gtk_picture_get_content_fit(picture(viewer.get())), GTK_CONTENT_FIT_CONTAIN);
    EXPECT_TRUE(gtk_picture_get_can_shrink(picture(viewer.get())));
    // Column 5 holds a picture cut to 20 bytes: the PNG signature is whole, but the data ends
    // inside the header chunk, so recognising the signature is not enough to show it.
    auto row = make_row({binary_value(still_png()), null_value(), text_value("not a picture"),
                         binary_value("no image bytes"), binary_value(""), binary_value(still_png().substr(0, 20))});
    // Column 0 comes back after the failures to show that the placeholder does not stick, and 7
    // lies past the row's last column, 5.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {0, false}, {7, true}};
    for (const auto& [column, placeholder] : cases) {
        corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), column);
        EXPECT_EQ(shows_placeholder(viewer.get()), placeholder) << column;
        if (!placeholder) {
            GdkPaintable* shown = gtk_picture_get_paintable(picture(viewer.get()));
            EXPECT_EQ(gdk_paintable_get_intrinsic_width(shown), 2);
        }
    }
}

TEST(ImageViewer, AnAnimatedImageAdvances) {
    auto viewer = image_viewer();
    Shown window(GTK_WIDGET(viewer.get()));
    auto row = make_row({binary_value(animated_gif()), binary_value(still_png())});
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    ASSERT_FALSE(shows_placeholder(viewer.get()));
    GdkPaintable* shown = gtk_picture_get_paintable(picture(viewer.get()));
    int frames = 0;
    // A paintable emits this signal when its contents change, so the counter counts frame changes.
    // Three of them rule out a single redraw after loading.
    gulong id = g_signal_connect(shown, "invalidate-contents", G_CALLBACK(+[](GdkPaintable*, gpointer data) {
        ++*static_cast<int*>(data);
    }), &frames);
    EXPECT_TRUE(spin_until([&] { return frames >= 3; }, 3000)) << frames;
    // Disconnect before the next bind: that puts another paintable in the picture and may free
    // this one.
    g_signal_handler_disconnect(shown, id);

    // A still picture shown next does not change on its own.
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 1);
    shown = gtk_picture_get_paintable(picture(viewer.get()));
    frames = 0;
    id = g_signal_connect(shown, "invalidate-contents", G_CALLBACK(+[](GdkPaintable*, gpointer data) {
        ++*static_cast<int*>(data);
    }), &frames);
    spin_for(400);
    EXPECT_EQ(frames, 0);
    g_signal_handler_disconnect(shown, id);
}

TEST(ImageViewer, ImportFillsBinaryAndNullCellsEvenWithoutAPicture) {
    TempDir dir;
    write_file(dir.file("picture.png"), still_png());
    // The explicit length counts 22 characters, the zero byte and the 0x01. Without it the string
    // would end at the zero byte, and the test would not notice an import that stops there.
    const std::string not_image("plain text, no picture\0\x01", 24);
    write_file(dir.file("notes.txt"), not_image);
    auto row = make_row({null_value(), binary_value("old"), text_value("words")});
    auto viewer = image_viewer();
    Shown window(GTK_WIDGET(viewer.get()));
    ChangedLog changed(viewer.get());

    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    // The null cell takes the bytes although they are no image, and becomes a binary value. What
    // can be stored does not depend on what can be shown.
    EXPECT_EQ(run_import(viewer.get(), dir.file("notes.txt")), "");
    auto filled = value_at(row.get(), 0);
    EXPECT_EQ(G_OBJECT_TYPE(filled.get()), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY);
    EXPECT_EQ(bytes_of(filled.get()), not_image);
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    EXPECT_TRUE(shows_placeholder(viewer.get()));

    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 1);
    EXPECT_EQ(run_import(viewer.get(), dir.file("picture.png")), "");
    EXPECT_EQ(bytes_of(value_at(row.get(), 1).get()), still_png());

    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 2);
    EXPECT_EQ(run_import(viewer.get(), dir.file("picture.png")),
              "The image viewer loads a file only into a binary cell; the text viewer loads one into a text cell.");
    EXPECT_EQ(text_of(value_at(row.get(), 2).get()), "words");
    EXPECT_EQ(window.cursor(), "default");
    // Two entries for three imports: the refused one into the text cell reports no change.
    ASSERT_EQ(changed.seen.size(), 2u);
    EXPECT_EQ(changed.seen[0], std::make_pair(row.get(), 0));
    EXPECT_EQ(changed.seen[1], std::make_pair(row.get(), 1));
}

TEST(ImageViewer, DroppedFiles) {
    TempDir dir;
    write_file(dir.file("first.png"), still_png());
    write_file(dir.file("second.png"), "second");
    auto row = make_row({null_value(), text_value("words")});
    auto viewer = image_viewer();
    Shown window(GTK_WIDGET(viewer.get()));
    ChangedLog changed(viewer.get());

    // Only the first of several files is taken.
    corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 0);
    EXPECT_TRUE(drop(viewer.get(), {dir.file("first.png"), dir.file("second.png")}));
    // The drop is accepted before the file has been read, so the change is awaited. The second
    // file's content differs, so taking the wrong one would show in the bytes.
    ASSERT_TRUE(spin_until([&] { return changed.seen.size() == 1; }));
    EXPECT_EQ(bytes_of(value_at(row.get(), 0).get()), still_png());

    // A file that is not there: logged, refused, nothing changes.
    {
        MainLogProbe log;
        EXPECT_FALSE(drop(viewer.get(), {dir.file("missing.png")}));
        EXPECT_TRUE(log.has("drop file is not exist: " + dir.file("missing.png")));
    }

    // A cell of another kind: the import fails, which the viewer reports itself.
    {
        MainLogProbe log;
        corvane_interface_data_grid_cell_viewer_base_bind(base(viewer.get()), row.get(), 1);
        // Accepted although the import fails: the cell's kind is judged during the import, after
        // the drop has been answered. A missing file, in contrast, is refused at once.
        EXPECT_TRUE(drop(viewer.get(), {dir.file("first.png")}));
        const std::string message =
            "Failed to import data from file: The image viewer loads a file only into a binary cell; the text viewer loads one into a text cell.";
        EXPECT_EQ(wait_alert_heading(), message);
        EXPECT_TRUE(log.has(message));
        close_alerts();
    }
    EXPECT_EQ(text_of(value_at(row.get(), 1).get()), "words");
    // Gives a late change time to arrive; the one entry is still that of the first drop.
    spin_for(50);
    EXPECT_EQ(changed.seen.size(), 1u);
}

TEST(ImageViewer, ContextMenuChoosesTheFit) {
    auto viewer = image_viewer();
    Shown window(GTK_WIDGET(viewer.get()));
    auto* click = controller<GtkGestureClick>(viewer.get(), GTK_TYPE_GESTURE_CLICK);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(gtk_gesture_single_get_button(GTK_GESTURE_SINGLE(click)), guint(GDK_BUTTON_SECONDARY));
    GtkWidget* menu = find_widget(GTK_WIDGET(viewer.get()), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); });
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(gtk_popover_get_has_arrow(GTK_POPOVER(menu)));

    EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(viewer.get()), "ImageViewer.resize", "i", GTK_CONTENT_FIT_COVER));
    EXPECT_EQ(gtk_picture_get_content_fit(picture(viewer.get())), GTK_CONTENT_FIT_COVER);

    // Set behind the menu's back: opening the menu marks the picture's fit.
    gtk_picture_set_content_fit(picture(viewer.get()), GTK_CONTENT_FIT_FILL);
    // The popover points at whole pixels with the fraction cut off, not rounded: 12.7 becomes 12.
    g_signal_emit_by_name(click, "pressed", 1, 12.7, 30.2);
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(menu); }));
    GdkRectangle at{};
    EXPECT_TRUE(gtk_popover_get_pointing_to(GTK_POPOVER(menu), &at));
    EXPECT_EQ(at.x, 12);
    EXPECT_EQ(at.y, 30);
    // A toggle button bound to an action is active while the action's state equals its target, so
    // it serves to read that state. It has to sit inside the viewer, as the action name is looked
    // up through the parents. Had the state stayed at the earlier COVER, the button would be
    // inactive.
    GtkWidget* probe = gtk_toggle_button_new();
    gtk_actionable_set_action_target_value(GTK_ACTIONABLE(probe), g_variant_new_int32(GTK_CONTENT_FIT_FILL));
    gtk_actionable_set_action_name(GTK_ACTIONABLE(probe), "ImageViewer.resize");
    gtk_box_append(GTK_BOX(viewer.get()), probe);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(probe)));
    gtk_box_remove(GTK_BOX(viewer.get()), probe);
    gtk_popover_popdown(GTK_POPOVER(menu));
}
