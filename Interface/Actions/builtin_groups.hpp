// The built-in action groups in the order the registry creates them.
#pragma once

#include <vector>
#include "Interface/Actions/actions_base.hpp"

namespace corvane::shell {
using GroupConstructor = CorvaneInterfaceActionsActionsBase* (*)();
const std::vector<GroupConstructor>& builtin_group_constructors();
}  // namespace corvane::shell
