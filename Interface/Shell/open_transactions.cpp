/*
 * Finds sessions that sit inside a transaction and takes the user through them one question at a
 * time. The finders return records that hold the page or workspace, so a session outlives the wait
 * for an answer. The walk is a chain of callbacks: ask_next puts a question, the answer goes to
 * end_transaction, and the completion of that statement comes back to ask_next. A shared Round
 * carries the list, the position and the final callback along the chain, which ends by calling
 * `done`.
 */
#include "Interface/Shell/open_transactions.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <memory>
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Objects/worksheet_session.hpp"
#include "Interface/Shell/shell_services.hpp"

namespace corvane::workspace {

using Connection = CorvaneBrennicContractsDatabaseIConnection;

// A page that is no worksheet, or whose session has nothing open, gives an empty list, so callers
// need not check the type first.
std::vector<OpenTransaction> page_transactions(GObject* page) {
    std::vector<OpenTransaction> out;
    if (!CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(page)) return out;
    auto* sheet = CORVANE_INTERFACE_OBJECTS_WORKSHEET(page);
    auto* session = corvane::ui::worksheet_open_transaction(sheet);
    if (!session) return out;
    out.push_back({retain(page), session, corvane::ui::worksheet_session_database(sheet),
                   str_or(PANEL_IS_WIDGET(page) ? panel_widget_get_title(PANEL_WIDGET(page)) : nullptr)});
    return out;
}

std::vector<OpenTransaction> open_transactions(GObject* workspace) {
    std::vector<OpenTransaction> out;
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(workspace)) return out;
    auto* ws = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace);
    gint n = 0;
    // Both the array and the references in it belong to this function: the loop takes over the
    // references, and g_free releases the array.
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws, &n);
    for (gint i = 0; i < n; i++) {
        // This reference goes at the end of the iteration; a record that was found has retained
        // the page for itself.
        auto page = adopt(G_OBJECT(pages[i]));
        for (auto& open : page_transactions(page.get())) out.push_back(std::move(open));
    }
    g_free(pages);
    // The workspace's own connection comes after those of its pages. Two worksheets with an open
    // transaction plus this connection in one give three records, asked about in that order.
    auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(ws));
    if (connection && corvane::brennic::pg::connection_in_transaction(connection))
        out.push_back({retain(workspace), connection, corvane::ui::connection_current_database(connection),
                       str_or(corvane_interface_contracts_ide_iworkspace_get_title(ws))});
    return out;
}

namespace {

// Kept alive by the callback that is pending at the moment, through its shared_ptr. `next` is the
// index of the first entry not yet dealt with.
struct Round {
    Ref<GtkWidget> anchor;
    std::vector<OpenTransaction> open;
    size_t next = 0;
    std::function<void(bool)> done;
};

void ask_next(std::shared_ptr<Round> round);

// Ends the transaction with COMMIT or ROLLBACK on its own session, then goes on with the next.
void end_transaction(std::shared_ptr<Round> round, const OpenTransaction& open, bool commit) {
    struct Call {
        std::shared_ptr<Round> round;
        Ref<GObject> holder;
        bool commit;
    };
    // The callback captures nothing, so that it converts to a C function pointer; its state
    // travels in `Call`, which the unique_ptr frees on both the failing and the succeeding path.
    corvane_brennic_contracts_database_iconnection_execute_no_query_async(
        open.connection, commit ? "COMMIT" : "ROLLBACK", nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            Error error;
            corvane_brennic_contracts_database_iconnection_execute_no_query_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                                   result, error.out());
            if (error) {
                CString text(g_strdup_printf(call->commit ? _("Failed to commit the transaction: %s") : _("Failed to roll back the transaction: %s"),
                                             error->message));
                corvane::shell::message_error(call->round->anchor.get(), text.get(), "");
                // Ends the walk here: later entries stay open and unasked, while those ended
                // earlier in the round stay ended.
                call->round->done(false);
                return;
            }
            ask_next(call->round);
        },
        new Call{round, open.holder, commit});
}

void ask_next(std::shared_ptr<Round> round) {
    // A transaction ended meanwhile (by the user, in its page) needs no question.
    while (round->next < round->open.size() &&
           !corvane::brennic::pg::connection_in_transaction(round->open[round->next].connection))
        round->next++;
    // An empty list arrives here directly, so `done` can run before settle_transactions has
    // returned.
    if (round->next >= round->open.size()) {
        round->done(true);
        return;
    }
    // The index moves on before the question is put, so the next call of ask_next starts at the
    // following entry.
    const OpenTransaction& open = round->open[round->next++];
    // A transaction that failed can only be rolled back: a COMMIT would roll it back all the same.
    const bool failed = corvane::brennic::pg::connection_transaction_failed(open.connection);
    CString text(g_strdup_printf(failed ? _("A failed transaction is open on the database “%s”.") : _("A transaction is open on the database “%s”."),
                                 open.database.c_str()));
    CString detail(g_strdup_printf(failed ? _("A statement in it failed, so nothing of it can be committed: closing “%s” rolls it back. "
                                              "Roll it back, or stay?")
                                          : _("Closing “%s” ends it. Commit it, roll it back, or stay?"),
                                   open.title.c_str()));
    // The answer is a position in this list: 0 stays, 1 rolls back, 2 commits. The callback below
    // tests these numbers, so the order must not change without it.
    std::vector<std::string> answers{_("Stay"), _("Roll Back")};
    if (!failed) answers.emplace_back(_("Commit"));
    // `open` is captured as a copy, with a holder reference of its own.
    corvane::ui::ask_confirm(round->anchor.get(), text.get(), detail.get(), answers, [round, open, failed](int answer) {
        if (answer != 1 && (answer != 2 || failed)) {
            round->done(false);  // Stay, or the question went unanswered: everything stays open
            return;
        }
        end_transaction(round, open, answer == 2);
    });
}

}  // namespace

void settle_transactions(GtkWidget* anchor, std::vector<OpenTransaction> open, std::function<void(bool)> done) {
    auto round = std::make_shared<Round>();
    round->anchor = retain(anchor);
    round->open = std::move(open);
    round->done = std::move(done);
    ask_next(round);
}

}  // namespace corvane::workspace
