// The provider mechanics the editor's two completion providers (database, snippets) share. Each type
// keeps its own struct, class struct, G_DEFINE_TYPE and public functions; those call into
// ProviderBody<Kind>, which holds once: the GtkSourceCompletionProvider methods forwarding to the class
// methods, the default class methods both give alike, the proposal store and the word its rows were
// found for, and the populate/refilter cycle.
//
// A Kind describes one provider:
//   struct Kind {
//       using Instance = CorvaneInterfaceEditorDatabaseProvider;
//       using Class = CorvaneInterfaceEditorDatabaseProviderClass;
//       static GType type();
//       static ProviderRows& rows(Instance* self);              // the state below, in the private struct
//       // Whether the provider has a source to look in; without one a population offers the store as it is.
//       static bool has_source(Instance* self);
//       // The lookup word of the context (what `fill` looks up).
//       static std::string lookup_word(GtkSourceCompletionContext* context);
//       // Replaces the store's rows by the rows for `word`.
//       static void fill(Instance* self, GtkSourceCompletionContext* context, const std::string& word);
//   };
// The type's class_init sets its own get_title and activate after ProviderBody::class_init.
#pragma once

#include <gtksourceview/gtksource.h>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Editor/completion_mechanics.hpp"

namespace corvane::editor::completion {

// What a provider keeps between populations.
struct ProviderRows {
    // The proposal store (GListStore of Proposal) that every population refills.
    Ref<GListStore> store;
    // The lookup word the store's rows were found for.
    std::string rows_word;
    bool has_rows = false;
};

// The buffer of a completion context, null when it has none.
inline GtkTextBuffer* buffer_of(GtkSourceCompletionContext* context) {
    GtkSourceBuffer* buffer = gtk_source_completion_context_get_buffer(context);
    return buffer ? GTK_TEXT_BUFFER(buffer) : nullptr;
}

template <typename Kind> struct ProviderBody {
    using Self = typename Kind::Instance;
    using Class = typename Kind::Class;

    static Self* self(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, Kind::type(), Self); }
    static Class* klass(gpointer p) { return G_TYPE_INSTANCE_GET_CLASS(p, Kind::type(), Class); }

    // ---- type setup ----

    static void class_init(Class* klass) {
        klass->get_priority = real_get_priority;
        klass->is_trigger = real_is_trigger;
        klass->display = real_display;
        klass->populate_async = real_populate_async;
        klass->populate_finish = real_populate_finish;
        klass->refilter = real_refilter;
    }

    static void provider_iface_init(GtkSourceCompletionProviderInterface* iface) {
        iface->get_title = iface_get_title;
        iface->get_priority = iface_get_priority;
        iface->is_trigger = iface_is_trigger;
        iface->activate = iface_activate;
        iface->display = iface_display;
        iface->populate_async = iface_populate_async;
        iface->populate_finish = iface_populate_finish;
        iface->refilter = iface_refilter;
    }

    // Called from the type's init once its private struct is constructed.
    static void init(Self* self) {
        Kind::rows(self).store = adopt(g_list_store_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL));
    }

    // ---- what the public functions share ----

    // The rows held are not offered for a new source.
    static void forget_rows(Self* self) { Kind::rows(self).has_rows = false; }

    static GListStore* store(Self* self) { return Kind::rows(self).store.get(); }

    static gchar* context_word(GtkSourceCompletionContext* context) {
        GtkTextBuffer* buffer = buffer_of(context);
        return g_strdup(buffer ? completion::context_word(buffer).c_str() : "");
    }

    static void proposal_range(GtkSourceCompletionContext* context, GtkTextIter* start, GtkTextIter* end) {
        if (GtkTextBuffer* buffer = buffer_of(context)) completion::proposal_range(buffer, start, end);
    }

private:
    static void fill(Self* self, GtkSourceCompletionContext* context, const std::string& word) {
        Kind::fill(self, context, word);
        ProviderRows& rows = Kind::rows(self);
        rows.rows_word = word;
        rows.has_rows = true;
    }

    // ---- default class methods ----

    static gint real_get_priority(Self*, GtkSourceCompletionContext*) { return 1000; }

    static gboolean real_is_trigger(Self*, const GtkTextIter*, gunichar ch) { return completion::is_trigger(ch); }

    static void real_display(Self*, GtkSourceCompletionContext* context, GtkSourceCompletionProposal* proposal,
                             GtkSourceCompletionCell* cell) {
        g_return_if_fail(context != NULL);
        g_return_if_fail(CORVANE_INTERFACE_EDITOR_IS_PROPOSAL(proposal));
        g_return_if_fail(cell != NULL);
        completion::display(CORVANE_INTERFACE_EDITOR_PROPOSAL(proposal), cell);
    }

    // Runs to the end at once, on the main thread, and hands the rows over through the task.
    static void real_populate_async(Self* self, GtkSourceCompletionContext* context, GCancellable*,
                                    GAsyncReadyCallback callback, gpointer user_data) {
        GListStore* rows = store(self);
        GTask* task = g_task_new(self, nullptr, callback, user_data);
        g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_populate_async));
        if (!Kind::has_source(self)) {
            g_task_return_pointer(task, g_object_ref(rows), g_object_unref);
        } else {
            fill(self, context, Kind::lookup_word(context));
            std::string word = completion::filter_word(context);
            g_task_return_pointer(task, completion::filtered(rows, word.c_str()), g_object_unref);
        }
        g_object_unref(task);
    }

    static GListModel* real_populate_finish(Self*, GAsyncResult* result, GError** error) {
        return static_cast<GListModel*>(g_task_propagate_pointer(G_TASK(result), error));
    }

    // While the popup stays open GtkSourceView only refilters what the last population gave. A
    // population offers a limited number of rows per word, so a changed word is looked up again:
    // filtering the rows of a shorter word would lose the rows that did not fit in them.
    static void real_refilter(Self* self, GtkSourceCompletionContext* context, GListModel* model) {
        ProviderRows& rows = Kind::rows(self);
        if (Kind::has_source(self) && GTK_IS_FILTER_LIST_MODEL(model) &&
            gtk_filter_list_model_get_model(GTK_FILTER_LIST_MODEL(model)) == G_LIST_MODEL(rows.store.get())) {
            std::string word = Kind::lookup_word(context);
            if (!rows.has_rows || word != rows.rows_word) fill(self, context, word);
        }
        completion::refilter(context, model);
    }

    // ---- GtkSourceCompletionProvider: each method calls the class method of the same name ----

    static char* iface_get_title(GtkSourceCompletionProvider* p) { return klass(p)->get_title(self(p)); }
    static int iface_get_priority(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c) {
        return klass(p)->get_priority(self(p), c);
    }
    static gboolean iface_is_trigger(GtkSourceCompletionProvider* p, const GtkTextIter* iter, gunichar ch) {
        return klass(p)->is_trigger(self(p), iter, ch);
    }
    static void iface_activate(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c,
                               GtkSourceCompletionProposal* proposal) {
        klass(p)->activate(self(p), c, proposal);
    }
    static void iface_display(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c,
                              GtkSourceCompletionProposal* proposal, GtkSourceCompletionCell* cell) {
        klass(p)->display(self(p), c, proposal, cell);
    }
    static void iface_populate_async(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c,
                                     GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data) {
        klass(p)->populate_async(self(p), c, cancellable, callback, user_data);
    }
    static GListModel* iface_populate_finish(GtkSourceCompletionProvider* p, GAsyncResult* result, GError** error) {
        return klass(p)->populate_finish(self(p), result, error);
    }
    static void iface_refilter(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c, GListModel* model) {
        klass(p)->refilter(self(p), c, model);
    }
};

}  // namespace corvane::editor::completion
