// Every value class, for the code that makes values of any kind (readers, the provider).
#pragma once

#if __has_include("Providers/Contracts/value_int32.hpp") && __has_include("Providers/Contracts/value_string.hpp") && \
    __has_include("Providers/Contracts/value_date_time.hpp")
#define CORVANE_VALUE_FAMILIES 1
#endif
