#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Transform/itransform.hpp"
#include "Interface/Assistants/assistant.hpp"

G_BEGIN_DECLS

typedef enum {
    CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER = 0,
    CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA = 1,
    CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE = 2,
} CorvaneInterfaceAssistantsTransformTransformMode;

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_MODE (corvane_interface_assistants_transform_transform_mode_get_type())
GType corvane_interface_assistants_transform_transform_mode_get_type(void) G_GNUC_CONST;

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_ASSISTANT (corvane_interface_assistants_transform_transform_assistant_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformTransformAssistant, corvane_interface_assistants_transform_transform_assistant,
                     CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, TRANSFORM_ASSISTANT, CorvaneInterfaceAssistantsAssistant)

// The window of the tools that move data or structure from a source connection to a target one. The
// mode decides the pages, the title and the engine (an ITransform built once on the live options
// map). The connections are those the connection page opened through the connection manager (each
// open gives the window a connection of its own) and are forwarded to the engine; a new choice and
// the window's close close them, except one that a workspace holds, which is only let go. The run
// itself works on connections of its own.
// Signal "changed": a transfer profile (".dts") was read into the options map.
CorvaneInterfaceAssistantsTransformTransformAssistant* corvane_interface_assistants_transform_transform_assistant_new(
    CorvaneInterfaceAssistantsTransformTransformMode mode);

CorvaneInterfaceAssistantsTransformTransformMode corvane_interface_assistants_transform_transform_assistant_get_mode(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self);
CorvaneBrennicTransformITransform* corvane_interface_assistants_transform_transform_assistant_get_transformer(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self);
// A new engine of the mode for one run, built on a copy of the options map as it is now and given the
// two connections: what the user changes afterwards (Back, other choices) does not reach a running
// worker. NULL when the mode has no engine.
CorvaneBrennicTransformITransform* corvane_interface_assistants_transform_transform_assistant_engine_for_run(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self);
// A new engine of the mode built on `options` (the caller's map, which the engine keeps and reads
// whenever it works) and given the two connections. NULL when the mode has no engine.
CorvaneBrennicTransformITransform* corvane_interface_assistants_transform_transform_assistant_engine_on(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self, GeeHashMap* options);
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_assistants_transform_transform_assistant_get_server_source(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self);
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_assistants_transform_transform_assistant_get_server_target(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self);
void corvane_interface_assistants_transform_transform_assistant_set_server_source(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                                   CorvaneBrennicContractsDatabaseIConnection* connection);
void corvane_interface_assistants_transform_transform_assistant_set_server_target(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                                   CorvaneBrennicContractsDatabaseIConnection* connection);

// Lets go of the source (or target) connection: closed unless a workspace holds the same one, then
// the property is set to NULL.
void corvane_interface_assistants_transform_transform_assistant_close_server(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                             gboolean target);

// Asks for a profile file and reads it; failures are logged and shown, never passed on.
void corvane_interface_assistants_transform_transform_assistant_load(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                     GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_assistants_transform_transform_assistant_load_finish(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                            GAsyncResult* result);
// Writes the profile read last, or asks for a file when none was read; failures are logged and shown.
void corvane_interface_assistants_transform_transform_assistant_save(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                     GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_assistants_transform_transform_assistant_save_finish(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                            GAsyncResult* result);
// Always asks for a file; the path chosen is not remembered.
void corvane_interface_assistants_transform_transform_assistant_save_prompt(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                            GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_assistants_transform_transform_assistant_save_prompt_finish(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self, GAsyncResult* result, GError** error);
// Reads a profile into the options map (members over existing keys) and emits "changed". The path
// is remembered for the next Save only once the file parsed as a profile.
gboolean corvane_interface_assistants_transform_transform_assistant_load_profile(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                                 const gchar* filename, GError** error);
// Writes the options map as one JSON object of string members, replacing the file whole.
gboolean corvane_interface_assistants_transform_transform_assistant_save_profile(CorvaneInterfaceAssistantsTransformTransformAssistant* self,
                                                                                 const gchar* filename, GError** error);
// The profile path Save writes to ("" until a profile was read).
const gchar* corvane_interface_assistants_transform_transform_assistant_get_profile_path(
    CorvaneInterfaceAssistantsTransformTransformAssistant* self);
// The folder file dialogs start in: documents, the source profile's provider, "Profiles" (a new string).
gchar* corvane_interface_assistants_transform_transform_assistant_profile_folder(CorvaneInterfaceAssistantsTransformTransformAssistant* self);

G_END_DECLS
