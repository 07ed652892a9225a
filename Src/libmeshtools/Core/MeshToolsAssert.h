#pragma once
// Assertions of the tool framework and scene graph.
//
// fcASSERT is lgASSERT with the report naming the source file the way this
// library's reports do: from "Src/" on and without the extension, as in
// "lgASSERT FAILED - [Src/libmeshtools/SceneGraph/SemanticDB:120] - pType->IsStorable()".
// A failed condition is reported, lgDebugBreak runs, and execution goes on.

#include <string>

#include "base/DebugAssert.h"

namespace fc {

// The part of a source path that assertion reports show: from the last "Src/"
// component on (the whole path when there is none), without the extension.
std::string AssertSourceName(const char* pFile);

}  // namespace fc

#define fcASSERT(cond)                                                                      \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            if ((lgASSERT)(fc::AssertSourceName(__FILE__).c_str(), __LINE__, #cond) != 0) \
                lgDebugBreak();                                                             \
        }                                                                                   \
    } while (0)

// fcASSERT that reports the given text in place of the condition.
#define fcASSERT_AS(cond, text)                                                          \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            if ((lgASSERT)(fc::AssertSourceName(__FILE__).c_str(), __LINE__, text) != 0) \
                lgDebugBreak();                                                          \
        }                                                                                \
    } while (0)
