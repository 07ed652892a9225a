#pragma once
// An assertion of the polygon library that reports a condition text of its
// own (the one its callers and messages know) instead of the expression
// that checks it.

#include "quill/Debug.h"

#define POLYGON_CHECK(function, ok, text) \
    ((ok) ? static_cast<void>(0) : ::quill::debug::assertion_failed((function), __FILE__, __LINE__, (text), nullptr))
