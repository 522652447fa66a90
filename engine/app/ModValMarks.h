#pragma once
// The mark of a tunable constant: M(42), M(0.5f), M("text"). Include this
// only where marks are written, after every other header: it defines the
// macro M.
#include "engine/app/ModVal.h"

#include <string>
#include <type_traits>

namespace Jorl {

// One block per marked use, made and recorded as the program starts.
template <typename Site>
struct ModValSite {
    static inline ModValBlock sBlock{ModValTag(Site{}())};
};

template <typename T>
T ModValUse(ModValBlock& block, T value)
{
    ModValHolder* holder = block.mUnregistered ? RegisterModVal(&block) : block.mHolder;
    if (!holder || !holder->mValid)
        return value;
    if constexpr (std::is_same_v<T, const char*>)
        return holder->mString.c_str();
    else if constexpr (std::is_floating_point_v<T>)
        return T(holder->mDouble);
    else
        return T(holder->mInt);
}

} // namespace Jorl

#define M(value)                                                                                                      \
    ::Jorl::ModValUse(                                                                                                 \
        ::Jorl::ModValSite<decltype([] { return ::Jorl::ModValSiteInfo{__FILE__, __COUNTER__, __LINE__}; })>::sBlock, \
        value)
