// The fakes are header-only; this unit keeps the support library non-empty.
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "FixedClock.h"
