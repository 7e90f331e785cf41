#include "Interface/Editor/intelli_sense_completion.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/call_signature.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Editor/database_provider.hpp"
#include "Interface/Editor/intelli_sense_call_tip.hpp"
#include "Interface/Editor/intelli_sense_context.hpp"
#include "Interface/Editor/reference_provider.hpp"
#include "Interface/Editor/snippet_provider.hpp"

using corvane::Ref;
using Self = CorvaneInterfaceEditorIntelliSenseCompletion;
namespace signature = corvane::editor::signature;

struct _CorvaneInterfaceEditorIntelliSenseCompletion {
    GObject parent_instance;
};

struct CorvaneInterfaceEditorIntelliSenseCompletionPrivate {
    // The editor's source view and buffer; cleared when they go.
    GtkSourceView* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
    std::string uuid_conn;
    Ref<CorvaneInterfaceEditorDatabaseProvider> database;
    Ref<CorvaneInterfaceEditorReferenceProvider> hover;
    Ref<CorvaneInterfaceEditorSnippetProvider> snippet;
    Ref<GtkEventController> keys;
    Ref<GtkEventController> focus;
    // Sees keys before the completion's list does (on the editor around the view).
    Ref<GtkEventController> list_keys;
    GtkWidget* editor = nullptr;  // the CodeView, which holds list_keys; cleared when it goes
    Ref<CorvaneInterfaceEditorIntelliSenseCallTip> call_tip;
    Ref<CorvaneInterfaceEditorIntelliSenseContext> words;
    bool enabled = false;
    gulong key_handler = 0;
    gulong focus_handler = 0;
    gulong insert_handler = 0;
    gulong action_handler = 0;
    gulong list_key_handler = 0;
    gulong request_handler = 0;
    // Whether the user went into the shown list of proposals (with the arrow or page keys) and has
    // typed nothing since: then Enter takes the proposal it is on.
    bool moved_into_list = false;
    // Whether the shown list is one the user asked for (Ctrl+Space, Ctrl+Shift+Space), not one that
    // popped up by itself while the user typed: Enter then takes the selected proposal too. It stays
    // so while typing refines that list, and ends with it.
    bool asked_for = false;
    // Set while the controller itself asks for completion for a typed character.
    bool asking_for_typing = false;
    // The modifiers of the last key the view saw, until a typed character answers it; then the
    // character and those modifiers, until the view's edit for it is over.
    bool key_pending = false;
    GdkModifierType key_state = GdkModifierType(0);
    gunichar typed = 0;
    GdkModifierType typed_state = GdkModifierType(0);
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceEditorIntelliSenseCompletion, corvane_interface_editor_intelli_sense_completion,
                                 G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorIntelliSenseCompletion, corvane_interface_editor_intelli_sense_completion)

namespace {

constexpr auto kModifiers = GdkModifierType(GDK_SHIFT_MASK | GDK_LOCK_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK |
                                            GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK);

GtkSourceCompletion* completion_of(Self* self) {
    auto* p = priv(self);
    return p->view ? gtk_source_view_get_completion(p->view) : nullptr;
}

// The completion populates every provider and shows its popup when there are rows. `typing`: asked
// for by a typed character rather than by the user's own request.
void request_completion(Self* self, bool typing) {
    auto* p = priv(self);
    if (!p->view) return;
    p->asking_for_typing = typing;
    g_signal_emit_by_name(p->view, "show-completion");
    p->asking_for_typing = false;
}

void hide_call_tip(Self* self) { corvane_interface_editor_intelli_sense_call_tip_hide_calltip(priv(self)->call_tip.get()); }

// After a "(": the signature of the callee before it, from the connection's metadata host.
void look_up_call_tip(Self* self) {
    auto* p = priv(self);
    corvane::CString found(g_strdup(signature::find(p->uuid_conn.c_str(), p->buffer).c_str()));
    g_strstrip(found.get());
    if (*found.get()) corvane_interface_editor_intelli_sense_call_tip_show_calltip(p->call_tip.get(), found.get());
}

// What a character the user typed does once the view has put it in.
void react_to_typed(Self* self, gunichar ch, GdkModifierType state) {
    auto* p = priv(self);
    if (state == 0) {
        if (ch == ',') corvane_interface_editor_intelli_sense_call_tip_update_calltip(p->call_tip.get());
        else if (g_unichar_isprint(ch)) request_completion(self, true);
        return;
    }
    if (!(state & GDK_SHIFT_MASK)) return;
    if (ch == '(') look_up_call_tip(self);
    else if (ch == ')') hide_call_tip(self);
}

gboolean key_pressed(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, gpointer data) {
    return corvane_interface_editor_intelli_sense_completion_key_press_event_handler(static_cast<Self*>(data), keyval,
                                                                                    keycode, state);
}

void focus_left(GtkEventControllerFocus*, gpointer data) {
    corvane_interface_editor_intelli_sense_completion_focus_out_event_handler(static_cast<Self*>(data));
}

// One character put in at the cursor after a key press is what the user typed (through the view's
// input method, which may have composed it from several keys).
void text_inserted(GtkTextBuffer* buffer, GtkTextIter* location, const char* text, int length, gpointer data) {
    auto* p = priv(static_cast<Self*>(data));
    if (!p->key_pending) return;
    p->key_pending = false;
    if (length <= 0 || g_utf8_strlen(text, length) != 1) return;
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    if (!gtk_text_iter_equal(&cursor, location)) return;
    p->typed = g_utf8_get_char(text);
    p->typed_state = p->key_state;
}

// The view's edit for the typed character is over (the selection it replaced is gone, the cursor
// is after the character): react now, with the buffer as the user sees it.
void user_action_ended(GtkTextBuffer*, gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    gunichar ch = std::exchange(p->typed, 0);
    if (ch) react_to_typed(self, ch, p->typed_state);
}

// The completion's list of proposals while it is shown, else none. The list is a popover of the
// source view, made when the completion first shows.
GtkWidget* shown_list(Self* self) {
    auto* view = priv(self)->view;
    if (!view) return nullptr;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(view)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_POPOVER(c) && g_strcmp0(G_OBJECT_TYPE_NAME(c), "GtkSourceCompletionList") == 0) return gtk_widget_get_visible(c) ? c : nullptr;
    return nullptr;
}

// Every request for completion passes here, the view's own Ctrl+Space included. One the user made
// marks the list as asked for; one made for a typed character leaves a list the user asked for as
// it is, and makes any other list one that popped up by itself.
void completion_requested(GtkSourceView*, gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    if (!p->asking_for_typing) p->asked_for = true;
    else if (!shown_list(self)) p->asked_for = false;
}

// The list pops up by itself while the user types, with its first proposal selected: Enter then
// means a new line, not that proposal. Enter takes a proposal after the user went into the list
// with the arrow or page keys, or when the user asked for the list; Tab takes the selected one as
// ever.
gboolean list_key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    if (!p->view || !gtk_widget_has_focus(GTK_WIDGET(p->view)) || !shown_list(self)) {
        p->moved_into_list = false;
        p->asked_for = false;
        return GDK_EVENT_PROPAGATE;
    }
    switch (keyval) {
    case GDK_KEY_Up: case GDK_KEY_Down: case GDK_KEY_Page_Up: case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Up: case GDK_KEY_KP_Down: case GDK_KEY_KP_Page_Up: case GDK_KEY_KP_Page_Down:
        p->moved_into_list = true;
        break;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter:
        if (!p->moved_into_list && !p->asked_for && !(state & kModifiers & ~GDK_LOCK_MASK)) {
            // Hidden, the list lets the key through to the view, which starts a new line.
            gtk_source_completion_hide(completion_of(self));
        }
        p->moved_into_list = false;
        p->asked_for = false;
        break;
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: case GDK_KEY_Control_L: case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R:
        break;
    default:
        // Typing refilters the list and puts its selection back on the first proposal.
        p->moved_into_list = false;
        break;
    }
    return GDK_EVENT_PROPAGATE;
}

void disconnect(gpointer instance, gulong& handler) {
    if (instance && handler) g_signal_handler_disconnect(instance, handler);
    handler = 0;
}

void forget_view(Self* self) {
    auto* p = priv(self);
    if (p->view) {
        if (p->keys) gtk_widget_remove_controller(GTK_WIDGET(p->view), p->keys.get());
        if (p->focus) gtk_widget_remove_controller(GTK_WIDGET(p->view), p->focus.get());
        g_object_remove_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));
    }
    if (p->editor) {
        if (p->list_keys) gtk_widget_remove_controller(p->editor, p->list_keys.get());
        g_object_remove_weak_pointer(G_OBJECT(p->editor), reinterpret_cast<gpointer*>(&p->editor));
    }
    p->editor = nullptr;
    if (p->buffer) g_object_remove_weak_pointer(G_OBJECT(p->buffer), reinterpret_cast<gpointer*>(&p->buffer));
    p->view = nullptr;
    p->buffer = nullptr;
}

}  // namespace

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_COMPLETION(obj);
    auto* p = priv(self);
    corvane_interface_editor_intelli_sense_completion_disable(self);
    forget_view(self);
    // The call tip's popover belongs to the source view: it goes with the controller.
    if (p->call_tip) g_object_run_dispose(G_OBJECT(p->call_tip.get()));
    p->call_tip.reset();
    p->keys.reset();
    p->focus.reset();
    p->list_keys.reset();
    p->database.reset();
    p->snippet.reset();
    p->hover.reset();
    p->words.reset();
    G_OBJECT_CLASS(corvane_interface_editor_intelli_sense_completion_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_COMPLETION(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_intelli_sense_completion_parent_class)->finalize(obj);
}

static void corvane_interface_editor_intelli_sense_completion_class_init(
    CorvaneInterfaceEditorIntelliSenseCompletionClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_editor_intelli_sense_completion_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_editor_intelli_sense_completion_new(CorvaneInterfaceEditorCodeView* view) {
    g_return_val_if_fail(view != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_COMPLETION(
        g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_INTELLI_SENSE_COMPLETION, nullptr));
    auto* p = priv(self);
    p->view = view->editor;
    p->buffer = GTK_TEXT_BUFFER(view->buffer);
    g_object_add_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));
    g_object_add_weak_pointer(G_OBJECT(p->buffer), reinterpret_cast<gpointer*>(&p->buffer));

    gtk_source_view_set_enable_snippets(p->view, TRUE);
    g_object_set(gtk_source_view_get_completion(p->view), "page-size", 24u, "show-icons", TRUE, "select-on-show", TRUE,
                 "remember-info-visibility", TRUE, nullptr);

    p->database = corvane::adopt(corvane_interface_editor_database_provider_new());
    p->hover = corvane::adopt(corvane_interface_editor_reference_provider_new());
    p->snippet = corvane::adopt(corvane_interface_editor_snippet_provider_new());
    p->call_tip = corvane::adopt(corvane_interface_editor_intelli_sense_call_tip_new(view));
    p->words = corvane::adopt(corvane_interface_editor_intelli_sense_context_new(G_OBJECT(view)));

    // The key controller sees keys before the view does and lets them through.
    p->keys = corvane::retain(gtk_event_controller_key_new());
    gtk_event_controller_set_propagation_phase(p->keys.get(), GTK_PHASE_CAPTURE);
    gtk_event_controller_set_name(p->keys.get(), "intellisense-keys");
    p->focus = corvane::retain(gtk_event_controller_focus_new());
    gtk_widget_add_controller(GTK_WIDGET(p->view), p->keys.get());
    gtk_widget_add_controller(GTK_WIDGET(p->view), p->focus.get());
    // The list of proposals takes its keys on the view, before the view does: what decides about
    // Enter sits on the editor around the view, which sees the key first.
    p->editor = GTK_WIDGET(view);
    g_object_add_weak_pointer(G_OBJECT(p->editor), reinterpret_cast<gpointer*>(&p->editor));
    p->list_keys = corvane::retain(gtk_event_controller_key_new());
    gtk_event_controller_set_propagation_phase(p->list_keys.get(), GTK_PHASE_CAPTURE);
    gtk_event_controller_set_name(p->list_keys.get(), "intellisense-list-keys");
    gtk_widget_add_controller(p->editor, p->list_keys.get());
    return self;
}

void corvane_interface_editor_intelli_sense_completion_initialize(Self* self, const gchar* uuid_conn, const gchar* provider) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid_conn != NULL);
    g_return_if_fail(provider != NULL);
    corvane_interface_editor_intelli_sense_completion_use_metadata(self, uuid_conn);
    corvane_interface_editor_snippet_provider_initialize(priv(self)->snippet.get(), uuid_conn, provider);
}

void corvane_interface_editor_intelli_sense_completion_use_metadata(Self* self, const gchar* key) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(key != NULL);
    auto* p = priv(self);
    p->uuid_conn = key;
    corvane_interface_editor_reference_provider_initialize(p->hover.get(), key);
    corvane_interface_editor_database_provider_initialize(p->database.get(), key);
}

void corvane_interface_editor_intelli_sense_completion_enable(Self* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (p->enabled || !p->view || !p->buffer || !p->database) return;
    p->enabled = true;
    GtkSourceCompletion* completion = completion_of(self);
    gtk_source_completion_add_provider(completion, GTK_SOURCE_COMPLETION_PROVIDER(p->database.get()));
    gtk_source_completion_add_provider(completion, GTK_SOURCE_COMPLETION_PROVIDER(p->snippet.get()));
    p->focus_handler = g_signal_connect(p->focus.get(), "leave", G_CALLBACK(focus_left), self);
    p->key_handler = g_signal_connect(p->keys.get(), "key-pressed", G_CALLBACK(key_pressed), self);
    p->insert_handler = g_signal_connect_after(p->buffer, "insert-text", G_CALLBACK(text_inserted), self);
    p->action_handler = g_signal_connect(p->buffer, "end-user-action", G_CALLBACK(user_action_ended), self);
    p->list_key_handler = g_signal_connect(p->list_keys.get(), "key-pressed", G_CALLBACK(list_key_pressed), self);
    p->request_handler = g_signal_connect(p->view, "show-completion", G_CALLBACK(completion_requested), self);
}

void corvane_interface_editor_intelli_sense_completion_disable(Self* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (!p->enabled) return;
    p->enabled = false;
    disconnect(p->focus.get(), p->focus_handler);
    disconnect(p->keys.get(), p->key_handler);
    disconnect(p->buffer, p->insert_handler);
    disconnect(p->buffer, p->action_handler);
    disconnect(p->list_keys.get(), p->list_key_handler);
    disconnect(p->view, p->request_handler);
    p->moved_into_list = false;
    p->asked_for = false;
    p->key_pending = false;
    p->typed = 0;
    if (GtkSourceCompletion* completion = completion_of(self)) {
        gtk_source_completion_remove_provider(completion, GTK_SOURCE_COMPLETION_PROVIDER(p->database.get()));
        gtk_source_completion_remove_provider(completion, GTK_SOURCE_COMPLETION_PROVIDER(p->snippet.get()));
    }
    if (p->call_tip) hide_call_tip(self);
}

gboolean corvane_interface_editor_intelli_sense_completion_key_press_event_handler(Self* self, guint keyval, guint,
                                                                                  GdkModifierType state) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    const auto mods = GdkModifierType(state & kModifiers);
    const gunichar ch = gdk_keyval_to_unicode(keyval);
    if ((mods & (GDK_SHIFT_MASK | GDK_CONTROL_MASK)) == (GDK_SHIFT_MASK | GDK_CONTROL_MASK) && keyval == GDK_KEY_space) {
        request_completion(self, false);
        return TRUE;
    }
    if (mods == 0 && keyval == GDK_KEY_Escape) hide_call_tip(self);
    // Whatever the view makes of this key, a single character put in at the cursor is answered.
    p->key_pending = !(ch && !g_unichar_isprint(ch));
    p->key_state = mods;
    return FALSE;
}

void corvane_interface_editor_intelli_sense_completion_focus_out_event_handler(Self* self) {
    g_return_if_fail(self != NULL);
    hide_call_tip(self);
    // The keyboard went elsewhere (the search bar, say): the proposals go with it, and come back
    // only when the user types in the text again.
    if (priv(self)->view) gtk_source_completion_hide(completion_of(self));
}
