#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// The shared services for code outside the library, from the core library's service container:
// the user settings, the connection-profile tree, the symmetric cipher and the asymmetric cipher
// (public-key sealing with the user's own key pair). Each result is a new reference.
GObject* corvane_interface_facades_setting(void);
GObject* corvane_interface_facades_servers(void);
GObject* corvane_interface_facades_cipher(void);
GObject* corvane_interface_facades_pubkey(void);

G_END_DECLS
