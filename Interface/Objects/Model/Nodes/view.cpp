/*
 * Puts a database view on the model canvas as an entity node that carries a MetaView in its
 * private data. The traits struct connects the node to the shared EntityMeta template, which class
 * init installs and through which the getter and setter pass. Instance init creates the first
 * MetaView and then recolours and dashes the style that the node already has.
 */
#include "Interface/Objects/Model/Nodes/view.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/entity_meta.hpp"

using CorvaneInterfaceModelViewPrivate = corvane::model::EntityMetaPrivate<CorvaneBrennicMetaModelMetaView>;

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelView, corvane_interface_model_view, CORVANE_INTERFACE_MODEL_TYPE_ENTITY)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelView, corvane_interface_model_view)

namespace {

// The view keeps its MetaView under "view"; a saved view without it just keeps the one it has.
struct ViewMeta {
    using Meta = CorvaneBrennicMetaModelMetaView;
    static constexpr const char* member = "view";
    static GType meta_type() { return CORVANE_BRENNIC_META_MODEL_TYPE_META_VIEW; }
    static GeeList* columns(Meta* meta) { return GEE_LIST(corvane_brennic_meta_model_meta_view_get_columns(meta)); }
    static CorvaneInterfaceModelViewPrivate* data(GObject* node) { return priv(CORVANE_INTERFACE_MODEL_VIEW(node)); }
    // The template needs this hook to exist; for a view it does nothing, not even log.
    static void missing(CorvaneInterfaceModelNode*) {}
};
using Members = corvane::model::EntityMeta<ViewMeta>;

}  // namespace

static void corvane_interface_model_view_class_init(CorvaneInterfaceModelViewClass* klass) {
    Members::install(G_OBJECT_CLASS(klass));
}

static void corvane_interface_model_view_init(CorvaneInterfaceModelView* self) {
    // priv_construct has to run before meta is assigned, because GObject supplies the private area
    // as zeroed memory without running C++ constructors.
    corvane::priv_construct(priv(self))->meta = corvane::adopt(corvane_brennic_meta_model_meta_view_new());
    auto* node = CORVANE_INTERFACE_MODEL_NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW);
    // GObject runs the parents' instance init before this one, so this is the style they left on
    // the node; it is changed in place, not replaced.
    CorvaneInterfaceModelStyle* style = corvane_interface_model_node_get_style(node);
    const double dash[] = {7, 3};
    // The line dash copies the numbers into its own vector, so the local array may go out of
    // scope.
    auto line_dash = corvane::adopt(corvane_interface_model_line_dash_new(dash, 2));
    corvane_interface_model_style_set_line_dash(style, line_dash.get());
    // GdkRGBA channels run from 0 to 1, hence the division: 100 of 255 is about 0.39. The alpha of
    // 0.3 lets what lies behind show through.
    const GdkRGBA fill{100 / 255.0, 181 / 255.0, 246 / 255.0, 0.3};
    const GdkRGBA line{37 / 255.0, 84 / 255.0, 199 / 255.0, 1};
    corvane_interface_model_style_set_fill_color(style, &fill);
    corvane_interface_model_style_set_line_color(style, &line);
}

CorvaneInterfaceModelView* corvane_interface_model_view_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_VIEW(corvane_interface_model_entity_construct(object_type));
}

CorvaneInterfaceModelView* corvane_interface_model_view_new(void) {
    return corvane_interface_model_view_construct(CORVANE_INTERFACE_MODEL_TYPE_VIEW);
}

CorvaneBrennicMetaModelMetaView* corvane_interface_model_view_get_meta(CorvaneInterfaceModelView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_VIEW(self), nullptr);
    return Members::get(G_OBJECT(self));
}

void corvane_interface_model_view_set_meta(CorvaneInterfaceModelView* self, CorvaneBrennicMetaModelMetaView* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_VIEW(self));
    Members::set(G_OBJECT(self), value);
}
