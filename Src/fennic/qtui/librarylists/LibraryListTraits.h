/*
 * Declares, through one macro, four structs with the same static interface, which LibraryListModel
 * takes as its template parameter. The choice of library is thus made at compile time, without
 * virtual calls. The model lists entries through Handles, builds rows with Icon and follows
 * changes through the two Connect functions.
 */
#pragma once
// What differs between the four library lists: the library and its handle,
// the entries listed on binding, the row icon, the identifier, the discard
// call, the notifications, the drag format and the item flags.

#include <QPixmap>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <vector>

#include "libraries/BrushTextureLibrary.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "libraries/ShaderLibrary.h"

namespace fc {

// The members are static, so the structs are never instantiated. A member added here has to be
// defined for each of the four kinds in LibraryListModel.cpp. The closing brace has no semicolon;
// each use supplies it.
#define FC_LIBRARY_LIST_TRAITS(NAME, LIBRARY, HANDLE)                                                        \
    struct NAME                                                                                              \
    {                                                                                                        \
        using Library = LIBRARY;                                                                             \
        using Handle = HANDLE;                                                                               \
        static const char* const Format;                                                                     \
        static std::vector<Handle> Handles(Library& library);                                                \
        static QPixmap Icon(Library& library, Handle hItem);                                                 \
        static QString Identifier(const Handle& hItem);                                                      \
        static void Discard(Library& library, Handle hItem);                                                 \
        static Qt::ItemFlags RowFlags(int nRow);                                                             \
        static boost::signals2::connection ConnectAdded(Library& library, std::function<void(Handle, int)> slot); \
        static boost::signals2::connection ConnectRemoved(Library& library, std::function<void(Handle)> slot);    \
    }

FC_LIBRARY_LIST_TRAITS(BrushTextureListTraits, BrushTextureLibrary, BrushTextureLibrary::TextureHandle);
FC_LIBRARY_LIST_TRAITS(PartListTraits, PartLibrary, PartLibrary::PartHandle);
// This PartHandle belongs to PolygonLibrary; it is named separately from the PartLibrary one
// above, and each list uses its own library's type.
FC_LIBRARY_LIST_TRAITS(PolygonPartListTraits, PolygonLibrary, PolygonLibrary::PartHandle);
FC_LIBRARY_LIST_TRAITS(ShaderListTraits, ShaderLibrary, ShaderLibrary::ItemHandle);

#undef FC_LIBRARY_LIST_TRAITS

}  // namespace fc
