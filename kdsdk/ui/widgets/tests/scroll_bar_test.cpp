#include "kdsdk/ui/tests/ui_fixture.h"
