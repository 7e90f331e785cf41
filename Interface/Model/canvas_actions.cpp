#include "Interface/Model/canvas_actions.hpp"

#include <glib/gi18n-lib.h>

#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Shell/shell_services.hpp"

// The "canvas" group of the main window: node creation, clipboard, selection, size, points,
// alignment and z-order on the diagram of the model worksheet in front. With any other page in
// front an action does nothing.
struct _CorvaneInterfaceModelCanvasActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelCanvasActions, corvane_interface_model_canvas_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

using Diagram = CorvaneInterfaceModelDiagram;
using Canvas = CorvaneInterfaceModelCanvas;

// The diagram of the model worksheet in front, found anew at each activation; NULL otherwise.
Diagram* current_diagram(gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(sheet)->diagram : nullptr;
}

Canvas* current_canvas(gpointer group) {
    Diagram* diagram = current_diagram(group);
    return diagram ? corvane_interface_model_diagram_get_canvas(diagram) : nullptr;
}

template <CorvaneInterfaceModelNodeKind Kind> void arm(GSimpleAction*, GVariant*, gpointer group) {
    if (Canvas* canvas = current_canvas(group)) corvane_interface_model_canvas_create_pending(canvas, Kind);
}

template <void (*Fn)(Canvas*)> void on_canvas(GSimpleAction*, GVariant*, gpointer group) {
    if (Canvas* canvas = current_canvas(group)) Fn(canvas);
}

template <GtkAlign Align> void align_horizontal(GSimpleAction*, GVariant*, gpointer group) {
    if (Canvas* canvas = current_canvas(group)) corvane_interface_model_canvas_node_align_horizontal(canvas, Align);
}

template <GtkAlign Align> void align_vertical(GSimpleAction*, GVariant*, gpointer group) {
    if (Canvas* canvas = current_canvas(group)) corvane_interface_model_canvas_node_align_vertical(canvas, Align);
}

template <CorvaneInterfaceModelNodeZOrder Order> void zorder(GSimpleAction*, GVariant*, gpointer group) {
    if (Canvas* canvas = current_canvas(group)) corvane_interface_model_canvas_update_node_zindex_focused(canvas, Order);
}

void delete_focused(GSimpleAction*, GVariant*, gpointer group) {
    if (Diagram* diagram = current_diagram(group)) corvane_interface_model_diagram_delete_node_focused(diagram);
}

// Renaming has no command of its own (names are edited in the inspector): the entry is there for
// menus and shortcuts that name it, and stays insensitive.
void rename(GSimpleAction*, GVariant*, gpointer) {}

#define ENTRY(name, fn) {name, fn, nullptr, nullptr, nullptr, {0, 0, 0}}

const GActionEntry entries[] = {
    ENTRY("table", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE>),
    ENTRY("view", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW>),
    ENTRY("text", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT>),
    ENTRY("note", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE>),
    ENTRY("image", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE>),
    ENTRY("layer", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER>),
    ENTRY("horizontal", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL>),
    ENTRY("vertical", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL>),
    ENTRY("curve", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE>),
    ENTRY("rectangle", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE>),
    ENTRY("ellipse", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE>),
    ENTRY("user", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_USER>),
    ENTRY("database", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_DATABASE>),
    ENTRY("server", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_SERVER>),
    ENTRY("cloud", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_CLOUD>),
    ENTRY("desktop", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_DESKTOP>),
    ENTRY("mobile", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_MOBILE>),
    ENTRY("trigger", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER>),
    ENTRY("bubble", arm<CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE>),
    ENTRY("cut", on_canvas<corvane_interface_model_canvas_do_node_cut>),
    ENTRY("copy", on_canvas<corvane_interface_model_canvas_do_node_copy>),
    ENTRY("paste", on_canvas<corvane_interface_model_canvas_do_node_paste>),
    ENTRY("delete", delete_focused),
    ENTRY("rename", rename),
    ENTRY("all", on_canvas<corvane_interface_model_canvas_select_nodes_all>),
    ENTRY("same", on_canvas<corvane_interface_model_canvas_select_nodes_with_same_type>),
    ENTRY("inverse", on_canvas<corvane_interface_model_canvas_select_nodes_inverse>),
    ENTRY("size", on_canvas<corvane_interface_model_canvas_make_entity_size_fit>),
    ENTRY("point", on_canvas<corvane_interface_model_canvas_add_point>),
    ENTRY("left", align_horizontal<GTK_ALIGN_START>),
    ENTRY("center", align_horizontal<GTK_ALIGN_CENTER>),
    ENTRY("right", align_horizontal<GTK_ALIGN_END>),
    ENTRY("top", align_vertical<GTK_ALIGN_START>),
    ENTRY("middle", align_vertical<GTK_ALIGN_CENTER>),
    ENTRY("bottom", align_vertical<GTK_ALIGN_END>),
    ENTRY("first", zorder<CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP>),
    ENTRY("front", zorder<CORVANE_INTERFACE_MODEL_NODE_ZORDER_UP>),
    ENTRY("ground", zorder<CORVANE_INTERFACE_MODEL_NODE_ZORDER_GROUND>),
    ENTRY("back", zorder<CORVANE_INTERFACE_MODEL_NODE_ZORDER_DOWN>),
    ENTRY("last", zorder<CORVANE_INTERFACE_MODEL_NODE_ZORDER_BOTTOM>),
};

#undef ENTRY

const corvane::shell::Availability availability[] = {
    {"rename", false},  // names are edited in the inspector
};

}  // namespace

static void corvane_interface_model_canvas_actions_class_init(CorvaneInterfaceModelCanvasActionsClass*) {}

static void corvane_interface_model_canvas_actions_init(CorvaneInterfaceModelCanvasActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "canvas", _("Model canvas"), _("Model canvas actions"), entries,
                                                 G_N_ELEMENTS(entries));
    corvane::shell::apply_availability(base, availability, G_N_ELEMENTS(availability));
}

CorvaneInterfaceModelCanvasActions* corvane_interface_model_canvas_actions_new(void) {
    return CORVANE_INTERFACE_MODEL_CANVAS_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_MODEL_TYPE_CANVAS_ACTIONS));
}
