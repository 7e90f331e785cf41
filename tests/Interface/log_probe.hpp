// Reading what the interface wrote to the main log.
#pragma once

#include <string>

#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Common/ref.hpp"

namespace corvane::test {

// The main log's recent lines written after the probe was made.
class MainLogProbe {
public:
    MainLogProbe() : before_(all()) {}
    std::string lines() const {
        std::string now = all();
        return now.size() >= before_.size() && now.compare(0, before_.size(), before_) == 0 ? now.substr(before_.size())
                                                                                             : now;
    }
    bool has(const std::string& text) const { return lines().find(text) != std::string::npos; }
private:
    static std::string all() {
        auto* logger = corvane_brennic_contracts_log_ilog_manager_get_main(
            corvane_brennic_foundation_logging_service_get_manager());
        CString text(corvane_brennic_contracts_log_ilogger_recent(logger, -1));
        return text.get() ? text.get() : "";
    }
    std::string before_;
};

}  // namespace corvane::test
