#pragma once

// Walking a libplist dictionary: its iterator hands out each key as a copy the caller must free,
// and the iterator itself too.

#include <cstdlib>
#include <plist/plist.h>
#include <type_traits>

namespace foundation {

// Calls `visit(key, item)` for each item of `dict`, in libplist's order. A visitor that answers
// bool stops the walk by answering false. Keys live only during their call.
template <class Visit> void forEachDictItem(plist_t dict, Visit&& visit) {
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(dict, &iterator);
    while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(dict, iterator, &key, &item);
        if (!key) break;
        bool goOn = true;
        if constexpr (std::is_same_v<decltype(visit(key, item)), bool>)
            goOn = visit(static_cast<const char*>(key), item);
        else
            visit(static_cast<const char*>(key), item);
        std::free(key);
        if (!goOn) break;
    }
    std::free(iterator);
}

} // namespace foundation
