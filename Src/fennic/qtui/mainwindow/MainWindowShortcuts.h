#pragma once
// The keys the window's action table writes for its commands, for the checks
// that no two window-wide commands share one: each row's slot, the keys
// written for it (the platform's standard keys, which Qt keeps apart, are
// left out) and the context the shortcut works in.

#include <QKeySequence>
#include <QList>

#include <vector>

namespace fc {

struct WindowShortcut
{
    /// The slot's signature as the table connects it ("1OnBeginReduce()").
    const char* pSlot;
    QList<QKeySequence> vKeys;
    Qt::ShortcutContext eContext;
};

/// Every row of the table that writes a key of its own, in table order.
std::vector<WindowShortcut> GetWindowShortcuts();

}  // namespace fc
