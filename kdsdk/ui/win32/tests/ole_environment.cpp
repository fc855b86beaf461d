// The test program's thread is a single-threaded OLE apartment, like the host's UI thread.

#include "kdsdk/ui/win32/tests/system_services_fixture.h"

namespace {
[[maybe_unused]] ::testing::Environment* const ole =
    ::testing::AddGlobalTestEnvironment(new kdsdk::ui::testing::ole_environment);
}  // namespace
