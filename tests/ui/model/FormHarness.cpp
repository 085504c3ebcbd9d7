#include "FormHarness.h"

#include "ui/Layout.h"

namespace voidpin::test {

void FakePlatform::repaintControl(const Control& control) {
    repaints.emplace_back(control.Layout->Name);
}

} // namespace voidpin::test
