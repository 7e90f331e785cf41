#pragma once

#include <gio/gio.h>

#include "Brennic/Contracts/Setting/network_setting.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTEGRATE_TYPE_OPEN_AI (corvane_interface_integrate_open_ai_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntegrateOpenAI, corvane_interface_integrate_open_ai, CORVANE_INTERFACE_INTEGRATE,
                     OPEN_AI, GObject)

#define CORVANE_INTERFACE_INTEGRATE_OPEN_AI_ERROR (corvane_interface_integrate_open_ai_error_quark())
GQuark corvane_interface_integrate_open_ai_error_quark(void);

// The client of a text-completion service ("<ai_endpoint>/v1/completions"). The key rides in the
// "Authorization" header and is masked in every log while the client lives.
CorvaneInterfaceIntegrateOpenAI* corvane_interface_integrate_open_ai_new(const gchar* api_organization,
                                                                        const gchar* api_key);
// Takes the proxy, the endpoint ("ai_endpoint"), the answer length ("max_tokens") and the timeout
// ("connect_timeout", 0 for none of ours) from the network settings and builds the session,
// replacing an earlier one.
void corvane_interface_integrate_open_ai_initialize(CorvaneInterfaceIntegrateOpenAI* self,
                                                    CorvaneBrennicContractsSettingNetworkSetting* network);
// Asks for completions of `question`; `stops` holds the stop words separated by single spaces.
// Without an endpoint nothing is sent and the finish fails with code -1.
void corvane_interface_integrate_open_ai_ask(CorvaneInterfaceIntegrateOpenAI* self, const gchar* model,
                                             const gchar* question, const gchar* stops, GAsyncReadyCallback callback,
                                             gpointer user_data);
// An ask whose whole answer has not come within the timeout ends with G_IO_ERROR_TIMED_OUT, one
// stopped with G_IO_ERROR_CANCELLED, each with a message that says so.
// Stops every ask of the client that has not ended.
void corvane_interface_integrate_open_ai_stop(CorvaneInterfaceIntegrateOpenAI* self);
// Whether an ask of the client is waiting for its answer.
gboolean corvane_interface_integrate_open_ai_get_busy(CorvaneInterfaceIntegrateOpenAI* self);
// The completion texts in reply order (NULL-terminated, owned by the caller) and their count, or
// NULL with the error: the transport's, the parser's, or "OpenAI" with the HTTP status (a failed
// request) or -1 (an unusable reply or no endpoint).
gchar** corvane_interface_integrate_open_ai_ask_finish(CorvaneInterfaceIntegrateOpenAI* self, GAsyncResult* result,
                                                       gint* result_length, GError** error);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::ui {
// The compact JSON body of one question.
std::string open_ai_body(const std::string& model, const std::string& question, const std::string& stops,
                         unsigned max_tokens);
}  // namespace corvane::ui
#endif
