/*
 * Creates the ad service on first request and registers a reset that destroys it, so a later
 * request builds a new one.
 */
#include "services/IADDelegate.h"

#include "framework/StaticReset.h"
#include "services/MAXADDelegate.h"

std::unique_ptr<IAD>& IADDelegate::_delegate() {
    static std::unique_ptr<IAD> installed;
    return installed;
}

IAD& IADDelegate::Delegate() {
    auto& slot = _delegate();
    if (!slot) {
        slot = std::make_unique<MAXADDelegate>();
        Tessel::StaticReset::Register([] { _delegate().reset(); });
    }
    return *slot;
}
