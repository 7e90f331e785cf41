#pragma once

#include <gtksourceview/gtksource.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL (corvane_interface_editor_proposal_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceEditorProposal, corvane_interface_editor_proposal, CORVANE_INTERFACE_EDITOR, PROPOSAL,
                     GObject)

// One row of the editor's completion popup. Read-only string properties, "" until set: "icon" (a
// named icon), "schema" (plain text shown before the name), "name" (the completed word and the
// filter key), "type-name", "detail" and "comment" (Pango markup). A proposal never changes after
// it is made; the getters lend the proposal's own strings.
CorvaneInterfaceEditorProposal* corvane_interface_editor_proposal_new(const gchar* icon, const gchar* schema,
                                                                      const gchar* name, const gchar* type);
CorvaneInterfaceEditorProposal* corvane_interface_editor_proposal_new_with_detail(const gchar* icon, const gchar* schema,
                                                                                  const gchar* name, const gchar* type,
                                                                                  const gchar* detail,
                                                                                  const gchar* comment);

const gchar* corvane_interface_editor_proposal_get_icon(CorvaneInterfaceEditorProposal* self);
const gchar* corvane_interface_editor_proposal_get_schema(CorvaneInterfaceEditorProposal* self);
const gchar* corvane_interface_editor_proposal_get_name(CorvaneInterfaceEditorProposal* self);
const gchar* corvane_interface_editor_proposal_get_type_name(CorvaneInterfaceEditorProposal* self);
const gchar* corvane_interface_editor_proposal_get_detail(CorvaneInterfaceEditorProposal* self);
const gchar* corvane_interface_editor_proposal_get_comment(CorvaneInterfaceEditorProposal* self);
// The object a proposal stands for, when there is one (a snippet row carries its code unit); the
// proposal holds a reference. Set once, right after the proposal is made.
void corvane_interface_editor_proposal_set_source(CorvaneInterfaceEditorProposal* self, GObject* source);
GObject* corvane_interface_editor_proposal_get_source(CorvaneInterfaceEditorProposal* self);

G_END_DECLS
