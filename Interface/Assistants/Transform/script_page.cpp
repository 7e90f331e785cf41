#include "Interface/Assistants/Transform/script_page.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Transform/isynchronize.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_job.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Widgets/toolbar.hpp"

using namespace corvane;
using Self = CorvaneInterfaceAssistantsTransformScriptPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;

struct CorvaneInterfaceAssistantsTransformScriptPagePrivate {
    CorvaneInterfaceEditorCodeView* editor;
    CorvaneInterfaceWidgetsToolbar* toolbar;
    Assistant* assistant;  // owns the page
    GtkWidget* sides;  // names the databases the script reads and changes
    std::string made_from;  // the choices the shown script was made from
    guint compared_at = 0;  // databases_changed when it was made
    guint comparison = 0;   // the comparison (comparisons) the pages showed when it was made
    GtkWidget* busy;  // says that the script is being made
    Ref<GCancellable> making;  // stops the script being made
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsTransformScriptPage, corvane_interface_assistants_transform_script_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformScriptPage, corvane_interface_assistants_transform_script_page)

namespace {

// Stops the script being made; what it would have shown never comes.
void stop_making(Self* self) {
    auto* d = priv(self);
    if (!d->making) return;
    g_cancellable_cancel(d->making.get());
    d->making = nullptr;
    corvane::ui::transform::show_busy(d->busy, nullptr);
}

// What a script being made holds until it is there.
struct Making {
    Ref<Self> page;
    corvane::ui::transform::EngineRef engine;
    Ref<GCancellable> cancellable;
};

void made(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Making> m(static_cast<Making*>(data));
    m->engine->busy = false;
    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate_finish(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(source), result, error.out()));
    Self* self = m->page.get();
    auto* d = priv(self);
    if (d->assistant) corvane::ui::assistant::end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), m->cancellable.get());
    // A page gone, a script stopped or one that a newer one took over shows nothing.
    if (!corvane::ui::transform::in_window(GTK_WIDGET(self), d->assistant) || d->making != m->cancellable) return;
    d->making = nullptr;
    corvane::ui::transform::show_busy(d->busy, nullptr);
    if (!script) {
        if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(d->assistant), error ? error->message : "", "");
        return;
    }
    std::string text;
    std::vector<std::string> statements;
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(script.get())); i < n; i++) {
        CString statement(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(script.get()), i)));
        statements.emplace_back(statement ? statement.get() : "");
        text += statements.back();
        text += '\n';
    }
    corvane_interface_editor_code_view_set_text(d->editor, text.c_str());
    // The run sends this very script, and only while the databases still give it.
    corvane::ui::transform::keep_shown_script(d->assistant, std::move(statements), d->made_from);
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Asks the synchroniser for the whole script, on a worker and as a job of the window: the one that
// made the comparison on show when it still serves (its comparison is not made again), else a new
// one. The script shows once it is there (and the page completes then).
void regenerate(Self* self) {
    namespace tw = corvane::ui::transform;
    auto* d = priv(self);
    if (!d->assistant) return;
    stop_making(self);
    d->made_from = tw::choices_of(d->assistant);
    d->compared_at = tw::databases_changed(d->assistant);
    d->comparison = tw::comparisons(d->assistant);
    tw::EngineRef engine = tw::compared_engine(d->assistant);
    if (engine) tw::refresh(d->assistant, *engine);
    else engine = tw::new_engine(d->assistant);
    if (!engine || !CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(engine->engine.get())) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(d->assistant), _("This tool has no synchroniser."), "");
        return;
    }
    d->making = corvane::ui::assistant::begin_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant),
                                                  {_("The script is still being made. Stop it and close the window?"),
                                                   _("It only reads the two databases: nothing has been changed."),
                                                   _("The script has been made. Close the window?")});
    tw::show_busy(d->busy, _("Making the script…"));
    engine->busy = true;
    auto* m = new Making{retain(self), engine, d->making};
    corvane_brennic_transform_isynchronize_generate_async(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(engine->engine.get()), d->making.get(), made, m);
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) { regenerate(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(page)); }

// Leaving the page stops the script being made; coming back makes it again.
void real_leave(CorvaneInterfaceAssistantsBasePage* page) { stop_making(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(page)); }

// The script on show may be an earlier one while a new one is made: Next (which runs it) waits for it.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    return priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(page))->making ? g_strdup(_("The script is still being made.")) : nullptr;
}

// The assistant initialises a page on its first show only; the pages before this one can change the
// choices after that (Back, other ticks, Next), so a later show makes the script again when they did:
// what the page shows is what the run will do.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(page);
    auto* d = priv(self);
    corvane::ui::transform::show_sides(d->sides, d->assistant);
    if (!d->assistant || !corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    // A run since changed the databases (or found them changed), or the pages compared them again
    // (Back to the comparison after a run, the databases changed meanwhile): the script is made from
    // the comparison the pages show now.
    if (d->made_from != corvane::ui::transform::choices_of(d->assistant) ||
        d->compared_at != corvane::ui::transform::databases_changed(d->assistant) ||
        d->comparison != corvane::ui::transform::comparisons(d->assistant))
        regenerate(self);
}

void save_profile_clicked_handler(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save(assistant, nullptr, nullptr);
}

void save_profile_as_clicked_handler(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save_prompt(assistant, nullptr, nullptr);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(object);
    auto* d = priv(self);
    if (d->making) g_cancellable_cancel(d->making.get());
    d->making = nullptr;
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
#if GTK_CHECK_VERSION(4, 10, 0)
    gtk_widget_dispose_template(GTK_WIDGET(object), CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
#else
    // GTK 4.8 looks for the template on the instance's own class, which a subtype without a
    // template of its own lacks: the box's own disposal then takes the children.
    if (G_OBJECT_TYPE(object) == CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE)
        gtk_widget_dispose_template(GTK_WIDGET(object), CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
#endif
    G_OBJECT_CLASS(corvane_interface_assistants_transform_script_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_transform_script_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_script_page_class_init(CorvaneInterfaceAssistantsTransformScriptPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->leave = real_leave;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Assistants/Transform/script.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsTransformScriptPage, editor);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsTransformScriptPage, toolbar);
    gtk_widget_class_bind_template_callback(wc, save_profile_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, save_profile_as_clicked_handler);
}

static void corvane_interface_assistants_transform_script_page_init(Self* self) {
    auto* d = priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Deployment script"));
    // The same font and highlighting as the SQL editors.
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting) corvane_interface_editor_code_view_initialize(d->editor, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    // What it shows is what the run does: edits here would change nothing, so none are taken.
    gtk_text_view_set_editable(GTK_TEXT_VIEW(d->editor->editor), FALSE);
    d->busy = corvane::ui::transform::busy_row();
    gtk_box_prepend(GTK_BOX(self), d->busy);
    d->sides = corvane::ui::transform::sides_label();
    gtk_box_prepend(GTK_BOX(self), d->sides);
    corvane::ui::transform::when_shown(GTK_WIDGET(self), shown);
}

Self* corvane_interface_assistants_transform_script_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    d->assistant = assistant;
    // Cleared when the window goes, also while a pending callback still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    g_signal_connect_object(assistant, "changed", G_CALLBACK(corvane_interface_assistants_transform_script_page_assistant_changed_handler), self,
                            G_CONNECT_SWAPPED);
    return self;
}

Self* corvane_interface_assistants_transform_script_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_script_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE, assistant);
}

void corvane_interface_assistants_transform_script_page_assistant_changed_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCRIPT_PAGE(self));
    // Before its first show the page has nothing to replace: the show makes the script from the
    // loaded choices, once the connections the profile names are open.
    if (!corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    regenerate(self);
}

CorvaneInterfaceEditorCodeView* corvane_interface_assistants_transform_script_page_get_editor(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCRIPT_PAGE(self), nullptr);
    return priv(self)->editor;
}
