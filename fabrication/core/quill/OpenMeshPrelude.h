#pragma once
// Included before any OpenMesh header. Where assertions are on (the sanitized
// test tree), OpenMesh's property container checks every property access by
// building and comparing two type-name strings, which costs more than the
// mesh code around it. The property classes are compiled here without their
// checks (the address sanitizer still watches their storage); every other
// assertion, the rest of OpenMesh's included, stays as the build has it.

#ifndef NDEBUG
#define NDEBUG
#include <cassert>
#include <OpenMesh/Core/Utils/PropertyContainer.hh>
#undef NDEBUG
// assert follows the NDEBUG of its latest inclusion: on again from here.
#include <cassert>
#else
#include <OpenMesh/Core/Utils/PropertyContainer.hh>
#endif
