// What differs between a view as the catalogue has it and as an editor wrote it (C++ only, internal
// to libbrennic): the Patcher answers whether anything does, the DDL builder writes the change out.
//
// The attributes are read as the view pages write them. "WITH_OPTION" holds the view's storage
// options other than its check option and fill factor ("name=value" joined by ","); "CHECK" the
// check option (LOCAL, CASCADED, or none when absent); "OWNER" and "TABLESPACE" the owner and
// tablespace (absent or empty: unchanged); "FILLFACTOR" a materialized view's fill factor (absent:
// unchanged; the server's default is 100); "WITHDATA" "YES" or "NO" (absent: unchanged). A view's
// WITH_OPTION and CHECK are what the edited view says: absent means none. A materialized view's
// WITH_OPTION is not edited and stays as the catalogue has it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Brennic/Meta/meta_view.hpp"

namespace corvane::brennic::transform {

using Options = std::vector<std::pair<std::string, std::string>>;

// "a=1,b=2" as pairs, in order; a name without "=" gets the value "true". Names are lowered.
Options parse_options(const std::string& text);
std::string join_options(const Options& options);
// The definition as a statement body: white space and the ";" that ends it removed.
std::string view_body(CorvaneBrennicMetaModelMetaView* view);

struct ViewDiff {
    bool materialized = false;
    bool definition = false;          // the SELECT differs
    Options options;                  // the options the view is to have (all of them)
    Options set;                      // options to set (new or changed)
    std::vector<std::string> reset;   // options to remove
    std::string check;                // a view's check option to have ("" none)
    bool check_changed = false;
    std::string owner;                // a new owner, or ""
    std::string tablespace;           // a new tablespace, or ""
    std::string fillfactor;           // a new fill factor, or ""
    std::string withdata;             // "YES"/"NO" when it changes, or ""
    bool comment = false;             // the comment differs
    bool empty() const {
        return !definition && set.empty() && reset.empty() && !check_changed && owner.empty() && tablespace.empty() &&
               fillfactor.empty() && withdata.empty() && !comment;
    }
};

ViewDiff diff_views(CorvaneBrennicMetaModelMetaView* catalog, CorvaneBrennicMetaModelMetaView* edited);

}  // namespace corvane::brennic::transform
