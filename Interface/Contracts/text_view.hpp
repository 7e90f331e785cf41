#pragma once

#include "Interface/Contracts/file_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_TEXT_VIEW (corvane_interface_contracts_text_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceContractsTextView, corvane_interface_contracts_text_view,
                     CORVANE_INTERFACE_CONTRACTS, TEXT_VIEW, CorvaneInterfaceContractsFileView)

// A text page: adds "position" (cursor offset in characters, 0), "dirty" (false) and "encoding" (the
// charset its text and backup are written in; "" for UTF-8, and in layouts written before it was kept).
CorvaneInterfaceContractsTextView* corvane_interface_contracts_text_view_new(void);
gint corvane_interface_contracts_text_view_get_position(CorvaneInterfaceContractsTextView* self);
void corvane_interface_contracts_text_view_set_position(CorvaneInterfaceContractsTextView* self, gint value);
gboolean corvane_interface_contracts_text_view_get_dirty(CorvaneInterfaceContractsTextView* self);
void corvane_interface_contracts_text_view_set_dirty(CorvaneInterfaceContractsTextView* self, gboolean value);
// Lent by the record; setting "UTF-8" (any case) or NULL stores "".
const gchar* corvane_interface_contracts_text_view_get_encoding(CorvaneInterfaceContractsTextView* self);
void corvane_interface_contracts_text_view_set_encoding(CorvaneInterfaceContractsTextView* self, const gchar* value);

G_END_DECLS
