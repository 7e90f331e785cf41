// Transactions the user began and has not ended, met when their page, their workspace or the
// program closes (internal to libquillet; main thread only). Closing a session ends its transaction
// (the server rolls it back): before that, the user is asked about each, as a click in the object
// tree asks, and decides to commit it, roll it back, or stay.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Common/ref.hpp"

namespace corvane::workspace {

struct OpenTransaction {
    Ref<GObject> holder;  // the page (or workspace) whose session it is; keeps the session alive
    CorvaneBrennicContractsDatabaseIConnection* connection = nullptr;  // the session, held by `holder`
    std::string database;
    std::string title;  // what is closing, as the user knows it
};

// The open transaction of a page's own session (none, or one).
std::vector<OpenTransaction> page_transactions(GObject* page);
// The open transactions of the workspace `workspace` (an IWorkspace): each of its pages' own
// sessions inside one, and its own connection when that is inside one.
std::vector<OpenTransaction> open_transactions(GObject* workspace);

// Asks about each of `open` in turn (the question is transient for `anchor`'s window): "Commit" and
// "Roll Back" end it on its session; "Stay", or an end that failed (which is said), stops the round.
// A transaction that has failed is said to have failed and offers no "Commit": nothing of it can be kept.
// `done` gets true once every one of them is ended, false when the user stays.
void settle_transactions(GtkWidget* anchor, std::vector<OpenTransaction> open, std::function<void(bool)> done);

}  // namespace corvane::workspace
