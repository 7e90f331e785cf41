// Shared set-up of the designer's widget tests: a canvas over its own node list, nodes made by
// the factory and placed on it, and drawing on image surfaces with the cairo status checked.
#pragma once

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/Nodes/node.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

// The program's icon theme: the display's plus the bundled icons.
inline void use_bundled_icons() {
    static bool added = false;
    if (added) return;
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                     "/org/gnome/Corvane/icons");
    added = true;
}

// Waits until the diagram has read the model file it is loading (the file is unpacked on a worker
// thread and read on the main loop); false when it did not end within the spin's deadline.
inline bool loaded(CorvaneInterfaceModelDiagram* diagram) {
    return spin_until([&] {
        gboolean loading = FALSE;
        g_object_get(diagram, "loading", &loading, nullptr);
        return !loading;
    }, 20000);
}

// Waits until the diagram's imports have landed (their layout is searched on a worker thread);
// false when they did not within the spin's deadline.
inline bool imported(CorvaneInterfaceModelDiagram* diagram) {
    return spin_until([&] {
        gboolean importing = FALSE;
        g_object_get(diagram, "importing", &importing, nullptr);
        return !importing;
    }, 60000);
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_bundled_icons();
        nodes = adopt(gee_array_list_new(CORVANE_INTERFACE_MODEL_TYPE_NODE, g_object_ref, g_object_unref, nullptr,
                                         nullptr, nullptr));
        canvas = adopt(CORVANE_INTERFACE_MODEL_CANVAS(g_object_ref_sink(corvane_interface_model_canvas_new(nodes.get(), TRUE))));
    }

    // A node of `kind` from the factory, initialised on the canvas at (x, y) and appended to the list.
    CorvaneInterfaceModelNode* place(CorvaneInterfaceModelNodeKind kind, double x, double y) {
        CorvaneInterfaceModelNode* node = corvane_interface_model_node_factory_model(kind);
        corvane_interface_model_node_initialize(node, canvas.get(), x, y);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes.get()), node);
        g_object_unref(node);
        return node;
    }
    // A plain box node with the given geometry.
    CorvaneInterfaceModelNode* box(double l, double t, double w, double h, int zindex = 50) {
        auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE, l, t);
        corvane_interface_model_node_set_width(node, w);
        corvane_interface_model_node_set_height(node, h);
        corvane_interface_model_node_set_zindex(node, zindex);
        return node;
    }

    Ref<GeeArrayList> nodes;
    Ref<CorvaneInterfaceModelCanvas> canvas;
};

// An image surface with a white background and a context on it; `ok()` says whether the context
// is free of cairo errors.
struct Surface {
    cairo_surface_t* surface;
    cairo_t* cr;
    Surface(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void clear_white() {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    bool ok() const { return cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
    // Channels of the pixel at (x, y), premultiplied, 0..255, in the order a, r, g, b.
    std::array<int, 4> at(int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
        return {int(px >> 24), int((px >> 16) & 0xff), int((px >> 8) & 0xff), int(px & 0xff)};
    }
    void save(const char* name) {
        if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS"))
            cairo_surface_write_to_png(surface, (std::string(keep) + "/" + name).c_str());
    }
};

// The node's saved JSON object.
inline JsonObject* saved(CorvaneInterfaceModelNode* node, Ref<JsonBuilder>& builder, JsonNode*& root) {
    builder = adopt(json_builder_new());
    corvane_interface_model_node_save(node, builder.get());
    root = json_builder_get_root(builder.get());
    return json_node_get_object(root);
}

inline std::string to_json(CorvaneInterfaceModelNode* node) {
    auto builder = adopt(json_builder_new());
    corvane_interface_model_node_save(node, builder.get());
    JsonNode* root = json_builder_get_root(builder.get());
    CString text(json_to_string(root, FALSE));
    json_node_unref(root);
    return text.get();
}

// Parses a JSON object text (the caller unrefs the node).
inline JsonNode* parse(const std::string& text) {
    Error error;
    JsonNode* root = json_from_string(text.c_str(), error.out());
    EXPECT_TRUE(root) << (error ? error->message : "");
    return root;
}

}  // namespace corvane::test
