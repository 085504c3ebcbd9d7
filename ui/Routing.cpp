#include "ui/Routing.h"

namespace voidpin {

const ControlLayout* pointerReceiverAt(int x, int y) {
    for (const ControlLayout& entry : kFormLayout) {
        if (entry.Kind == ControlKind::Edit && entry.Bounds.contains(x, y)) {
            return &entry;
        }
    }
    for (auto it = kFormLayout.rbegin(); it != kFormLayout.rend(); ++it) {
        const bool drawn = it->Kind == ControlKind::Shape || it->Kind == ControlKind::Label;
        if (drawn && it->Bounds.contains(x, y)) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace voidpin
