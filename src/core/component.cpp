#include "core/component.h"

#include <utility>

namespace revovu {
namespace {
CComponent* g_component = nullptr;
}

CComponent* TheComponent() { return g_component; }

void AttachModule() {
    if (!g_component) {
        g_component = new CComponent;
        g_component->services().LoadAll();
    }
}

void DetachModule() {
    if (!g_component) {
        return;
    }
    g_component->SyncExit();
    delete std::exchange(g_component, nullptr);
}

CComponent::~CComponent() { DestroyMessageWindow(); }

void CComponent::SyncInit() {
    std::lock_guard lock(lifecycle_);
    if (IsInitialised()) {
        return;
    }
    CreateMessageWindow();
    Start();
}

void CComponent::SyncExit() {
    std::lock_guard lock(lifecycle_);
    if (!IsInitialised()) {
        return;
    }
    DestroyMessageWindow();
    Stop();
}

int32_t CComponent::Start() {
    initialised_ = 1;
    return 1;
}

int32_t CComponent::Stop() {
    initialised_ = 0;
    return 0;
}

void CComponent::CreateMessageWindow() {
    messageWindow_ = CreateHiddenWindow("PVIMessage", [this](uint32_t m, intptr_t w, intptr_t l) {
        return HandleWindowMessage(m, w, l);
    });
}

void CComponent::DestroyMessageWindow() {
    if (messageWindow_ != 0) {
        DestroyHiddenWindow(std::exchange(messageWindow_, 0));
    }
}

intptr_t CComponent::HandleWindowMessage(uint32_t message, intptr_t wparam, intptr_t lparam) {
    (void)message, (void)wparam, (void)lparam;
    return 0;
}

}  // namespace revovu
