// A main window and a workspace of its own for tests of what reaches the current workspace: the
// window implements IWorkbench and answers with the workspace; the workspace implements IWorkspace
// with a snippet list and shows the workspace's snippet pane over it. The types are registered once
// per process.
#pragma once

#include <adwaita.h>
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/Panes/snippet_pane.hpp"

namespace corvane::test {

// The functions below reach this struct from a GObject pointer with an unchecked reinterpret_cast,
// which works only while parent_instance stays the first member.
struct FakeWorkspace {
    AdwBin parent_instance;
    GListStore* snippets;      // owned
    GtkWidget* pane;           // child
};
struct FakeWorkspaceClass {
    AdwBinClass parent_class;
};
struct FakeBench {
    GtkWindow parent_instance;
    // No reference is held through this pointer; the window's hold on its child keeps the
    // workspace alive.
    GtkWidget* workspace;  // the window's child, or NULL
};
struct FakeBenchClass {
    GtkWindowClass parent_class;
};

// Call this from class_init: GObject expects an implementing class to provide each property its
// interface declares. Reads give "" for strings and leave other values as the caller initialised
// them; writes are dropped.
inline void fake_override_all(GObjectClass* oc, GType iface) {
    oc->get_property = [](GObject*, guint, GValue* value, GParamSpec* pspec) {
        if (G_IS_PARAM_SPEC_STRING(pspec)) g_value_set_string(value, "");
    };
    oc->set_property = [](GObject*, guint, const GValue*, GParamSpec*) {};
    // Taking the default vtable makes sure the interface's properties are installed before they
    // are listed.
    gpointer vtable = g_type_default_interface_ref(iface);
    guint n = 0;
    GParamSpec** specs = g_object_interface_list_properties(vtable, &n);
    // GObject reserves property id 0, so ids run from 1: three properties get 1, 2 and 3.
    for (guint i = 0; i < n; ++i) g_object_class_override_property(oc, i + 1, specs[i]->name);
    // Only the array is ours to free; the specs in it belong to the interface.
    g_free(specs);
    g_type_default_interface_unref(vtable);
}

// The selection is borrowed from the pane, so a caller must not unref it.
inline GtkSingleSelection* fake_pane_selection(GtkWidget* pane) {
    return CORVANE_INTERFACE_PANES_SNIPPET_PANE(pane)->selection;
}

inline GType fake_workspace_get_type() {
    static GType type = 0;
    if (!type) {
        type = g_type_register_static_simple(
            ADW_TYPE_BIN, "TestFakeWorkspace", sizeof(FakeWorkspaceClass),
            [](gpointer klass, gpointer) {
                auto* oc = G_OBJECT_CLASS(klass);
                fake_override_all(oc, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE);
                // Only the store needs releasing here; the pane is the bin's child and goes with
                // it. Chaining up to AdwBin must come last, as it ends the instance.
                oc->finalize = [](GObject* obj) {
                    g_clear_object(&reinterpret_cast<FakeWorkspace*>(obj)->snippets);
                    G_OBJECT_CLASS(g_type_class_peek(ADW_TYPE_BIN))->finalize(obj);
                };
            },
            sizeof(FakeWorkspace),
            [](GTypeInstance* instance, gpointer) {
                auto* self = reinterpret_cast<FakeWorkspace*>(instance);
                // The store must exist before the pane is initialised with it. get_snippets hands
                // out this same store, so the pane and the callers work from one list.
                self->snippets = g_list_store_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT);
                self->pane = corvane_interface_panes_snippet_pane_new();
                corvane_interface_panes_snippet_pane_initialize(CORVANE_INTERFACE_PANES_SNIPPET_PANE(self->pane),
                                                                G_LIST_MODEL(self->snippets));
                adw_bin_set_child(ADW_BIN(self), self->pane);
            },
            GTypeFlags(0));
        static const GInterfaceInfo info = {
            [](gpointer iface, gpointer) {
                static_cast<CorvaneInterfaceContractsIdeIWorkspaceInterface*>(iface)->get_snippets =
                    [](CorvaneInterfaceContractsIdeIWorkspace* self) {
                        // Each call adds a reference, which the caller must release.
                        return G_LIST_MODEL(g_object_ref(reinterpret_cast<FakeWorkspace*>(self)->snippets));
                    };
            },
            nullptr, nullptr};
        g_type_add_interface_static(type, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE, &info);
    }
    return type;
}

inline GType fake_bench_get_type() {
    static GType type = 0;
    if (!type) {
        // There is no instance init: GObject zero-fills new instances, so workspace starts as
        // NULL.
        type = g_type_register_static_simple(
            GTK_TYPE_WINDOW, "TestFakeBench", sizeof(FakeBenchClass),
            [](gpointer klass, gpointer) { fake_override_all(G_OBJECT_CLASS(klass), CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKBENCH); },
            sizeof(FakeBench), nullptr, GTypeFlags(0));
        static const GInterfaceInfo info = {
            [](gpointer iface, gpointer) {
                static_cast<CorvaneInterfaceContractsIdeIWorkbenchInterface*>(iface)->get_workspace =
                    [](CorvaneInterfaceContractsIdeIWorkbench* self) {
                        GtkWidget* w = reinterpret_cast<FakeBench*>(self)->workspace;
                        // A bench without a workspace answers NULL. Unlike get_snippets, this adds
                        // no reference.
                        return w ? CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(w) : nullptr;
                    };
            },
            nullptr, nullptr};
        g_type_add_interface_static(type, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKBENCH, &info);
    }
    return type;
}

// A shown main window with a workspace (or none).
inline FakeBench* new_fake_bench(bool with_workspace = true) {
    // GTK itself holds the reference to a toplevel window, so the caller ends the bench with
    // gtk_window_destroy, not g_object_unref.
    auto* bench = static_cast<FakeBench*>(g_object_new(fake_bench_get_type(), nullptr));
    if (with_workspace) {
        bench->workspace = GTK_WIDGET(g_object_new(fake_workspace_get_type(), nullptr));
        // The window takes over the new widget's floating reference here.
        gtk_window_set_child(GTK_WINDOW(bench), bench->workspace);
    }
    // This only sets the size; a test that needs the window mapped has to present it.
    gtk_window_set_default_size(GTK_WINDOW(bench), 400, 300);
    return bench;
}

// Gives NULL for a bench made without a workspace.
inline FakeWorkspace* workspace_of(FakeBench* bench) { return reinterpret_cast<FakeWorkspace*>(bench->workspace); }

// The returned unit is borrowed and stays valid while the store holds it.
inline CorvaneInterfaceIntelliSenseCodeUnit* add_snippet(FakeWorkspace* ws, const char* trigger, const char* text = "") {
    auto* u = corvane_interface_intelli_sense_code_unit_new();
    corvane_interface_intelli_sense_code_unit_set_trigger(u, trigger);
    corvane_interface_intelli_sense_code_unit_set_text(u, text);
    // The unit is filled in before it is appended, so listeners to the store see its trigger and
    // text at once. The store takes its own reference, which is why ours can be dropped next.
    g_list_store_append(ws->snippets, u);
    g_object_unref(u);
    return u;
}

}  // namespace corvane::test
